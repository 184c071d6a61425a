#pragma once
// CTreeAnalysisObject: the spectrum-analysis object as the object of an FFT
// analysis group node: its settings block, channel records and devices.

#include "app/shell/TreeObject.h"

#include <memory>

class CAnalysisDevice;
namespace platform { class MessageTarget; }

class CTreeAnalysisObject : public CTreeObject {
public:
    // settings: the stored 64-byte block, or null for the defaults; mode 1
    // in an acquisition window, 2 in an analysis window.
    CTreeAnalysisObject(platform::MessageTarget* owner, uint32_t notice, const uint8_t* settings, int mode);

    CAnalysisDevice& Analysis() { return *m_analysis; }

    void Destroy() override;
    int GetChannelCount() override;
    std::string GetDeviceName() override;
    bool GetSettings(uint8_t* out, size_t size) override;
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override;
    int AddStoredChannel(const uint8_t* record, size_t size) override;
    int AddDevice(CDevice* device) override;
    void RemoveDevice(int number) override;
    void SetSamplingRate(uint32_t intervalUs) override;
    void DoProcess(int64_t position) override;
    bool GetThumbnailRange(int64_t& start, int64_t& end, int32_t& averages) override;
    CAnalysisDevice* GetAnalysis() override { return m_analysis.get(); }

private:
    ~CTreeAnalysisObject() override;
    std::unique_ptr<CAnalysisDevice> m_analysis;
};
