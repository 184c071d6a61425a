#include "app/settings/DlgSheetInput.h"

#include <QDialog>
#include <QLayout>
#include <QLineEdit>

namespace {

// 53 x 12 dialog units in the 8-point dialog font.
constexpr int kWidth = 106;
constexpr int kHeight = 24;

} // namespace

CDlgSheetInput::CDlgSheetInput() : Dialog(std::string()) {}

void CDlgSheetInput::SetPosition(int x, int y) { m_position = platform::Point{x, y}; }

void CDlgSheetInput::OnCreateControls()
{
    AddControl(IDC_TEXT, platform::ControlKind::Edit);
    // The text is the box's whole state: it follows the edit as the user types.
    On(IDC_TEXT, platform::Notify::Change, [this] { m_text = GetText(IDC_TEXT); });
}

void CDlgSheetInput::DoDataExchange(platform::DataExchange& dx) { dx.Text(IDC_TEXT, m_text); }

bool CDlgSheetInput::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (QWidget* w = Widget()) {
        // A caption-less popup: the edit is all there is of it.
        w->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        if (QLayout* layout = w->layout())
            layout->setContentsMargins(0, 0, 0, 0);
        w->setFixedSize(kWidth, kHeight);
        w->move(m_position.x, m_position.y);
        if (auto* edit = qobject_cast<QLineEdit*>(Control(IDC_TEXT)))
            edit->selectAll();
    }
    return true;
}
