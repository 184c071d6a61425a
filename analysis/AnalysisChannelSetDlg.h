#pragma once
// CAnalysisChannelSetDlg: the settings of one analysis channel ("
// Analytical Details Settings"): its device channel, spectrum type, window,
// DC cutoff, display limits, comment and colour. Choices go into the
// channel's ANA_CHANNEL_INF as they are made; Apply announces them, Undo
// and Cancel go back to the record as it was when the dialog opened or
// last applied.

#include <cstdint>
#include <string>

#include "analysis/AnaChannelInf.h"
#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ColorButton.h"

class CAnalysisSpectrum;

class CAnalysisChannelSetDlg : public CChildDlg {
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_COMMENT = 3002;
    static constexpr int IDC_DEVICE = 3004;
    static constexpr int IDC_CHANNEL = 3005;
    static constexpr int IDC_TYPE = 1200;
    static constexpr int IDC_WINDOW = 1009;
    static constexpr int IDC_CUTOFF_ON = 1030;
    static constexpr int IDC_CUTOFF = 3006;
    static constexpr int IDC_MAX = 3618;
    static constexpr int IDC_MIN = 3617;
    static constexpr int IDC_COLOR = 1205;
    static constexpr int IDC_APPLY = 3503;
    static constexpr int IDC_UNDO = 1020;
    static constexpr int IDC_OK = 3505;
    static constexpr int IDC_CANCEL = 3504;
    static constexpr uint32_t kMsgReload = 0x0400 + 400;
    static constexpr int kCommentChars = 40;
    static constexpr int kLimitChars = 12;
    static constexpr double kCutoffs[7] = {0.1, 0.2, 0.5, 1, 2, 5, 10};

    CAnalysisChannelSetDlg(CAnalysisSpectrum* channel, platform::MessageTarget* parent, uint32_t message,
                           platform::MessageTarget* window);
    ~CAnalysisChannelSetDlg() override;

    CAnalysisSpectrum* GetSpectrum() const { return m_channel; }
    // 1: the controls into the record; 0: the record into the controls.
    int Exchange(int store);
    // Stores, announces (code 4) and takes a new undo copy.
    void Apply();
    // A typed limit as the edit keeps it: digits, the first '.', a leading
    // '-'; at most 6 digits before the '.' and 4 after it. caret follows.
    static std::string CleanLimitText(std::string text, int& caret);
    // A display limit as the edit shows it: the shortest text that reads
    // back as the same double.
    static std::string LimitText(double value);
    static int CutoffIndex(double frequency);
    static double CutoffFrequency(int index);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void FillDevices();
    void FillChannels(int device);
    int SelectByData(int id, int data);
    int SelectedData(int id) const;
    void OnLimitChange(int id);
    void StoreChoice();
    void Restore();

    CAnalysisSpectrum* m_channel;
    uint32_t m_message;
    platform::MessageTarget* m_window;
    CColorButton m_colour;
    ANA_CHANNEL_INF m_undo;
    std::string m_shownMax, m_shownMin; // the limits' texts as last loaded
    bool m_editing = false;
};
