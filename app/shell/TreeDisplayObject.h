#pragma once
// CTreeDisplayObject: the spectrum display as the object of an FFT graph
// sheet node: its settings block, channel records, the channels' screen
// rectangles and the drawing of the sheet. The display is bound to the
// spectrum-analysis object of the project's analysis group, which the tree
// frees after the sheets (later siblings go first).

#include "app/shell/TreeObject.h"

#include <memory>

class CAnalysisDevice;
class CDisplayDevice;
namespace platform { class MessageTarget; }

class CTreeDisplayObject : public CTreeObject {
public:
    // settings: the stored 184-byte block, or null for the defaults (the
    // sheet then is named after number); analysis may be null.
    CTreeDisplayObject(platform::MessageTarget* owner, uint32_t notice, const uint8_t* settings,
                       CAnalysisDevice* analysis, int number);

    CDisplayDevice& Display() { return *m_display; }

    void Destroy() override;
    int GetChannelCount() override;
    bool GetSettings(uint8_t* out, size_t size) override;
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override;
    int AddStoredChannel(const uint8_t* record, size_t size) override;
    int AddDefaultChannel() override;
    void SetDefaultDecimals(int n) override;
    bool GetChannelRect(int ch, int32_t* rect4) override;
    void OnDrawGraph(CDrawInfo* info) override;
    void DoProcess(int64_t position) override;
    CDisplayDevice* GetDisplay() override { return m_display.get(); }

private:
    ~CTreeDisplayObject() override;
    std::unique_ptr<CDisplayDevice> m_display;
};
