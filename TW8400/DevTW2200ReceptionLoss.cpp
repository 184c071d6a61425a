// CDevTW2200: the texts of the errors that end a run which did not record
// every scan: they name every cause with its count (the reception core
// counts them, CReceptionCore).

#include <algorithm>
#include <cmath>
#include <string>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"

namespace {

// A text of the table with its "%s" and "%d" filled in.
std::string Filled(uint32_t id, const std::string& s, int64_t d)
{
    std::string text = LoadModuleString(id);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, s);
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(d));
    return text;
}

// Whole seconds, at least one, for a user to read.
std::string Seconds(int64_t ms) { return std::to_string(std::max<int64_t>(1, (ms + 500) / 1000)); }

} // namespace

int CDevTW2200::GetLastErrorStr(int code, std::string& text)
{
    if (code == kErrSettingRefused) {
        text = m_refusedSetting;
        return text.empty() ? 0 : 1;
    }
    if (OpeningErrorText(code, text))
        return 1;
    const int result = CDevice::GetLastErrorStr(code, text);
    // Answers that could be used again let the run go on: then only some
    // of them could not.
    const bool still = m_unusableAtEnd.load();
    uint32_t head = 0;
    if (code == kErrAnswersTooShort)
        head = still ? IDS_TW8400_ANSWERS_TOO_SHORT : IDS_TW8400_SOME_ANSWERS_TOO_SHORT;
    else if (code == kErrAnswersOtherForm)
        head = still ? IDS_TW8400_ANSWERS_OTHER_FORM : IDS_TW8400_SOME_ANSWERS_OTHER_FORM;
    else if (code == kErrScansNotRecorded)
        head = IDS_TW8400_SCANS_NOT_RECORDED;
    else if (code == kErrAnswersTooSlow) {
        text = LoadModuleString(IDS_TW8400_ANSWERS_TOO_SLOW);
        return 1;
    } else if (code != kErrOverrun)
        return result;
    if (head != 0)
        text = LoadModuleString(head);
    // Where the answers were too slow for the interval, that is why the
    // instrument's buffer overflowed.
    if (m_answersTooSlow)
        text += (text.empty() || text.back() == ' ' ? "" : " ") + LoadModuleString(IDS_TW8400_ANSWERS_TOO_SLOW);
    const ScanLosses losses = m_losses.Totals();
    auto add = [&text](uint32_t id, int64_t count, const std::string& seconds = {}) {
        if (count <= 0)
            return;
        text += (text.empty() || text.back() == ' ' ? "" : " ") + Filled(id, seconds, count) + ".";
    };
    add(IDS_TW8400_SCANS_LOST, losses.overflowed);
    add(IDS_TW8400_SCANS_SILENT, losses.silent, Seconds(losses.silentMs));
    add(IDS_TW8400_SCANS_UNREAD, losses.unread);
    add(IDS_TW8400_SCANS_UNUSABLE, losses.unusable);
    add(IDS_TW8400_SCANS_FLAGGED, losses.flagged);
    add(IDS_TW8400_SCANS_TOO_SLOW, losses.tooSlow);
    return text.empty() ? result : 1;
}

int CDevTW2200::RunEndError() const
{
    const ScanLosses losses = m_losses.Totals();
    if (losses.Lost() == 0 && losses.flagged == 0)
        return 0;
    if (losses.unusable > 0 && m_unusableError != 0)
        return m_unusableError;
    return losses.overflowed > 0 ? kErrOverrun : kErrScansNotRecorded;
}

void CDevTW2200::LogScanLoss()
{
    const ScanLosses l = m_losses.Totals();
    if (l.Lost() > 0)
        PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans lost in all: %lld to the instrument's buffer overflowing, "
                    "%lld while it did not answer (%lld ms), %lld left unread at the end, %lld to answers that "
                    "could not be used, %lld read too far apart to make a sample\n",
                    (long long)l.Lost(), (long long)l.overflowed, (long long)l.silent, (long long)l.silentMs,
                    (long long)l.unread, (long long)l.unusable, (long long)l.tooSlow);
    if (l.flagged > 0)
        PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans in all flagged invalid by the instrument\n",
                    (long long)l.flagged);
}

