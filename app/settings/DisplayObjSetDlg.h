#pragma once
// CDisplayObjSetDlg: adds sheets of one kind to a window and gives them
// their channel slots. The add-sheet commands use it without a window: a
// new sheet with its slots, the first one shown. The sheet container runs it
// as a dialog: the user picks one of the window's sheets of that kind, sets
// how many slots are shown, chooses each slot's channel in the channel list,
// adds and deletes sheets, allocates channels automatically and opens the
// advanced settings of a channel. Every node is added, opened and deleted by
// the owner window, which the dialog asks with its requests.

#include "app/settings/DlgSettingsPage.h"

#include <cstdint>
#include <memory>

class CChannelList;

class CDisplayObjSetDlg : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 350;
    static constexpr int IDC_ADVANCED = 3;
    static constexpr int IDC_SOURCES = 1069;
    static constexpr int IDC_DEVICE_CHANNELS = 1055;
    static constexpr int IDC_CALC_CHANNELS = 1056;
    static constexpr int IDC_SPECTRUM_CHANNELS = 1057;
    static constexpr int IDC_OBJECT_NO = 1298;
    static constexpr int IDC_NUMBER = 1302;
    static constexpr int IDC_DELETE = 1375;
    static constexpr int IDC_ADD = 1393;
    static constexpr int IDC_AUTO_ALLOCATION = 1397;
    static constexpr int IDC_CHANNEL_LIST = 2203;
    static constexpr int IDC_OBJECT_LABEL = 3401;
    static constexpr int IDC_NUMBER_LABEL = 3402;
    // Channel slots of a sheet: 32, 300 in connection mode 1, one for an FFT graph.
    static constexpr int kSlots = 32;
    static constexpr int kSlotsWide = 300;

    // group: the window's sheet group; typeCode: the channel kind of the
    // sheets (the sheet kind plus 1); parent: the dialog's parent window;
    // owner: the window that adds and deletes nodes.
    CDisplayObjSetDlg(CTreeData& group, int32_t typeCode, platform::MessageTarget* parent,
                      platform::MessageTarget* owner);
    ~CDisplayObjSetDlg() override;

    // Adds a sheet of the kind (with refresh and a window, the list shows it).
    void AddSheet(bool refresh);
    // The sheet kind of the type code ("sheet type error!" and Y-T for others).
    int32_t SheetKind() const;
    CTreeData* SelectedSheet() const { return m_sheet; }
    CTreeData* SelectedChannel() const { return m_channel; }
    int SlotCount() const;
    CChannelList* ChannelList() const { return m_list.get(); }

    void OnObjectNo();
    void OnNumber();
    void OnAdd();
    void OnDelete();
    void OnAdvanced();
    void OnAutoAllocation();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    bool IsKnownType() const;
    bool IsFft() const;
    bool IsXy() const;
    void FillObjectNo(bool keepIndex);
    void FillNumber();
    void EnsureSlots(bool fixed);
    void FillHiddenLists();
    void FillChannelList();
    void UpdateControls();
    void RequestPage(CTreeData* node);
    std::vector<CTreeData*> SheetsOfKind() const;

    CTreeData& m_group;
    int32_t m_type;
    std::unique_ptr<CChannelList> m_list;
    CTreeData* m_sheet = nullptr;
    CTreeData* m_channel = nullptr;
    int m_channelIndex = 0;
    int m_objectIndex = -1;
    int m_number = 0;
};
