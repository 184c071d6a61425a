#pragma once
// RecordingSettings: the recording settings a project keeps in its device
// root node: target, sampling interval, run length and repeat count, the
// folder and name rules of the recording files, and the trigger set-up in
// the node's payload. Values come from project files: every reader here
// bounds what it hands on.

#include <cstdint>
#include <string>

class CTreeData;
struct tDevTriggerInf;

class RecordingSettings {
public:
    // Offsets in the device root's record.
    static constexpr size_t kTarget = 256;         // 1 instrument recording, 2 PC recording
    static constexpr size_t kIntervalValue = 260;
    static constexpr size_t kIntervalUnit = 264;   // -1 us, 0 ms, 1 s
    static constexpr size_t kSubFolderFlag = 272;
    static constexpr size_t kDayFolderFlag = 276;
    static constexpr size_t kSubFolderName = 280;  // 256 bytes
    static constexpr size_t kFolder = 536;         // 260 bytes
    static constexpr size_t kBaseName = 796;       // 256 bytes
    static constexpr size_t kLastFolder = 1052;    // 260 bytes
    static constexpr size_t kRepeatCount = 1312;   // 1 .. 999
    static constexpr size_t kStopByTime = 1316;
    static constexpr size_t kSamplesPerRun = 1320; // 64-bit
    static constexpr size_t kSampleCount = 1328;   // 64-bit
    static constexpr size_t kRunTime = 1336;       // 64-bit, us
    static constexpr size_t kCopyFlag = 1996;
    static constexpr size_t kRingFlag = 2000;
    static constexpr size_t kTimeStampFlag = 2004;
    static constexpr int kMaxRepeatCount = 999;

    explicit RecordingSettings(CTreeData& deviceRoot) : m_node(deviceRoot) {}

    int32_t Target() const;
    void SetTarget(int32_t target);
    int32_t IntervalValue() const;
    int32_t IntervalUnit() const;
    // The sampling interval in us; 0 when the stored value cannot be one
    // (not positive, or beyond what a device can take).
    uint32_t IntervalUs() const;
    // Stores us in the coarsest unit that keeps it whole.
    void SetIntervalUs(uint32_t us);
    // Runs of a PC recording series, 0 .. 999.
    int32_t RepeatCount() const;
    // Samples of one run: from the run time when the run is set by time,
    // else the sample count; 0 means no limit.
    int64_t SamplesPerRun() const;
    void StoreSamplesPerRun(int64_t samples);
    bool CopyFlag() const;
    bool RingFlag() const;
    bool TimeStampFlag() const;
    bool SubFolderFlag() const;
    bool DayFolderFlag() const;
    std::string SubFolderName() const; // UTF-8
    std::string Folder() const;
    std::string BaseName() const;
    void SetLastFolder(const std::string& utf8);
    // The trigger set-up of a run: the payload's first 128 bytes with the
    // start and stop channels taken from the settings behind them.
    void GetTrigger(tDevTriggerInf& out) const;

    // The folder a run's recording goes into on the day today ("yyyymmdd"):
    // the recording folder, then the sub-folder and the day folder where
    // their boxes are ticked. An empty recording folder stands for the one a
    // new project records into.
    std::string RecordFolder(const std::string& today) const;

private:
    std::string Text(size_t offset, size_t size) const;
    CTreeData& m_node;
};

// The folder the runs of the project file projectPath are saved into today
// (as RecordFolder); a new project's when the file is missing or holds no
// recording settings. Reads the file only: nothing of it opens.
std::string RecordingFolderOfProject(const std::string& projectPath);
