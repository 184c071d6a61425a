#pragma once
// CAnalysisSetDlg: the analysis device's settings dialog (" Analytical
// Settings"): averaging, overlap, frame size, where the frame lies on the
// position, and the list of analysis channels, to which channels of a
// chosen spectrum type are added. Every change goes into the device's
// ANA_INF at once and is announced through the callback, so the owner
// recomputes. On a live window (on-line mode 1) only the type, the list and
// the buttons are offered.

#include <cstdint>
#include <string>

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/OwnerCallBack.h"

class CAnalysisDevice;

class CAnalysisSetDlg : public CChildDlg {
public:
    static constexpr int IDD = 101;
    static constexpr int IDC_LIST = 3011;
    static constexpr int IDC_TYPE = 1200;
    static constexpr int IDC_AVERAGE = 1014;
    static constexpr int IDC_OVERLAP = 1201;
    static constexpr int IDC_FRAME = 1202;
    static constexpr int IDC_POSITION_END = 1022;
    static constexpr int IDC_POSITION_CENTRE = 1023;
    static constexpr int IDC_POSITION_START = 1024;
    static constexpr int IDC_THUMBNAIL = 1025;
    static constexpr int IDC_POSITION_LABEL = 1029;
    static constexpr int IDC_ADD = 1011;
    static constexpr int IDC_CHANGE = 1012;
    static constexpr int IDC_DEBUG = 1021;
    static constexpr int IDC_OK = 1013;
    static constexpr int IDC_CANCEL = 1020;
    static constexpr uint32_t kMsgReload = 0x0400 + 400;
    // The debug file written by "Output Debug File", in the work folder.
    static constexpr const char* kDebugFileName = "Korundex_Debug_.csv";

    // (code, data, user): 2 add a channel of type data, 4 settings changed.
    using CallBackFn = OwnerCallBack::Fn;

    // The value of each entry of the combos, in their order.
    static constexpr int kTypes[4] = {2, 1, 3, 4};
    static constexpr int kOverlapSteps[4] = {100, 75, 50, 25};
    static constexpr int kAverageChars = 6; // what the average edit takes
    static constexpr int kFrames[9] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65535};

    CAnalysisSetDlg(CAnalysisDevice* device, platform::MessageTarget* parent, uint32_t message,
                    platform::MessageTarget* window);
    ~CAnalysisSetDlg() override;

    // 1: the controls into the record (0, the record as it was, when the
    // average is refused); 0: the record into the controls.
    int Exchange(int store);
    int CallBack(uint32_t code, intptr_t data);
    void SetCallBack(CallBackFn fn, void* user);
    int GetOnLineMode() const;
    // The list and the controls reloaded from the record.
    void Reload();
    // Opens the setting dialog of analysis channel n.
    void OpenChannel(int n);
    // A typed average as the edit keeps it: empty becomes "0"; a text that
    // is not a count of 0 to 16384 loses its last character.
    static std::string CleanAverageText(std::string text);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void FillList();
    void StoreAndAnnounce(bool hideAnalysis);
    void OnAverageChange();

    CAnalysisDevice* m_device;
    uint32_t m_message;
    platform::MessageTarget* m_window;
    OwnerCallBack m_callBack;
    int m_row = 0;
    std::string m_averageText = "0";
    bool m_averageChanged = false;
    bool m_editing = false; // an edit's text is being rewritten
};
