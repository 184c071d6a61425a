/*
 * Builds the formula editor from one table of button ids and texts, which supplies the button
 * grid, the captions, the click handlers and the text put in at the caret. Opening the dialog sets
 * up the edit and then runs the base class, which loads the record through LoadKind. Storing goes
 * the other way: the base's Exchange calls StoreKind, hands the record to the channel and calls
 * AfterStore, which has the channel check the formula. Registering goes through Apply first and so
 * depends on the same check.
 */
#include "calc/CalcChFormulaDlg.h"

#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>

#include <algorithm>

#include "calc/CalcCh.h"
#include "calc/CalcFuncList.h"
#include "calc/CalcStrings.h"
#include "calc/Function.h"
#include "framework/Settings.h"
#include "framework/Texts.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

struct Insertion {
    int id;
    const char* text;
    bool source; // P1 and P2 stand for the chosen device and channel
};

// The order here is the order of the button grid, and a row added here gets its button and click
// handler without further code. The space at the end of each text keeps successive insertions
// apart; captions drop it. Where source is false, P1 and P2 stay in the text as letters, as in
// mod.
const Insertion kInsertions[] = {
    {3504, "+ ", false},          {3505, "- ", false},           {3506, "* ", false},
    {3507, "/ ", false},          {3508, "^ ", false},           {3509, "( ", false},
    {3510, ") ", false},          {3511, "sin() ", false},       {3512, "cos() ", false},
    {3513, "tan() ", false},      {3514, "asin() ", false},      {3515, "acos() ", false},
    {3516, "atan() ", false},     {3517, "abs() ", false},       {3518, "ceil() ", false},
    {3519, "floor() ", false},    {3520, "rint() ", false},      {3521, "exp() ", false},
    {3522, "ln() ", false},       {3523, "log10() ", false},     {3524, "sqrt() ", false},
    {3525, "cbrt() ", false},     {3526, "rms() ", false},       {3527, "rand() ", false},
    {3528, "func() ", false},     {3529, "pow(,) ", false},      {3530, "mod(P1,P2) ", false},
    {3531, "val(P1,P2) ", true},  {3532, "dif(P1,P2) ", true},   {3533, "ddif(P1,P2) ", true},
    {3534, "int(P1,P2) ", true},  {3535, "dint(P1,P2) ", true},  {3536, "val2(P1,P2,1) ", true},
    {3537, "range(P1,P2,) ", false}, {3538, "MovAvg(P1,P2,1) ", true}, {3553, "difx() ", false},
    {3554, "ddifx() ", false},    {3555, "intx() ", false},      {3556, "dintx() ", false},
    {3557, "RMSx(P1,P2,1) ", true},
};

const Insertion* FindInsertion(int id)
{
    for (const Insertion& i : kInsertions)
        if (i.id == id)
            return &i;
    return nullptr;
}

// The search goes on behind the inserted text, so a replacement that itself contains from is not
// replaced again. from must not be empty: an empty string is found at every place and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// "," to ";" first, then "." to ",": the order keeps the two apart.
std::string ToCommaMode(std::string text)
{
    std::replace(text.begin(), text.end(), ',', ';');
    // For val2(1,2,0.5) the first step gives val2(1;2;0.5) and this one val2(1;2;0,5).
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

constexpr int kColumns = 4;
constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 24;

} // namespace

CCalcChFormulaDlg::CCalcChFormulaDlg(bool modal) : CCalcChSetDlg(CALC_TYPE_FORMULA, modal) {}

CCalcChFormulaDlg::~CCalcChFormulaDlg() = default;

bool CCalcChFormulaDlg::CommaMode() { return GetDecimalPointCode() == ','; }

std::string CCalcChFormulaDlg::InsertionText(int id, int device, int channel, bool commaMode)
{
    const Insertion* i = FindInsertion(id);
    if (!i)
        return {};
    std::string text = i->text;
    // The marks change while P1 and P2 are still letters. Id 3538 with device 2, channel 5 and
    // commaMode goes from "MovAvg(P1,P2,1) " to "MovAvg(P1;P2;1) " and then to "MovAvg(2;5;1) ".
    if (commaMode)
        text = ToCommaMode(text);
    if (i->source) {
        ReplaceAll(text, "P1", std::to_string(device));
        ReplaceAll(text, "P2", std::to_string(channel));
    }
    return text;
}

std::string CCalcChFormulaDlg::InsertionCaption(int id, bool commaMode)
{
    const Insertion* i = FindInsertion(id);
    if (!i)
        return {};
    std::string text = i->text;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return commaMode ? ToCommaMode(text) : text;
}

