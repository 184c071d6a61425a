/*
 * Gives the settings pages their shared ways to read a control, check its text and store the
 * result in the node's record. Typed numbers go from ReadNumber or ReadCount to a parser; on a
 * refusal the edit gets its former text back before the message box opens. WriteName compares,
 * stores and marks the document modified, while FlipFlag leaves that mark to its caller. Requests
 * to the window are either posted or, through SendTo, handled before the call returns when the
 * target is a PostTarget.
 */
#include "app/settings/DlgSettingsPage.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/TreeData.h"
#include "framework/Texts.h"
#include "framework/dialogs/ColorButton.h"
#include "platform/core/Text.h"
#include "platform/ui/PostTarget.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the caller's text, which must outlive it. A text of blanks alone comes
// back empty.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

CDlgSettingsPage::CDlgSettingsPage(CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner,
                                   std::string title, bool pane)
    : Dialog(std::move(title), pane), m_node(node), m_parent(parent), m_owner(owner)
{
}

// Defined here because destroying m_toggles needs the complete CColorButton type.
CDlgSettingsPage::~CDlgSettingsPage() = default;

CTreeRecord& CDlgSettingsPage::Rec() const { return m_node.Record(); }

bool CDlgSettingsPage::IsAnalysis() const { return m_node.DocumentType() == 1; }

void CDlgSettingsPage::PressEnter()
{
    if (!IsChildPage()) {
        Dialog::PressEnter();
        return;
    }
    const int focus = GetFocusId();
    // KindOf is asked only about a control that exists. Otherwise Static stands in, and Enter goes
    // on to OnOK.
    const platform::ControlKind kind = HasControl(focus) ? KindOf(focus) : platform::ControlKind::Static;
    if (kind == platform::ControlKind::Button || kind == platform::ControlKind::DefaultButton) {
        Dialog::PressEnter();
        return;
    }
    OnOK();
}

void CDlgSettingsPage::Place(std::initializer_list<ControlDef> controls, platform::Size size)
{
    AddControls(*this, controls, size);
}

void CDlgSettingsPage::RecordCopies::Keep(CTreeData& node)
{
    const CTreeRecord& r = node.Record();
    // The copy holds the bytes but only a pointer to the node, so the node must still exist when
    // GiveBack runs.
    m_copies.emplace_back(&node, std::vector<uint8_t>(r.data(), r.data() + r.size()));
}

bool CDlgSettingsPage::RecordCopies::GiveBack() const
{
    bool changed = false;
    // Copies go back in the order they were kept, so for a node kept twice the later copy wins.
    for (const auto& [node, bytes] : m_copies) {
        CTreeRecord& r = node->Record();
        // A record that already matches its copy is not written, so the result tells the caller
        // whether anything was really put back.
        if (std::equal(bytes.begin(), bytes.end(), r.data()))
            continue;
        std::copy(bytes.begin(), bytes.end(), r.data());
        changed = true;
    }
    return changed;
}

bool CDlgSettingsPage::WriteName(int editId, int32_t kind, size_t maxBytes)
{
    if (!IsCreated() || (kind != 0 && m_node.Kind() != kind))
        return false;
    // The name takes maxBytes of the edit's text, cut before a character.
    const std::string cp932 = platform::Utf8ToCp932(GetText(editId));
    const std::string name = cp932.substr(0, platform::Cp932FitLength(cp932, maxBytes));
    // The comparison uses the shortened name, so typing past the limit without altering the part
    // that fits counts as no change.
    if (name == m_node.Record().RawName())
        return false;
    m_node.Record().SetRawName(name);
    m_node.FixNameDbcsTail();
    m_node.MarkDocumentModified();
    return true;
}

void CDlgSettingsPage::MakeToggles(std::initializer_list<int> ids)
{
    for (int id : ids) {
        auto button = std::make_unique<CColorButton>();
        // A control that cannot be attached gets no CColorButton; SetToggle and GetToggle then
        // fall back to its plain check state.
        if (!button->SubclassDlgItem(id, *this))
            continue;
        button->SetButtonType(CColorButton::kCheck);
        button->SetOnColor(kToggleOn);
        m_toggles.push_back(std::move(button));
    }
}

void CDlgSettingsPage::SetToggle(int id, int state)
{
    if (CColorButton* b = CColorButton::FromDialogItem(this, id))
        b->SetCheck(state != 0 ? 1 : 0);
    else
        SetCheck(id, state != 0 ? 1 : 0);
}

int CDlgSettingsPage::GetToggle(int id) const
{
    if (const CColorButton* b = CColorButton::FromDialogItem(this, id))
        return b->GetCheck();
    return GetCheck(id);
}

int CDlgSettingsPage::FlipFlag(CTreeData& node, size_t offset, int toggleId)
{
    CTreeRecord& r = node.Record();
    // Any nonzero value counts as on: a stored 5 becomes 0, and the next flip makes it 1.
    const int32_t state = r.I32(offset) != 0 ? 0 : 1;
    r.SetI32(offset, state);
    SetToggle(toggleId, state);
    return state;
}

bool CDlgSettingsPage::ParseNumber(std::string_view text, double& value, size_t maxChars)
{
    const std::string_view t = Trimmed(text);
    // The length is checked after trimming, so surrounding blanks do not count towards maxChars.
    if (t.empty() || t.size() > maxChars)
        return false;
    // StrToDouble needs a terminated string, which a view does not promise. If it stops before the
    // end, as for "12x", the text is refused and value stays untouched.
    const std::string copy(t);
    char* end = nullptr;
    const double v = StrToDouble(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size())
        return false;
    value = v;
    return true;
}

