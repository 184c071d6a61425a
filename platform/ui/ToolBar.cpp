/*
 * Keeps a list of buttons and builds a QToolBar from it. Changing the buttons or an image list
 * goes through Rebuild, which makes new actions and maps them by command for the state methods. A
 * press on an action runs Click and the command sink, and a press on a drop-down arrow runs
 * PressDropDown and its sink. States and added windows do not survive a rebuild, so set buttons
 * and images first.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/QtConvert.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QIcon>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace platform {

struct ToolBar::Impl {
    // Becomes null if Qt destroys the bar first, for instance along with its parent, which is why
    // methods test it before use.
    QPointer<QToolBar> bar;
    std::map<uint32_t, QAction*> actions;
    std::function<void(uint32_t)> commandSink;
    std::function<void(uint32_t, Rect)> dropDownSink;
};

ToolBar::ToolBar(uint32_t id) : d(std::make_unique<Impl>()), m_id(id)
{
    d->bar = new QToolBar;
    d->bar->setObjectName(QString::number(id));
    d->bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// The pointer is null if Qt has already destroyed the bar, and deleting null does nothing.
ToolBar::~ToolBar() { delete d->bar.data(); }

void ToolBar::SetImages(const ImageList& images)
{
    m_images = images;
    const Size s = images.GetIconSize();
    if (d->bar)
        d->bar->setIconSize(QSize(s.cx, s.cy));
    Rebuild();
}

void ToolBar::SetHotImages(const ImageList& images)
{
    m_hotImages = images;
    Rebuild();
}

void ToolBar::SetDisabledImages(const ImageList& images)
{
    m_disabledImages = images;
    Rebuild();
}

QIcon ToolBar::IconFor(int image) const
{
    QIcon icon = m_images.Icon(image);
    const Size s = m_images.GetIconSize();
    // The range checks allow hot and disabled lists that are missing or shorter than the normal
    // one. Without a pixmap for a state, QIcon derives one from the normal image.
    if (image >= 0 && image < m_hotImages.GetImageCount())
        icon.addPixmap(m_hotImages.Icon(image).pixmap(QSize(s.cx, s.cy)), QIcon::Active);
    if (image >= 0 && image < m_disabledImages.GetImageCount())
        icon.addPixmap(m_disabledImages.Icon(image).pixmap(QSize(s.cx, s.cy)), QIcon::Disabled);
    return icon;
}

void ToolBar::SetButtons(const std::vector<ToolButton>& buttons)
{
    m_buttons = buttons;
    Rebuild();
}

// New actions start enabled and unchecked, so SetButtonState has to be applied again afterwards.
// Clearing the bar also takes out windows placed by AddWindow, and nothing here puts them back.
void ToolBar::Rebuild()
{
    if (!d->bar)
        return;
    d->bar->clear();
    d->actions.clear();
    for (const ToolButton& b : m_buttons) {
        if (b.style & BTNS_SEP) {
            d->bar->addSeparator();
            continue;
        }
        // Only the first line of the tip is used: "Open\nOpens a file" gives "Open".
        const QString tip = ToQString(b.tip).section(u'\n', 0, 0);
        QAction* a = d->bar->addAction(IconFor(b.image), tip);
        a->setToolTip(tip);
        a->setData(b.command);
        a->setCheckable((b.style & BTNS_CHECK) != 0);
        const uint32_t cmd = b.command;
        // The bar is the context object, so the connection ends with it. The command is captured
        // by value because b lasts only for one pass of the loop.
        QObject::connect(a, &QAction::triggered, d->bar, [this, cmd] { Click(cmd); });
        // If two buttons share a command, the later one takes this entry, while CommandToIndex
        // finds the earlier one.
        d->actions[cmd] = a;
        if (b.style & BTNS_DROPDOWN) {
            // The arrow is a separate widget beside the button, so pressing the button itself
            // still sends the plain command.
            auto* arrow = new QToolButton;
            arrow->setArrowType(Qt::DownArrow);
            arrow->setAutoRaise(true);
            arrow->setFixedWidth(12);
            QObject::connect(arrow, &QToolButton::clicked, d->bar, [this, cmd] { PressDropDown(cmd); });
            d->bar->addWidget(arrow);
        }
    }
}

const ToolButton* ToolBar::GetButton(int index) const
{
    return index >= 0 && index < GetButtonCount() ? &m_buttons[index] : nullptr;
}

int ToolBar::CommandToIndex(uint32_t command) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (!(m_buttons[i].style & BTNS_SEP) && m_buttons[i].command == command)
            return i;
    return -1;
}

bool ToolBar::SetButtonImage(int index, int image)
{
    if (index < 0 || index >= GetButtonCount() || (m_buttons[index].style & BTNS_SEP))
        return false;
    // Stored in the list too, so that a later rebuild keeps the image. Swapping the icon in place
    // preserves the enabled and checked state.
    m_buttons[index].image = image;
    if (auto it = d->actions.find(m_buttons[index].command); it != d->actions.end())
        it->second->setIcon(IconFor(image));
    return true;
}

void ToolBar::Show(bool show) { if (d->bar) d->bar->setVisible(show); }
// Tests the bar's own hidden flag, so a bar that was not hidden itself counts as visible even
// while its parent window is not shown.
bool ToolBar::IsVisible() const { return d->bar && !d->bar->isHidden(); }

bool ToolBar::IsButtonEnabled(uint32_t command) const
{
    auto it = d->actions.find(command);
    return it != d->actions.end() && it->second->isEnabled();
}

bool ToolBar::IsButtonChecked(uint32_t command) const
{
    auto it = d->actions.find(command);
    return it != d->actions.end() && it->second->isChecked();
}

// A negative check leaves the check mark alone, 0 clears it and a positive value sets it. Changing
// it this way does not trigger the action, so no command is sent.
void ToolBar::SetButtonState(uint32_t command, bool enabled, int check)
{
    auto it = d->actions.find(command);
    if (it == d->actions.end())
        return;
    it->second->setEnabled(enabled);
    if (check >= 0) {
        it->second->setCheckable(true);
        it->second->setChecked(check != 0);
    }
}

Rect ToolBar::GetButtonScreenRect(uint32_t command) const
{
    auto it = d->actions.find(command);
    if (it == d->actions.end() || !d->bar)
        return {};
    QWidget* w = d->bar->widgetForAction(it->second);
    // A button that is not on screen gives an empty rectangle.
    if (!w || !w->isVisible())
        return {};
    const QPoint tl = w->mapToGlobal(QPoint(0, 0));
    return Rect{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

void ToolBar::SetCommandSink(std::function<void(uint32_t)> sink) { d->commandSink = std::move(sink); }
void ToolBar::SetDropDownSink(std::function<void(uint32_t, Rect)> sink) { d->dropDownSink = std::move(sink); }

void ToolBar::Click(uint32_t command)
{
    // A command without an action counts as disabled, so it sends nothing.
    if (!IsButtonEnabled(command))
        return;
    if (d->commandSink)
        d->commandSink(command);
}

void ToolBar::PressDropDown(uint32_t command)
{
    const int i = CommandToIndex(command);
    if (i < 0 || !(m_buttons[i].style & BTNS_DROPDOWN) || !IsButtonEnabled(command))
        return;
    // The sink gets the rectangle of the main button, not of the arrow, in screen coordinates.
    if (d->dropDownSink)
        d->dropDownSink(command, GetButtonScreenRect(command));
}

void ToolBar::AddWindow(Window& window, int width)
{
    if (!d->bar || !window.Widget())
        return;
    window.Widget()->setFixedWidth(std::max(1, width));
    d->bar->addWidget(window.Widget());
}

QWidget* ToolBar::Widget() const { return d->bar; }

} // namespace platform
