#pragma once
// CTreeMapObject: the map sheet as the object of a map sheet node: its
// 512-byte settings and 1,280-byte channel records, the project's devices,
// its drawing and its settings page. The sheet comes from the map sheet
// library, made here by its class as the node factory makes it.

#include "app/shell/TreeObject.h"

#include <memory>

class CMappanel;
namespace platform { class MessageTarget; }

class CTreeMapObject : public CTreeObject {
public:
    // settings: the stored 512-byte record, or null for a new sheet named
    // after number.
    CTreeMapObject(platform::MessageTarget* owner, uint32_t notice, const uint8_t* settings, int number);

    CMappanel& Sheet() { return *m_sheet; }

    void Destroy() override;
    int GetChannelCount() override;
    bool GetSettings(uint8_t* out, size_t size) override;
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override;
    int AddStoredChannel(const uint8_t* record, size_t size) override;
    void SetDevices(CDevice* const* devices, int count) override;
    void OnDrawSheet(CSheetDrawInfo* info) override;
    int ShowSetting(int index, platform::MessageTarget* parent) override;
    int GetSettingChannel() override;
    int HideSetting() override;

private:
    ~CTreeMapObject() override;
    std::unique_ptr<CMappanel> m_sheet;
};
