/*
 * Watches an edit through a Qt event filter and turns the release of Enter into two messages to
 * its page. The edit owns the filter as its parent, and the filter's destructor clears the pointer
 * here, so nothing is deleted twice whichever goes first.
 */
#include "framework/dialogs/Input.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "framework/dialogs/ChildDlg.h"

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(CInput* input, QObject* parent) : QObject(parent), m_input(input) {}
    ~EnterFilter() override { m_input->FilterGone(); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(e);
            // A held key sends auto-repeat releases too; these do not count.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat())
                m_input->OnEnterReleased(1);
        }
        // The edit still gets the key itself.
        return false;
    }

private:
    CInput* m_input;
};

} // namespace

CInput::~CInput() { Detach(); }

bool CInput::SubclassDlgItem(int id, CChildDlg& page)
{
    QWidget* edit = page.Control(id);
    if (!edit)
        return false;
    // Must come first, as Detach also clears m_page and m_id.
    Detach();
    m_page = &page;
    m_id = id;
    m_filter = new EnterFilter(this, edit);
    edit->installEventFilter(m_filter);
    return true;
}

void CInput::Detach()
{
    delete m_filter; // its edit still lives: it tells us when it goes
    m_filter = nullptr;
    m_page = nullptr;
    m_id = 0;
}

void CInput::OnEnterReleased(int repeatCount)
{
    if (!m_page)
        return;
    const intptr_t lParam = intptr_t(repeatCount & 0xFFFF);
    m_page->SendMessage(WM_KEYUP, VK_RETURN, lParam);
    m_page->SendMessage(WM_CHAR, VK_RETURN, lParam);
}
