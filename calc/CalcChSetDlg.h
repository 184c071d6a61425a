#pragma once
// CCalcChSetDlg: the setting dialog of one calculation channel. It edits the
// channel's CALC_INF in place: comment, unit, colour, scale, decimal places
// and the fields of the channel's kind (device and channel, coefficients,
// operator, function, points). It runs modeless in the owner's setting
// pane (the channel's ShowSetting) or modally from the calculation settings
// dialog. The nine fixed kinds differ only in the fields they show, so they
// share this class through a table of those fields; the formula dialog
// (CCalcChFormulaDlg) adds its formula and insertion buttons.

#include <cstdint>
#include <memory>
#include <string>

#include "calc/CalcInf.h"
#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/SettingWnd.h"

class CCalc;
class CCalcCh;

class CCalcChSetDlg : public CSettingWnd {
public:
    // Controls of every kind.
    static constexpr int IDC_COMMENT = 3001;
    static constexpr int IDC_UNIT = 3002;
    static constexpr int IDC_DEVICE = 3004;
    static constexpr int IDC_CHANNEL = 3005;
    static constexpr int IDC_COLOR = 2143;
    static constexpr int IDC_DECIMALS = 3624;
    static constexpr int IDC_SCALE_MAX = 3618;
    static constexpr int IDC_SCALE_MIN = 3617;
    static constexpr int IDC_APPLY = 3503;
    static constexpr int IDC_UNDO = 3634;
    static constexpr int IDC_OK = 3630;
    static constexpr int IDC_CANCEL = 3631;
    // Fields of the fixed kinds (points share A's edit, the function B's
    // second channel combo).
    static constexpr int IDC_A = 3003;
    static constexpr int IDC_POINTS = 3003;
    static constexpr int IDC_OPERATOR = 3006;
    static constexpr int IDC_B = 3007;
    static constexpr int IDC_CHANNEL2 = 3008;
    static constexpr int IDC_FUNCTION = 3008;
    static constexpr int IDC_C = 3009;
    // Reloads the controls from the record.
    static constexpr uint32_t kMsgReload = platform::WM_USER + 400;
    // The longest comment, unit and formula kept, in bytes.
    static constexpr int kCommentChars = 41;
    static constexpr int kUnitChars = 19;
    // The 22 unit codes the unit list offers, in its order.
    static const int32_t kUnitCodes[22];

    // The dialog of a kind (0 to 9); null for another kind.
    static std::unique_ptr<CCalcChSetDlg> Make(int kind, bool modal);
    // The dialog template of a kind; 0 for another kind.
    static int TemplateOf(int kind);

    CCalcChSetDlg(int kind, bool modal);
    ~CCalcChSetDlg() override;

    // Makes the modeless window for channel inside parent; notices go to
    // owner with message. 0 when no window could be made.
    virtual int Create(CCalcCh* channel, platform::MessageTarget* parent, uint32_t message,
                       platform::MessageTarget* owner);
    // Runs the dialog modally on channel; IDOK or IDCANCEL.
    int DoModal(CCalcCh* channel, platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* owner);
    CCalcCh* GetCalcCh() const { return m_channel; }
    int Kind() const { return m_kind; }
    int TemplateId() const { return TemplateOf(m_kind); }

    // store 1: the controls into the channel's record; 0 (the record as it
    // was) when a value is refused, with a message and the focus on it.
    // store 0: the record into the controls. 1 otherwise.
    virtual int Exchange(int store);
    // Refills the device and channel lists and selects the record's,
    // writing what was selected into the record.
    virtual void RefreshLists();
    // Stores the controls; when a byte of the record changed the channel's
    // callback hears code 5. 0 when a value was refused.
    virtual int Apply();
    // The lists refilled; 1.
    virtual int Refresh(int unused);

    // "#", "#.#", ... "#.####" with the decimal mark of the locale.
    static std::string DecimalFormatText(int places);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void DoDataExchange(platform::DataExchange& dx) override;
    bool HasTemplate() const override { return true; }

    // The kind's own controls below the device row, starting at top; the
    // height they take.
    virtual int AddKindControls(int top);
    // After the common fields are written into inf: the kind's own.
    virtual void StoreKind(CALC_INF& inf);
    virtual void LoadKind(const CALC_INF& inf);
    // After the record was written into the channel: false when what it
    // holds has a fault the user was shown (the dialog stays open on OK).
    virtual bool AfterStore() { return true; }
    // Whether the kind edits a device and channel of its record.
    virtual bool HasSource() const;

    CCalc* Manager() const;
    void FillUnits();
    void FillDevices();
    void FillChannels(int id, int deviceIndex);
    int SelectByData(int id, int data);
    int SelectedData(int id) const;
    void Close(int result);
    void ChooseColour();

    int m_kind;
    bool m_modal;
    CCalcCh* m_channel = nullptr;
    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_message = 0;
    bool m_initialised = false;
    bool m_storedFault = false; // the last store left a fault in the record
    CColorButton m_colour;
    uint32_t m_colourValue = CALC_INF::kDefaultColour;

    // The values the data exchange moves.
    std::string m_comment;
    double m_a = 0.0, m_b = 0.0, m_c = 0.0;
    int m_points = 1;
    int m_operator = 0;
    int m_function = 0;
    double m_scaleMax = 0.0, m_scaleMin = 0.0;
    int m_decimals = 0;
};
