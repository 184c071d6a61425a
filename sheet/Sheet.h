#pragma once
// CSheet: the base of every sheet a library contributes to the program's
// acquisition and analysis windows. A sheet draws into its rectangle of a
// window from a filled CSheetDrawInfo, knows the project's devices and
// which of them it can use, may hold sheet channels, and shows a settings
// dialog of its own. It calls no device operation itself: devices are held
// and handed to the derived sheet. Notices go to the owner window as the
// sheet's message with the event in wParam and its value in lParam.
// User-interface thread only.
//
// Order of the program's calls: construction, Init, SetDeviceList (or
// AddDevice per device), OnDraw on every paint, ShowSetting / HideSetting
// as the user opens and leaves the settings, DeleteDevice when a device
// leaves the project, destruction with the node.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/GdiTypes.h"
#include "sheet/SheetRecords.h"

class CDevice;
class CSheetCHHolder;
class CSheetDrawInfo;
class CSheetSetDlg;
struct CSize;
namespace platform { class MessageTarget; }

// The events a sheet and its dialogs post to the owner (wParam); derived
// sheets add their own.
enum ENUM_SHEET_EVNTS : uint32_t {
    SHEET_EVENT_SETTING_SHOWN = 1, // lParam: the setting channel (0 from a dialog's start)
    SHEET_EVENT_ADD_CHANNEL = 2,
    SHEET_EVENT_APPLIED = 4,       // lParam 0
};

class CSheet {
public:
    static constexpr int kSettingOwn = -1; // the setting channel of the sheet's own dialog

    CSheet();
    virtual ~CSheet();
    CSheet(const CSheet&) = delete;
    CSheet& operator=(const CSheet&) = delete;

    virtual int GetSheetID();
    // Keeps the windows, the message and the number; copies info whole, or
    // without one sets 100, 0, 0 and the name "Sheet<number>". 0.
    virtual int Init(platform::MessageTarget* parent, platform::MessageTarget* owner, uint32_t message,
                     const SHEET_INFO* info, int number);
    virtual int Terminate();
    virtual SHEET_INFO GetInfo();
    virtual SHEET_INFO* GetInfoPtr();

    // --- devices: the full list and its usable subset, in the full list's order
    // A null device is ignored. 0.
    virtual int AddDevice(CDevice* device);
    // An index outside the full list empties both lists and the selection.
    virtual void DeleteDevice(int index);
    virtual void SetDeviceList(CDevice* const* list, int count);
    virtual CDevice* GetDevice();
    virtual CDevice* GetDevice(int index);
    virtual int GetDeviceCount();
    virtual CDevice* GetUsableDevice(int index);
    virtual int GetUsableDeviceCount();
    // The selected device's position in the usable list; -1 without one.
    virtual int GetSelectedDeviceIndex();
    virtual CDevice* GetSelectedDevice();
    // Selects usable device index (OnChangeDevice even when it is the one
    // selected); null and no change for an index outside the usable list.
    virtual CDevice* SelectDevice(int index);

    // --- channels: numbered from 1; GetChannelInfo counts positions from 0
    // Appends a channel with a copy of info (all zero without one). 0.
    virtual int AddChannel(const SHEET_CHANNEL_INF* info);
    virtual void DeleteChannel(int index);
    virtual int QueryDeleteChannel(int index);
    virtual int GetChannelCount();
    virtual SHEET_CHANNEL_INF* GetChannelInfo(int index);

    // --- settings
    // -1 while the sheet's own dialog is the one shown, else a channel
    // number (0 after construction).
    virtual int GetSettingChannel();
    // channel -1: the sheet's own dialog (made on first use); 1..count: that
    // channel's. 1 when shown; 0 for a channel that does not exist or whose
    // settings are shown already.
    virtual int ShowSetting(int channel, platform::MessageTarget* parent);
    // Applies and hides what is shown; 0 when a channel refused. 1.
    virtual int HideSetting();
    // The shown dialog's client size; 1 when known.
    virtual int GetSettingSize(CSize& size);

    // --- drawing
    // Background, sunken frame and title bar; then OnClientDraw with the rest.
    virtual void OnDraw(CSheetDrawInfo* info);
    virtual int GetChannelRect(int channel, platform::Rect& rect);
    // What the settings dialogs tell their sheet: event 2 first adds a
    // channel; every event then goes to the owner. 0.
    virtual int CallBackProc(uint32_t event, int32_t value);
    virtual int SendMessageA(ENUM_SHEET_EVNTS event, uint32_t wParam, int32_t lParam);

    // Not in the sheet's interface to the program: what the last OnDraw laid out.
    const platform::Rect& GetSheetRect() const { return m_sheetRect; }
    const platform::Rect& GetClientRect() const { return m_clientRect; }
    int GetSheetNumber() const { return m_number; }
    CSheetSetDlg* GetSettingDialog() const { return m_setDlg.get(); }

protected:
    // A channel with an all-zero record.
    virtual int AddChannel();
    virtual CSheetSetDlg* CreateSheetSetDlg(platform::MessageTarget* parent);
    virtual bool IsUsableDevice(CDevice* device);
    virtual void OnClientDraw(CSheetDrawInfo* info, platform::Rect* client);
    virtual void OnChangeDevice(CDevice* oldDevice, CDevice* newDevice);
    virtual void OnChangeDeviceList();

    // Posts (event, value) to the owner when there is an owner and a message.
    void PostToOwner(uint32_t event, int32_t value);

    platform::MessageTarget* m_parent = nullptr;
    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_message = 0;
    int m_number = 0;
    platform::Rect m_sheetRect;
    platform::Rect m_clientRect;
    SHEET_INFO m_info;
    CDevice* m_selected = nullptr;
    int m_settingChannel = 0;

private:
    // The list-change tail: OnChangeDeviceList, then the dialog relists.
    void DeviceListChanged();
    // Every device of the full list the sheet can use, in its order.
    void RebuildUsable();
    void RefreshDialog();

    std::unique_ptr<CSheetCHHolder> m_holder;
    std::unique_ptr<CSheetSetDlg> m_setDlg;
    std::vector<CDevice*> m_devices;
    std::vector<CDevice*> m_usable;
};