bool CDlgSettingsPage::ParseCount(std::string_view text, uint32_t& value, size_t maxChars)
{
    const std::string_view t = Trimmed(text);
    if (t.empty() || t.size() > maxChars)
        return false;
    uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
        // Checked after each digit, so v is at most 2^32 - 1 before the next multiplication and
        // cannot overflow 64 bits. 4294967295 passes and 4294967296 is refused.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = uint32_t(v);
    return true;
}

std::string CDlgSettingsPage::FormatNumber(double value, const char* format)
{
    char text[512];
    const int n = std::snprintf(text, sizeof text, format, value);
    // snprintf returns the length the full text would need, which can exceed the buffer: a need of
    // 600 gives the 511 characters that were written. An error gives an empty string.
    return n > 0 ? std::string(text, size_t(std::min(n, int(sizeof text) - 1))) : std::string();
}

std::vector<std::string> CDlgSettingsPage::DecimalMasks()
{
    const char mark = char(GetDecimalPointCode());
    std::vector<std::string> masks{"#", "#.#", "#.##", "#.###", "#.####"};
    for (std::string& m : masks)
        std::replace(m.begin(), m.end(), '.', mark);
    return masks;
}

bool CDlgSettingsPage::ReadNumber(int id, double& value, const std::string& shown, size_t maxChars)
{
    const std::string text = GetText(id);
    // The parser sets value only on success, so after a refusal the caller's variable is
    // unchanged.
    if (ParseNumber(text, value, maxChars))
        return true;
    // The record keeps its value, and the edit shows it again.
    SetText(id, shown);
    platform::GetUi().MessageBox(SettingsFormat(IDS_SET_NOT_A_NUMBER, {text}), {},
                                 platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool CDlgSettingsPage::ReadCount(int id, uint32_t& value, const std::string& shown, size_t maxChars)
{
    const std::string text = GetText(id);
    if (ParseCount(text, value, maxChars))
        return true;
    SetText(id, shown);
    platform::GetUi().MessageBox(SettingsFormat(IDS_SET_NOT_A_NUMBER, {text}), {},
                                 platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool CDlgSettingsPage::ReadCount(int id, uint32_t& value, const std::string& shown, uint32_t low, uint32_t high)
{
    const std::string text = GetText(id);
    const std::string_view t = Trimmed(text);
    // A whole number, whatever its sign and size, is a number out of range
    // when it is not a count within the bounds.
    std::string_view digits = t;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    // With bounds 1 and 10, "+5" gives 5, "-5" and "12" are refused as out of range, and "abc"
    // goes to the plain ReadCount for its message. More than 30 digits also take that path.
    const bool whole = !digits.empty() && digits.size() <= 30 &&
                       std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!whole)
        return ReadCount(id, value, shown);
    uint32_t v = 0;
    if (t.front() != '-' && ParseCount(digits, v) && v >= low && v <= high) {
        value = v;
        return true;
    }
    SetText(id, shown);
    platform::GetUi().MessageBox(
        SettingsFormat(IDS_SET_COUNT_OUT_OF_RANGE, {text, std::to_string(low), std::to_string(high)}), {},
        platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

void CDlgSettingsPage::FillCombo(int id, std::initializer_list<uint32_t> texts)
{
    ResetContent(id);
    for (uint32_t t : texts)
        AddString(id, SettingsString(t));
}

void CDlgSettingsPage::FillDecimalCombo(int id)
{
    ResetContent(id);
    for (const std::string& mask : DecimalMasks())
        AddString(id, mask);
}

void CDlgSettingsPage::FillTransparencyCombo(int id)
{
    ResetContent(id);
    // Eleven rows in steps of ten, so a row's percentage is ten times its index: row 3 shows 30%.
    for (int p = 0; p <= 100; p += 10)
        AddString(id, std::to_string(p) + "%");
}

void CDlgSettingsPage::FillScaleModeCombo(int id) { FillCombo(id, {IDS_SET_RANGE, IDS_SET_AUTO, IDS_SET_PRESET}); }

void CDlgSettingsPage::SelectClamped(int id, int32_t index)
{
    const int count = GetCount(id);
    // In a list of five, a stored 7 selects row 4 and a stored -3 selects row 0. An empty list is
    // handled apart, since std::clamp must not get an upper bound of -1 below its lower bound of
    // 0.
    SetCurSel(id, count == 0 ? -1 : std::clamp<int32_t>(index, 0, count - 1));
}

std::vector<CTreeData*> CDlgSettingsPage::Items(const CTreeData& sheet)
{
    std::vector<CTreeData*> items;
    // Walks the direct children only; deeper nodes are not collected. The pointers hold only as
    // long as those nodes do.
    for (CTreeData* n = sheet.FirstChild(); n; n = n->Next())
        items.push_back(n);
    return items;
}

void CDlgSettingsPage::PostRequest(platform::MessageTarget* target, TreeRequest code, intptr_t lParam)
{
    // Without a target the request is dropped, and the caller is not told.
    if (target)
        target->Post(kTreeRequest, code, lParam);
}

void CDlgSettingsPage::SendRequest(platform::MessageTarget* target, TreeRequest code, intptr_t lParam)
{
    SendTo(target, kTreeRequest, code, lParam);
}

void CDlgSettingsPage::SendTo(platform::MessageTarget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!target)
        return;
    // A window of the program takes the message at once; any other target
    // (a test's queue) gets it posted.
    if (auto* window = dynamic_cast<platform::PostTarget*>(target))
        window->OnMessage(msg, wParam, lParam);
    else
        target->Post(msg, wParam, lParam);
}
