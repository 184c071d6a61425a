/*
 * Gives typed access to the recording settings held in a tree node: numbers, flags and texts are
 * read from and written to the node's record at fixed offsets, while the trigger is decoded from
 * the node's payload. Getters work on the record at each call, so a stored change shows at once in
 * the values derived from it, such as the samples of a run or the folder to record into. The free
 * function at the end gets that folder for a project on disk by putting its settings, or a new
 * project's, into a temporary node and asking the same class.
 */
#include "app/acquisition/RecordingSettings.h"

#include "app/shell/GlblSysData.h"
#include "app/shell/TreeArchiveReader.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "framework/DevTriggerInf.h"
#include "framework/FileEx.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t Flag(const CTreeRecord& r, size_t off) { return r.I32(off) != 0 ? 1 : 0; }

} // namespace

int32_t RecordingSettings::Target() const { return m_node.Record().I32(kTarget); }
void RecordingSettings::SetTarget(int32_t target) { m_node.Record().SetI32(kTarget, target); }
int32_t RecordingSettings::IntervalValue() const { return m_node.Record().I32(kIntervalValue); }
int32_t RecordingSettings::IntervalUnit() const { return m_node.Record().I32(kIntervalUnit); }

// Returns 0 for an interval that is not positive or does not fit 32 bits: 4294 s gives 4294000000,
// but 4295 s is past the limit and gives 0. Callers must take 0 as "no usable interval" before
// dividing by it.
uint32_t RecordingSettings::IntervalUs() const
{
    const int64_t v = IntervalValue();
    if (v <= 0)
        return 0;
    int64_t us = v;
    switch (IntervalUnit()) {
    case 0: us = v * 1000; break;
    case 1: us = v * 1000000; break;
    default: break; // -1 and anything else: microseconds
    }
    return us > int64_t(UINT32_MAX) ? 0 : uint32_t(us);
}

void RecordingSettings::SetIntervalUs(uint32_t us)
{
    // The unit of the interval's size, or a finer one where that would cut
    // it (1.5 s is kept as 1500 ms).
    CTreeRecord& r = m_node.Record();
    // Microseconds stay the unit unless a coarser one divides the interval evenly, so 1500 us is
    // kept as 1500 and 0 as 0 us. Only this unit needs the clamp below: a 32-bit count is at most
    // 4294 s or 4294967 ms.
    int32_t unit = -1;
    if (us >= 1000000 && us % 1000000 == 0)
        unit = 1;
    else if (us >= 1000 && us % 1000 == 0)
        unit = 0;
    r.SetI32(kIntervalUnit, unit);
    // A count of microseconds beyond 31 bits is not one a setting can hold.
    r.SetI32(kIntervalValue, unit == 1 ? int32_t(us / 1000000)
                             : unit == 0 ? int32_t(us / 1000)
                                         : int32_t(std::min<uint32_t>(us, INT32_MAX)));
}

int32_t RecordingSettings::RepeatCount() const
{
    return std::clamp(m_node.Record().I32(kRepeatCount), 0, kMaxRepeatCount);
}

int64_t RecordingSettings::SamplesPerRun() const
{
    const CTreeRecord& r = m_node.Record();
    if (r.I32(kStopByTime) == 0)
        return std::max<int64_t>(r.I64(kSampleCount), 0);
    const int64_t time = r.I64(kRunTime);
    const uint32_t interval = IntervalUs();
    if (time <= 0 || interval == 0)
        return 0;
    // The sample at time 0 counts too, hence the 1: 10000000 us at 1000 us gives 10001 samples. A
    // remainder adds none, so 2500 us gives 3.
    return time / int64_t(interval) + 1;
}

// SamplesPerRun does not read this field back; it works from the count or the run time each time.
void RecordingSettings::StoreSamplesPerRun(int64_t samples) { m_node.Record().SetI64(kSamplesPerRun, samples); }

bool RecordingSettings::CopyFlag() const { return Flag(m_node.Record(), kCopyFlag); }
bool RecordingSettings::RingFlag() const { return Flag(m_node.Record(), kRingFlag); }
bool RecordingSettings::TimeStampFlag() const { return Flag(m_node.Record(), kTimeStampFlag); }
bool RecordingSettings::SubFolderFlag() const { return Flag(m_node.Record(), kSubFolderFlag); }
bool RecordingSettings::DayFolderFlag() const { return Flag(m_node.Record(), kDayFolderFlag); }

