#pragma once
// CSheetChannel: one channel of a plug-in sheet: its number, its record
// (opaque to the sheet base), a word free for the sheet, and its settings
// dialog, made on first show. A copy takes every value but the dialog,
// which stays with the channel that made it.

#include <cstdint>
#include <memory>

#include "sheet/SheetRecords.h"

class CSheet;
class CSheetChannelSetDlg;
struct CSize;
namespace platform { class MessageTarget; }

class CSheetChannel {
public:
    CSheetChannel();
    virtual ~CSheetChannel();
    CSheetChannel(const CSheetChannel& other);
    CSheetChannel& operator=(const CSheetChannel& other);

    virtual void SetChannel(int number);
    virtual int GetChannel();
    // Keeps the sheet and copies the record.
    virtual void Init(CSheet* sheet, const SHEET_CHANNEL_INF& info);
    virtual SHEET_CHANNEL_INF* GetChannelInfo();
    // 0.
    virtual int SetItemData(uint32_t data);
    virtual uint32_t GetItemData();
    // Makes the dialog on first use, applies it and shows it. 1 when shown.
    virtual int ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* owner);
    // Applies the dialog and hides it when that succeeded; the result of
    // the apply (1 without a dialog).
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    virtual int IsSettingShow();
    // Whether the channel is in use, so that deleting it must be asked (0).
    virtual int IsUsed();

    CSheet* GetSheet() const { return m_sheet; }

protected:
    CSheet* m_sheet = nullptr;
    int m_number = 0;
    SHEET_CHANNEL_INF m_info;
    int m_settingShown = 0;
    uint32_t m_itemData = 0;
    std::unique_ptr<CSheetChannelSetDlg> m_setDlg;
};