// Returns the height used, from which the base class places the fields below. The 40 table entries
// in 4 columns make (40 + 3) / 4 = 10 rows of 26, so with top 66 the grid runs from 96 to 356 and
// the result is 320.
int CCalcChFormulaDlg::AddKindControls(int top)
{
    const bool comma = CommaMode();
    std::vector<ControlDef> c;
    c.push_back({3911, ControlKind::Static, CalcString(3725), {8, top + 2, 100, top + 22}});
    c.push_back({IDC_FORMULA, ControlKind::Edit, {}, {104, top, 462, top + 22}});
    int n = 0;
    const int gridTop = top + 30;
    for (const Insertion& i : kInsertions) {
        const int x = 8 + (n % kColumns) * (kButtonWidth + 2);
        const int y = gridTop + (n / kColumns) * (kButtonHeight + 2);
        c.push_back({i.id, ControlKind::Button, InsertionCaption(i.id, comma), {x, y, x + kButtonWidth, y + kButtonHeight}});
        ++n;
    }
    const int rows = (n + kColumns - 1) / kColumns;
    const int bottom = gridTop + rows * (kButtonHeight + 2);
    c.push_back({IDC_REGISTER, ControlKind::Button, CalcString(3724), {462 - 110, bottom + 2, 462, bottom + 26}});
    AddControls(*this, c, {470, bottom + 30});
    return bottom + 30 - top;
}

bool CCalcChFormulaDlg::OnInitDialog()
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control(IDC_FORMULA))) {
        // Qt counts UTF-16 units here, while StoreKind counts bytes, so text that is not plain
        // ASCII can pass this limit and still be shortened there.
        edit->setMaxLength(kFormulaChars);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
        edit->setFont(font);
    }
    for (const Insertion& i : kInsertions)
        On(i.id, platform::Notify::Clicked, [this, id = i.id] { Insert(id); });
    On(IDC_REGISTER, platform::Notify::Clicked, [this] { Register(); });
    // The base class comes last because it loads the record into the controls, and the edit should
    // have its limit and font by then.
    return CCalcChSetDlg::OnInitDialog();
}

void CCalcChFormulaDlg::Insert(int id)
{
    const int device = SelectedData(IDC_DEVICE);
    const int channel = SelectedData(IDC_CHANNEL);
    // The device list carries 0-based indexes but formulas count devices from 1, so index 0 with
    // channel 3 gives "val(1,3) ". Without a usable selection both numbers fall back to 1.
    const std::string text = InsertionText(id, device >= 0 ? device + 1 : 1, channel > 0 ? channel : 1, CommaMode());
    if (auto* edit = qobject_cast<QLineEdit*>(Control(IDC_FORMULA))) {
        edit->insert(QString::fromStdString(text)); // replaces the selection
        // The click moved the focus to the button; giving it back lets the user type on behind the
        // inserted text.
        edit->setFocus();
    }
}

void CCalcChFormulaDlg::LoadKind(const CALC_INF& inf)
{
    CCalcChSetDlg::LoadKind(inf);
    // The formula is not part of DoDataExchange, so it is set directly here and read directly in
    // StoreKind.
    SetText(IDC_FORMULA, inf.GetFormula());
}

void CCalcChFormulaDlg::StoreKind(CALC_INF& inf)
{
    std::string formula = GetText(IDC_FORMULA);
    if (formula.size() > size_t(kFormulaChars))
        formula.resize(size_t(kFormulaChars));
    inf.SetFormula(formula);
}

bool CCalcChFormulaDlg::AfterStore()
{
    CCalcCh* channel = GetCalcCh();
    int position = 0;
    const int code = channel ? channel->CheckFormula(&position) : 0;
    // A null channel counts as code 0 and leaves here, so channel can be used freely below.
    if (code == 0)
        return true;
    // The fault's place as the user counts it: characters from 1.
    const std::string formula = channel->GetCalcInfPtr()->GetFormula();
    const int bytes = std::clamp(position, 0, int(formula.size()));
    // The check reports a byte offset, the edit counts characters. With one two-byte letter before
    // the fault, offset 5 becomes character 4: the message says 5, counting from 1, and the caret
    // goes to 4, counting from 0.
    const int character = int(QString::fromStdString(formula.substr(0, size_t(bytes))).size());
    std::string message;
    channel->GetFormulaErrorStr(code, message);
    std::string where = CalcString(3734);
    if (const size_t at = where.find("%d"); at != std::string::npos)
        where.replace(at, 2, std::to_string(character + 1));
    message += "\n" + where;
    platform::GetUi().MessageBox(message, {}, platform::MB_OK | platform::MB_ICONWARNING);
    SetFocus(IDC_FORMULA);
    if (auto* edit = qobject_cast<QLineEdit*>(Control(IDC_FORMULA)))
        edit->setCursorPosition(std::clamp(character, 0, int(edit->text().size())));
    return false;
}

int CCalcChFormulaDlg::Register()
{
    CCalcCh* channel = GetCalcCh();
    // Apply stores what is typed, so the registered record matches the edit; a refused value or a
    // faulty formula ends here without a message about registering.
    if (!channel || !Apply())
        return 0;
    const bool done = CCalcFuncList::Register(*channel->GetCalcInfPtr(), GetIniFileName());
    platform::GetUi().MessageBox(CalcString(done ? 3528 : 3529), {}, platform::MB_OK);
    return done ? 1 : 0;
}
