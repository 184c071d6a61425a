#pragma once
// AmpListDlgPage: one case of the channel list: a tab a unit of ten
// channels (six units on the TW8400 series, "CH1-10" and on), each tab's
// channel list page made the first time it is shown. On the TW2200 series
// a case holds one list and the tabs cannot be switched.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "TW8400/dialogs/DevAmpListDlg.h"
#include "framework/dialogs/ChildDlg.h"

class CDevTW2200;

class AmpListDlgPage : public CChildDlg {
public:
    static constexpr uint32_t kTemplate = 135;
    static constexpr int IDC_TABS = 1595;
    static constexpr int kMaxLists = 6;

    AmpListDlgPage(platform::MessageTarget* parent, int caseIndex);
    ~AmpListDlgPage() override;

    // Makes the page and its first list; 0 without a device.
    int Create(CDevTW2200* device, platform::MessageTarget* parent, uint32_t ownerMessage,
               platform::MessageTarget* ownerWindow);
    void SetCallBackFunc(CDevAmpListDlg::CallBack func, void* user);

    // The list of tab i (made when missing); null beyond the page's lists.
    CDevAmpListDlg* CreateListDlg(int i);
    CDevAmpListDlg* GetCAmpListDlg(int i) const;
    int GetCurListDlgNo() const;
    int GetListCount() const { return m_lists; }
    // The unit tab i shown (as a tab change does).
    void OnChangeDlg(int i);
    // Shows or hides the page with its current list.
    void BaseShowSetting(bool show);

    void SetEnable(int enable, int);
    void EnableSetting(int flag);
    // Forwarded to the current list (SetInputVal from any thread).
    void SetInputVal(int flag, const int32_t* raw);
    int UpdateDlgData();
    void DispValue_ON_OFF(int on);
    void OnChangedCH();
    void OnStopTimer();
    // Commits what the current list's editors hold; 1.
    int Apply();
    // Idle, not analysing, not monitoring: the lists may be edited.
    bool IsStatusEditable() const;
    // The page's size with its tabs around a list.
    platform::Size PageSize() const;

protected:
    bool HasTemplate() const override { return true; }
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnDestroyChild() override;

private:
    bool IsSeries2200() const;
    int FirstChannelOf(int i) const;
    void PlaceList(CDevAmpListDlg& list) const;

    int m_case = 0;
    CDevTW2200* m_device = nullptr;
    uint32_t m_ownerMessage = 0;
    platform::MessageTarget* m_ownerWindow = nullptr;
    CDevAmpListDlg::CallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
    int m_lists = 0;
    std::atomic<int> m_current{0};
    int m_enable = 1;
    int m_settingFlag = 1;
    bool m_shown = false;
    std::array<std::unique_ptr<CDevAmpListDlg>, kMaxLists> m_owned;
    // What the device's worker reaches: published once a list is made.
    std::array<std::atomic<CDevAmpListDlg*>, kMaxLists> m_published{};
};