std::string RecordingSettings::Text(size_t offset, size_t size) const
{
    return platform::Cp932ToUtf8(platform::RawField(m_node.Record().data() + offset, size));
}

std::string RecordingSettings::SubFolderName() const { return Text(kSubFolderName, 256); }
std::string RecordingSettings::Folder() const { return Text(kFolder, 260); }
std::string RecordingSettings::BaseName() const { return Text(kBaseName, 256); }

void RecordingSettings::SetLastFolder(const std::string& utf8)
{
    platform::PutCp932Field(m_node.Record().data() + kLastFolder, 260, utf8);
}

void RecordingSettings::GetTrigger(tDevTriggerInf& out) const
{
    out.Clear();
    const std::vector<uint8_t>& payload = m_node.Payload();
    // The fields read below end at byte 284 (280 + 4). A shorter payload fills only as much of the
    // trigger as it has, and the devices, channels and modes are not derived.
    if (payload.size() < 284) {
        std::memcpy(out.data(), payload.data(), std::min(payload.size(), out.size()));
        return;
    }
    std::memcpy(out.data(), payload.data(), out.size());
    const auto at = [&payload](size_t off) { return platform::GetI32LE(payload.data() + off); };
    out.SetStartDevice(at(268));
    // The payload counts channels from 0, the setter gets them from 1: a stored 0 becomes 1.
    out.SetStartChannel(at(272) + 1);
    // The mode follows from the edge flags, so the copy above has to come first.
    out.SetStartMode(out.GetStartRisingOn() != 0 || out.GetStartFallingOn() != 0 ? 1 : 0);
    out.SetStopDevice(at(276));
    out.SetStopChannel(at(280) + 1);
    out.SetStopMode(out.GetStopRisingOn() != 0 || out.GetStopFallingOn() != 0 ? 1 : 0);
}

std::string RecordingSettings::RecordFolder(const std::string& today) const
{
    std::string folder = platform::NormalizeSeparators(Folder());
    // The size test keeps a lone "/", which would otherwise turn empty and be replaced by the
    // documents folder.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        folder = platform::DocumentsDir();
    if (SubFolderFlag())
        folder = platform::JoinPath(folder, SubFolderName());
    if (DayFolderFlag())
        folder = platform::JoinPath(folder, today);
    return folder;
}

std::string RecordingFolderOfProject(const std::string& projectPath)
{
    // A new project's recording settings, unless the file has its own.
    CTreeRecord rec = CTreeRecord::New(TreeKind::kDeviceRoot);
    rec.SetI32(RecordingSettings::kSubFolderFlag, 1);
    rec.SetI32(RecordingSettings::kDayFolderFlag, 1);
    platform::PutCp932Field(rec.data() + RecordingSettings::kSubFolderName, 256, "USER");
    CFileEx file;
    if (!projectPath.empty() && platform::FileExists(projectPath) &&
        file.Open(projectPath.c_str(), CFileEx::modeRead)) {
        CTreeFileSource source(file);
        CTreeArchiveReader reader(source);
        TreeFileRecord read;
        CTreeArchiveReader::Step step;
        bool root = reader.ReadRoot(read);
        while (root && reader.Next(read, step)) {
            // Only a device root directly under the tree's root counts, and the search ends at the
            // first one, whether or not its settings are accepted.
            if (step.dropped || step.parent != 0 || read.rec.Kind() != TreeKind::kDeviceRoot)
                continue;
            // Recording settings out of range are replaced as the project
            // opens: the new project's stand for them.
            const int32_t repeat = read.rec.I32(RecordingSettings::kRepeatCount);
            if (repeat >= 1 && repeat <= RecordingSettings::kMaxRepeatCount)
                rec = read.rec;
            break;
        }
    }
    // Read through a node of its own: a root, which makes no object.
    CTreeData node(nullptr, &rec, nullptr);
    // Refreshes the day's text first, as it may become the last part of the folder.
    SysData().UpdateClockTexts();
    return RecordingSettings(node).RecordFolder(SysData().m_strToday);
}
