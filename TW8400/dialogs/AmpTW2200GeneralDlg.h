#pragma once
// CAmpTW2200GeneralDlg: the settings window of one instrument channel, as
// the channel object uses it. Until the window exists it has none: Create
// gives 0, and the rest keeps the backup copy of the channel's record and
// hands live values on by posting, so the channel behaves the same with
// or without a window.

#include <atomic>
#include <cstdint>

#include "framework/Amp.h"
#include "framework/AmpInf.h"
#include "framework/dialogs/AmpSetDlg.h"

class CAmpTW2200GeneralDlg : public CAmpSetDlg {
public:
    static constexpr uint32_t kTemplate = 108;
    // Posted to the window when a live value waits in GetPendingValue.
    static constexpr uint32_t kMsgShowValue = platform::WM_USER + 301;

    explicit CAmpTW2200GeneralDlg(platform::MessageTarget* parent = nullptr) : CAmpSetDlg(parent) {}

    // Called on the device's worker thread: the value is kept and the
    // window told by a posted message; nothing is drawn from here.
    void DispValue(double value) override
    {
        m_pendingValue.store(value);
        Post(kMsgShowValue, 0, 0);
    }
    using CAmpSetDlg::DispValue;
    double GetPendingValue() const { return m_pendingValue.load(); }

    // Takes the controls; the channel is applied when its record differs
    // from the backup copy (what the window was filled from, or what the
    // worker renewed it to), so a change the window has not seen yet counts too.
    int Apply() override
    {
        if (UpdateDlgData(1) == 0)
            return 0;
        if (m_channel) {
            AMP_INF now;
            m_channel->GetAmpInf(now);
            if (RecordsDiffer(now, *m_backup)) {
                *m_backup = now;
                OnAmpApply();
            }
        }
        return 1;
    }

    // Tells the device; the window keeps what it shows.
    void OnAmpApply() override
    {
        if (m_channel)
            m_channel->DoCallBackFunc(6, 0);
    }

    // True while the user has changed controls that are not applied yet;
    // the backup copy is then left alone.
    virtual bool IsEditing() const { return false; }
    // Replaces the backup copy (what Apply compares the channel with). On
    // the user-interface thread, or on the worker while that thread waits.
    void RenewBackup(const AMP_INF& inf) { *m_backup = inf; }
    const AMP_INF& GetBackup() const { return *m_backup; }

private:
    std::atomic<double> m_pendingValue{0.0};
};
