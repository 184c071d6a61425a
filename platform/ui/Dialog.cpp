/*
 * Runs dialogs that are described as a list of controls and turned into Qt widgets when the window
 * is created. AddControl records an entry; Create builds the widgets, calls OnInitDialog and sets
 * the focus; DestroyWindow takes the widgets away but keeps the entries, so a dialog can be
 * created again. User actions arrive as Qt signals, become Fire calls and end in the handlers set
 * with On, or in OnOK and OnCancel. Setters of text, values and items block signals, so the
 * program's own changes raise no notification. DataExchange moves values between controls and
 * variables and stops at the first bad one.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/PostGate.h"
#include "platform/ui/QtConvert.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QAbstractItemView>
#include <QPainter>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <map>

namespace platform {

namespace {

// One control as declared, with or without a widget. Until the window is created the widget is
// null; DestroyWindow clears the widget, the group and the item data and leaves the rest for the
// next Create. The page and hosted pointers are borrowed, not owned.
struct Ctl {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string caption;
    Place place;
    uint32_t flags = 0;
    Dialog* page = nullptr;
    Window* hosted = nullptr;
    QWidget* widget = nullptr;
    std::vector<uintptr_t> itemData; // combo/list items
    // Id of the control that shows a spin box's value; 0 for none.
    int buddy = 0;
    QButtonGroup* group = nullptr;
    std::function<void(DrawContext&, const DrawItemInfo&)> ownerDraw;
};

bool IsPushButton(ControlKind k) { return k == ControlKind::Button || k == ControlKind::DefaultButton; }
bool IsItemList(ControlKind k)
{
    return k == ControlKind::Combo || k == ControlKind::DropList || k == ControlKind::ListBox ||
           k == ControlKind::Tab;
}

// Strips spaces and tabs only. For "  7 " both searches stop at index 2, so substr(2, 1) gives
// "7".
std::string Trimmed(std::string s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The whole trimmed text must be a number: " 12 " gives 12, while "12x", an empty field or a value
// too big for long long gives false. from_chars takes no leading plus sign, so one is stepped over
// first.
bool ParseInt(const std::string& text, long long& out)
{
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    if (*b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

// Tries the form with a decimal point first. In a locale with a decimal comma, "1,5" makes
// from_chars stop after the 1, so the end test fails and the locale reads it as 1.5. Callers must
// ignore out when the result is false, as it may have been overwritten.
bool ParseDouble(const std::string& text, double& out)
{
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    if (*b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), out);
    if (ec == std::errc() && p == t.data() + t.size())
        return true;
    // What the user typed with the locale's own decimal mark.
    bool ok = false;
    out = QLocale::system().toDouble(QString::fromStdString(t), &ok);
    return ok;
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not
// 0.30000000000000004. The price is that a value needing more digits comes back slightly changed
// when the field is saved.
std::string FormatDouble(double v)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

} // namespace

// The top-level window: Enter and Escape go through the dialog's own rules.
class DialogWindow : public QDialog {
public:
    DialogWindow(Dialog* owner, std::function<bool(QEvent*)> posted)
        : m_owner(owner), m_posted(std::move(posted)) {}
    // QDialog also calls this when the user closes the window from its title bar, so that takes
    // the same path as Escape and the dialog can handle or refuse it.
    void reject() override { m_owner->PressEscape(); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Handled before QDialog sees the key, as it would click its default button or reject by
        // its own rules.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            m_owner->PressEnter();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            m_owner->PressEscape();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    bool event(QEvent* e) override
    {
        if (m_posted(e))
            return true;
        return QDialog::event(e);
    }

private:
    Dialog* m_owner;
    std::function<bool(QEvent*)> m_posted;
};

// A child page swallows Enter and Escape: they never close the page or the
// dialog around it.
class PageWindow : public QWidget {
public:
    PageWindow(Dialog* owner, std::function<bool(QEvent*)> posted)
        : m_owner(owner), m_posted(std::move(posted)) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            m_owner->PressEnter();
            return;
        }
        // Returning without ignore leaves the event accepted, so Qt does not pass the key on to
        // the dialog around the page.
        if (e->key() == Qt::Key_Escape)
            return;
        QWidget::keyPressEvent(e);
    }
    bool event(QEvent* e) override
    {
        if (m_posted(e))
            return true;
        return QWidget::event(e);
    }

private:
    Dialog* m_owner;
    std::function<bool(QEvent*)> m_posted;
};

// Focus changes of controls become SetFocus / KillFocus notifications.
class FocusWatcher : public QObject {
public:
    FocusWatcher(Dialog* owner, int id, QObject* parent) : QObject(parent), m_owner(owner), m_id(id) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            m_owner->Fire(m_id, Notify::SetFocus);
        else if (e->type() == QEvent::FocusOut)
            m_owner->Fire(m_id, Notify::KillFocus);
        // The event is only watched: the control must still get it to draw its caret and focus
        // frame.
        return false;
    }

private:
    Dialog* m_owner;
    int m_id;
};

// Paints an owner-drawn control in place of the style.
class OwnerDrawFilter : public QObject {
public:
    OwnerDrawFilter(Dialog* owner, int id, QObject* parent) : QObject(parent), m_owner(owner), m_id(id) {}
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    Dialog* m_owner;
    int m_id;
};

// Paints the items of an owner-drawn combo's list.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // Takes pointers into the control's entry, not copies, so item data set after the delegate was
    // made is seen at the next paint.
    OwnerDrawDelegate(std::function<void(DrawContext&, const DrawItemInfo&)>* draw, std::vector<uintptr_t>* data, QObject* parent)
        : QStyledItemDelegate(parent), m_draw(draw), m_data(data) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!*m_draw)
            return QStyledItemDelegate::paint(painter, option, index);
        DrawItemInfo info;
        info.rect = FromQRect(option.rect);
        info.item = index.row();
        info.itemData = index.row() < static_cast<int>(m_data->size()) ? (*m_data)[index.row()] : 0;
        info.text = index.data().toString().toStdString();
        info.selected = option.state & QStyle::State_Selected;
        info.focus = option.state & QStyle::State_HasFocus;
        info.disabled = !(option.state & QStyle::State_Enabled);
        QPainter* p = painter;
        // QRect's right is the last column inside: a rectangle 100 wide at 0 has right 99, and the
        // extent needed to hold it is 100.
        DrawContext dc(p, Size{option.rect.right() + 1, option.rect.bottom() + 1});
        (*m_draw)(dc, info);
    }

private:
    std::function<void(DrawContext&, const DrawItemInfo&)>* m_draw;
    std::vector<uintptr_t>* m_data;
};

// Holds state that lives as long as the dialog next to state that lives as long as its window.
// Entries are appended and never erased, so the positions stored in index stay right when a
// control is removed.
struct Dialog::Impl {
    Dialog* self = nullptr;
    std::string title;
    bool childPage = false;
    std::deque<Ctl> controls; // a deque: owner-draw hooks keep pointers to entries
    std::map<int, size_t> index;
    std::map<std::pair<int, int>, std::function<void(NotifyInfo&)>> handlers;
    std::map<std::pair<int, int>, std::function<void(NotifyInfo&)>> reflected;
    QWidget* window = nullptr; // owned
    QGridLayout* grid = nullptr;
    int nextRow = 0;
    bool ended = false;
    int result = 0;
    bool modalRunning = false;
    // Set while a real button click is being reported, so that Fire does not toggle the button a
    // second time.
    bool fromWidget = false;
    bool destroying = false; // no notifications while the window goes
    Dialog* host = nullptr;  // the dialog this page is embedded in
    int hostId = 0;
    std::shared_ptr<PostGate> gate = std::make_shared<PostGate>();
    TimerTable timers;

    Ctl* Find(int id)
    {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &controls[it->second];
    }
    const Ctl* Find(int id) const { return const_cast<Impl*>(this)->Find(id); }
    template <class W> W* As(int id) const
    {
        const Ctl* c = Find(id);
        return c && c->widget ? qobject_cast<W*>(c->widget) : nullptr;
    }
    void Build(Ctl& c);
    void Connect(Ctl& c);
};

Dialog::Dialog(std::string title, bool childPage) : d(std::make_unique<Impl>())
{
    d->self = this;
    d->title = std::move(title);
    d->childPage = childPage;
    RegisterUiStrings();
}

Dialog::~Dialog()
{
    // Goes first, while the link to the host still stands, because it also clears the host's
    // pointer to this window.
    DestroyWindow();
    if (d->host) // a page going before its dialog
        if (auto it = d->host->d->index.find(d->hostId); it != d->host->d->index.end())
            d->host->d->controls[it->second].page = nullptr;
    for (Ctl& c : d->controls) // pages outliving this dialog
        if (c.kind == ControlKind::Page && c.page)
            c.page->d->host = nullptr;
}

bool Dialog::AddControl(int id, ControlKind kind, std::string_view caption, Place place, uint32_t flags)
{
    if (d->index.count(id))
        return false;
    Ctl c;
    c.id = id;
    c.kind = kind;
    c.caption = std::string(caption);
    c.place = place;
    c.flags = flags;
    // The position is taken before the push, so it is the index the new entry will get.
    d->index[id] = d->controls.size();
    d->controls.push_back(std::move(c));
    // With the window already up the control appears at once; otherwise Create builds it.
    if (d->window)
        d->Build(d->controls.back());
    return true;
}

bool Dialog::AddPage(int id, Dialog& page, Place place)
{
    if (!AddControl(id, ControlKind::Page, {}, place))
        return false;
    Ctl* c = d->Find(id);
    c->page = &page;
    page.d->host = this;
    page.d->hostId = id;
    // When the window exists, AddControl has already called Build, but the page was not known then
    // and no widget came of it. This second call builds it with the pointer in place.
    if (d->window && !c->widget)
        d->Build(*c);
    return true;
}

bool Dialog::AddWindow(int id, Window& window, Place place)
{
    if (!window.Widget() || !AddControl(id, ControlKind::Window, {}, place))
        return false;
    Ctl* c = d->Find(id);
    c->hosted = &window;
    if (d->window && !c->widget)
        d->Build(*c);
    return true;
}

bool Dialog::RemoveControl(int id)
{
    auto it = d->index.find(id);
    if (it == d->index.end())
        return false;
    // Borrowed windows are only taken out of the layout and unparented, so that deleting the
    // dialog's window later does not delete them too. An ordinary widget is owned here and
    // deleted, along with the event filters that are its children.
    Ctl& c = d->controls[it->second];
    if (c.kind == ControlKind::Page && c.page) {
        c.page->d->host = nullptr;
        if (c.widget) {
            if (d->grid)
                d->grid->removeWidget(c.widget);
            c.widget->setParent(nullptr); // the page's window stays the page's
        }
    } else if (c.kind == ControlKind::Window) {
        if (c.widget) {
            if (d->grid)
                d->grid->removeWidget(c.widget);
            c.widget->hide();
            c.widget->setParent(nullptr); // the window stays its owner's
        }
        c.hosted = nullptr;
    } else {
        delete c.widget;
    }
    // The entry stays in place (owner-draw hooks point into the deque); it
    // only loses its id.
    c.widget = nullptr;
    c.page = nullptr;
    // INT32_MIN marks an entry without an id, so it cannot serve as a control id; ControlIds
    // leaves such entries out.
    c.id = INT32_MIN;
    d->index.erase(it);
    return true;
}

bool Dialog::HasControl(int id) const { return d->Find(id) != nullptr; }

std::vector<int> Dialog::ControlIds() const
{
    std::vector<int> ids;
    for (const Ctl& c : d->controls)
        if (c.id != INT32_MIN)
            ids.push_back(c.id);
    return ids;
}

uint32_t Dialog::ControlFlags(int id) const
{
    const Ctl* c = d->Find(id);
    return c ? c->flags : 0;
}
ControlKind Dialog::KindOf(int id) const
{
    const Ctl* c = d->Find(id);
    return c ? c->kind : ControlKind::Static;
}

// Makes the widget for one entry, places it in the grid and wires it up. An entry that yields no
// widget, such as a page not set yet, is left alone and can be built by a later call. Connect
// needs the widget in the entry, so it runs after the switch and the placing.
void Dialog::Impl::Build(Ctl& c)
{
    QWidget* w = nullptr;
    const QString caption = ToQString(c.caption);
    switch (c.kind) {
    case ControlKind::Static: w = new QLabel(caption); break;
    case ControlKind::Edit: {
        auto* e = new QLineEdit(caption);
        e->setReadOnly(c.flags & kReadOnly);
        w = e;
        break;
    }
    case ControlKind::MultiLineEdit: {
        auto* e = new QPlainTextEdit(caption);
        e->setReadOnly(c.flags & kReadOnly);
        w = e;
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* b = new QPushButton(caption);
        // Qt would otherwise let the button with the focus become the default one; here PressEnter
        // decides what Enter does.
        b->setAutoDefault(false);
        b->setDefault(c.kind == ControlKind::DefaultButton);
        w = b;
        break;
    }
    case ControlKind::CheckBox: w = new QCheckBox(caption); break;
    case ControlKind::Radio: {
        auto* r = new QRadioButton(caption);
        // Qt's own rule excludes among radio buttons of one parent, which would join the dialog's
        // groups into one; the QButtonGroup takes over.
        r->setAutoExclusive(false);
        // A group runs from a kGroup radio to the next one.
        QButtonGroup* group = nullptr;
        if (!(c.flags & kGroup)) {
            // Walks back from the end to the nearest radio already built; during Create the later
            // ones have no widget yet and are passed over. With radios 10 (kGroup), 11, 12
            // (kGroup) and 13, the groups become 10 with 11 and 12 with 13.
            for (auto it = controls.rbegin(); it != controls.rend(); ++it)
                if (&*it != &c && it->kind == ControlKind::Radio && it->group && it->widget) {
                    group = it->group;
                    break;
                }
        }
        if (!group)
            group = new QButtonGroup(window);
        group->setExclusive(true);
        group->addButton(r);
        c.group = group;
        w = r;
        break;
    }
    case ControlKind::GroupBox: w = new QGroupBox(caption); break;
    case ControlKind::Combo:
    case ControlKind::DropList: {
        auto* cb = new QComboBox;
        cb->setEditable(c.kind == ControlKind::Combo);
        // Without NoInsert, Return in the edit field would add the typed text to the list, leaving
        // itemData one entry short.
        if (cb->isEditable())
            cb->setInsertPolicy(QComboBox::NoInsert);
        w = cb;
        break;
    }
    case ControlKind::ListBox: w = new QListWidget; break;
    case ControlKind::Spin: {
        auto* s = new QSpinBox;
        s->setRange(0, 100);
        w = s;
        break;
    }
    case ControlKind::Slider: {
        auto* s = new QSlider(Qt::Horizontal);
        s->setRange(0, 100);
        w = s;
        break;
    }
    case ControlKind::DateTime: w = new QDateTimeEdit; break;
    case ControlKind::Progress: {
        auto* p = new QProgressBar;
        p->setRange(0, 100);
        p->setValue(0);
        w = p;
        break;
    }
    case ControlKind::Tab: w = new QTabBar; break;
    case ControlKind::ListView: {
        auto* t = new QTreeWidget;
        t->setRootIsDecorated(false);
        // A new QTreeWidget has one column; starting with none lets InsertColumn count from zero.
        t->setColumnCount(0);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->header()->setSectionsClickable(true);
        w = t;
        break;
    }
    case ControlKind::Page:
        if (c.page) {
            // The page's own Create runs here with its OnInitDialog, so a page added before the
            // window exists is initialised before the dialog around it.
            c.page->Create();
            w = c.page->Widget();
        }
        break;
    case ControlKind::Window:
        if (c.hosted && c.hosted->Widget()) {
            w = c.hosted->Widget();
            // The owner may destroy its window first: the entry lets go of it.
            QObject::connect(w, &QObject::destroyed, window, [this, id = c.id] {
                if (Ctl* hc = Find(id))
                    hc->widget = nullptr;
            });
        }
        break;
    }
    if (!w)
        return;
    c.widget = w;
    w->setObjectName(QString::number(c.id));
    if (c.flags & kDisabled)
        w->setEnabled(false);
    // A negative row means the next free one. The row chosen is stored in the entry, so a second
    // Create puts the control in the same place. A control at row 2 that spans 2 rows moves
    // nextRow to 4.
    if (c.place.row < 0)
        c.place.row = nextRow;
    nextRow = std::max(nextRow, c.place.row + c.place.rowSpan);
    grid->addWidget(w, c.place.row, c.place.column, c.place.rowSpan, c.place.columnSpan);
    if (c.flags & kHidden)
        w->hide();
    Connect(c);
    if (c.ownerDraw) {
        w->installEventFilter(new OwnerDrawFilter(self, c.id, w));
        if (auto* cb = qobject_cast<QComboBox*>(w))
            cb->setItemDelegate(new OwnerDrawDelegate(&c.ownerDraw, &c.itemData, cb));
    }
}

// Turns widget signals into Fire calls. Line edits, combos and buttons use signals that Qt does
// not send when the program sets text, index or check state; others, such as valueChanged, follow
// program changes too, which is why the setters block signals. The lambdas hold the id rather than
// the entry, and with the widget as context they end with it.
void Dialog::Impl::Connect(Ctl& c)
{
    Dialog* dlg = self;
    const int id = c.id;
    QWidget* w = c.widget;
    if (c.kind != ControlKind::Page && c.kind != ControlKind::Static && c.kind != ControlKind::GroupBox)
        w->installEventFilter(new FocusWatcher(dlg, id, w));
    switch (c.kind) {
    case ControlKind::Edit:
        QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, w, [dlg, id] { dlg->Fire(id, Notify::Change); });
        break;
    case ControlKind::MultiLineEdit:
        QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, w, [dlg, id] { dlg->Fire(id, Notify::Change); });
        break;
    case ControlKind::Button:
    case ControlKind::DefaultButton:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w, [dlg, id] {
            dlg->d->fromWidget = true; // the button has already changed itself
            dlg->Fire(id, Notify::Clicked);
            dlg->d->fromWidget = false;
        });
        break;
    case ControlKind::Combo:
    case ControlKind::DropList: {
        auto* cb = static_cast<QComboBox*>(w);
        QObject::connect(cb, &QComboBox::activated, w, [dlg, id] { dlg->Fire(id, Notify::SelChange); });
        if (cb->isEditable())
            QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, w, [dlg, id] { dlg->Fire(id, Notify::Change); });
        break;
    }
    case ControlKind::ListBox: {
        auto* lw = static_cast<QListWidget*>(w);
        QObject::connect(lw, &QListWidget::currentRowChanged, w, [dlg, id] { dlg->Fire(id, Notify::SelChange); });
        QObject::connect(lw, &QListWidget::itemDoubleClicked, w, [dlg, id] { dlg->Fire(id, Notify::DoubleClick); });
        break;
    }
    case ControlKind::Spin:
        QObject::connect(static_cast<QSpinBox*>(w), &QSpinBox::valueChanged, w, [dlg, id, w](int v) {
            NotifyInfo delta;
            // kxLast is the value of the last signal or SetPos and reads as 0 before either. Going
            // from 5 to 8 gives a delta of 3. DeltaPos fires after the spin box has changed, so
            // its handler learns of the step but does not stop it.
            delta.item = v - w->property("kxLast").toInt();
            w->setProperty("kxLast", v);
            dlg->Fire(id, Notify::DeltaPos, delta);
            // The buddy is looked up when the signal comes, so SetBuddy works before or after the
            // window is built.
            if (const Ctl* s = dlg->d->Find(id); s && s->buddy)
                dlg->SetInt(s->buddy, v);
            dlg->Fire(id, Notify::Change);
        });
        break;
    case ControlKind::Slider:
        QObject::connect(static_cast<QSlider*>(w), &QSlider::valueChanged, w, [dlg, id] { dlg->Fire(id, Notify::Change); });
        break;
    case ControlKind::DateTime:
        QObject::connect(static_cast<QDateTimeEdit*>(w), &QDateTimeEdit::dateTimeChanged, w, [dlg, id] { dlg->Fire(id, Notify::Change); });
        break;
    case ControlKind::Tab:
        QObject::connect(static_cast<QTabBar*>(w), &QTabBar::currentChanged, w, [dlg, id] { dlg->Fire(id, Notify::SelChange); });
        break;
    case ControlKind::ListView: {
        auto* t = static_cast<QTreeWidget*>(w);
        QObject::connect(t->header(), &QHeaderView::sectionClicked, w, [dlg, id](int column) {
            NotifyInfo info;
            info.column = column;
            dlg->Fire(id, Notify::HeaderClick, info);
        });
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, w, [dlg, id, t](QTreeWidgetItem* item, int column) {
            NotifyInfo info;
            info.item = t->indexOfTopLevelItem(item);
            info.column = column;
            dlg->Fire(id, Notify::DoubleClick, info);
        });
        QObject::connect(t, &QTreeWidget::currentItemChanged, w, [dlg, id, t](QTreeWidgetItem* item) {
            NotifyInfo info;
            info.item = item ? t->indexOfTopLevelItem(item) : -1;
            dlg->Fire(id, Notify::ItemChanged, info);
        });
        QObject::connect(t, &QTreeWidget::itemChanged, w, [dlg, id, t](QTreeWidgetItem* item, int column) {
            if (column != 0)
                return;
            NotifyInfo info;
            info.item = t->indexOfTopLevelItem(item);
            info.text = item->text(0).toStdString();
            // The item already holds the new text when this runs, so the last accepted one is kept
            // in UserRole + 1. Renaming A to B fires with text B; a handler that clears accept
            // gets A put back, otherwise B becomes the text to fall back on.
            const QVariant old = item->data(0, Qt::UserRole + 1);
            dlg->Fire(id, Notify::EndLabelEdit, info);
            // Both branches change the item and would send itemChanged again, coming back in here.
            QSignalBlocker block(t);
            if (!info.accept)
                item->setText(0, old.toString());
            else
                item->setData(0, Qt::UserRole + 1, item->text(0));
        });
        break;
    }
    default: break;
    }
}

bool OwnerDrawFilter::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() != QEvent::Paint)
        return false;
    auto* w = static_cast<QWidget*>(obj);
    const Ctl* c = m_owner->d->Find(m_id);
    // False lets the widget paint itself, as when SetOwnerDraw was given an empty function or the
    // id now names another control.
    if (!c || !c->ownerDraw || c->widget != w)
        return false;
    DrawItemInfo info;
    info.rect = Rect{0, 0, w->width(), w->height()};
    info.disabled = !w->isEnabled();
    info.focus = w->hasFocus();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        info.selected = b->isDown();
        info.checked = b->isChecked();
        info.text = b->text().toStdString();
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(cb);
        opt.editable = cb->isEditable();
        // The field as the closed combo shows it, then the style's arrow.
        info.rect = FromQRect(cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb));
        info.item = cb->currentIndex();
        info.itemData = info.item >= 0 && info.item < static_cast<int>(c->itemData.size()) ? c->itemData[info.item] : 0;
        info.text = cb->currentText().toStdString();
        info.comboEdit = true;
        QPainter painter(cb);
        // Draws the frame and arrow, not the text. The painter is ended before the DrawContext on
        // the same widget, because Qt allows one active painter on a device at a time.
        cb->style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &painter, cb);
        painter.end();
        DrawContext dc(cb);
        c->ownerDraw(dc, info);
        return true;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        info.text = l->text().toStdString();
    }
    DrawContext dc(w);
    c->ownerDraw(dc, info);
    // True keeps the widget's own painting from running and covering the drawing.
    return true;
}

void Dialog::SetOwnerDraw(int id, std::function<void(DrawContext&, const DrawItemInfo&)> draw)
{
    Ctl* c = d->Find(id);
    if (!c)
        return;
    c->ownerDraw = std::move(draw);
    if (c->widget) {
        c->widget->installEventFilter(new OwnerDrawFilter(this, id, c->widget));
        if (auto* cb = qobject_cast<QComboBox*>(c->widget))
            cb->setItemDelegate(new OwnerDrawDelegate(&c->ownerDraw, &c->itemData, cb));
        c->widget->update();
    }
}

Bitmap Dialog::RenderControl(int id) const
{
    const Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return Bitmap();
    // Grabbing goes through a paint event, so owner drawing shows in the picture as on screen.
    return Bitmap::FromImage(c->widget->grab().toImage());
}

void Dialog::Invalidate(int id)
{
    if (Ctl* c = d->Find(id); c && c->widget)
        c->widget->update();
}

Size Dialog::MeasureText(int id, std::string_view text) const
{
    const Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return Size{};
    // Measured in the control's own font; the height is that of a line, whatever the text.
    const QFontMetrics metrics(c->widget->font());
    return Size{metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

Rect Dialog::GetControlRect(int id) const
{
    const Ctl* c = d->Find(id);
    return c && c->widget ? FromQRect(c->widget->geometry()) : Rect{};
}

void Dialog::MoveControl(int id, const Rect& rc)
{
    Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return;
    // Placed by hand from now on: out of the grid.
    if (d->grid)
        d->grid->removeWidget(c->widget);
    c->widget->setGeometry(ToQRect(rc));
}

bool Dialog::Create()
{
    if (d->window)
        return true;
    auto posted = [this](QEvent* e) {
        if (const PostedMessageEvent* m = PostedMessageEvent::Received(e)) {
            OnMessage(m->msg, m->wParam, m->lParam);
            return true;
        }
        uintptr_t id = 0;
        // Timers that Qt runs for itself are not in the table, so their events go on to the
        // widget.
        if (e->type() == QEvent::Timer && d->timers.Find(static_cast<QTimerEvent*>(e)->timerId(), id)) {
            OnTimer(id);
            return true;
        }
        return false;
    };
    if (d->childPage)
        d->window = new PageWindow(this, posted);
    else
        d->window = new DialogWindow(this, posted);
    d->window->setWindowTitle(ToQString(d->title));
    d->grid = new QGridLayout(d->window);
    d->nextRow = 0;
    // A dialog can run again: the outcome of the last run must not make ExecModal skip this one.
    d->ended = false;
    d->result = 0;
    for (Ctl& c : d->controls)
        d->Build(c);
    // Controls added from this hook are built at once because the window exists; the loop after it
    // retries entries that got no widget.
    OnCreateControls();
    for (Ctl& c : d->controls)
        if (!c.widget)
            d->Build(c);
    d->gate->Open(d->window);
    // A false result leaves the focus where OnInitDialog put it.
    if (OnInitDialog()) {
        // The first enabled control that can take the focus gets it.
        for (Ctl& c : d->controls)
            if (c.widget && c.widget->isEnabled() && c.kind != ControlKind::Static &&
                c.kind != ControlKind::GroupBox && c.kind != ControlKind::Page) {
                c.widget->setFocus();
                break;
            }
    }
    return true;
}

bool Dialog::IsCreated() const { return d->window != nullptr; }

bool Dialog::OnInitDialog()
{
    // Loads the controls from the variables. An override must fill its lists before it calls this,
    // since an item can be selected by index or text only once it exists.
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    // A field that fails its check keeps the dialog open, with the focus on that field.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

int Dialog::DoModal() { return GetUi().RunModal(*this); }

namespace {
// The dialogs in modal runs, innermost last (GUI thread only).
std::vector<Dialog*> g_modalRuns;
} // namespace

Dialog* Dialog::RunningModal() { return g_modalRuns.empty() ? nullptr : g_modalRuns.back(); }

int Dialog::ExecModal()
{
    Create();
    auto* dlg = dynamic_cast<QDialog*>(d->window);
    // A child page is not a QDialog and cannot run modally.
    if (!dlg) {
        DestroyWindow();
        return IDCANCEL;
    }
    // OnInitDialog may already have called EndDialog; then the dialog is over before it was shown
    // and exec is skipped.
    if (!d->ended) {
        d->modalRunning = true;
        g_modalRuns.push_back(this);
        dlg->exec();
        g_modalRuns.erase(std::find(g_modalRuns.begin(), g_modalRuns.end(), this));
        d->modalRunning = false;
    }
    // exec can come back without EndDialog having run, and that counts as cancelled.
    const int result = d->ended ? d->result : IDCANCEL;
    DestroyWindow();
    // Set again after the window is gone, so Result and IsEnded answer until the next Create
    // clears them.
    d->result = result;
    d->ended = true;
    return result;
}

void Dialog::EndDialog(int result)
{
    d->ended = true;
    d->result = result;
    // Outside a modal run the outcome is just noted: the owner of a modeless dialog has to look at
    // IsEnded and destroy the window itself.
    if (d->modalRunning)
        if (auto* dlg = dynamic_cast<QDialog*>(d->window))
            dlg->done(result);
}

bool Dialog::IsEnded() const { return d->ended; }
int Dialog::Result() const { return d->result; }

void Dialog::DestroyWindow()
{
    if (!d->window)
        return;
    // Runs before destroying is set, so handlers and controls still work inside the hook.
    OnDestroy();
    // Deleting widgets can send focus changes and the like; Fire drops them from here on, as
    // entries and widgets no longer match.
    d->destroying = true;
    d->gate->Close();
    d->timers.Clear(); // they go with the window
    if (d->host) // the window is the host's control: it goes out of it first
        if (auto it = d->host->d->index.find(d->hostId); it != d->host->d->index.end()) {
            Ctl& hc = d->host->d->controls[it->second];
            if (hc.widget && d->host->d->grid)
                d->host->d->grid->removeWidget(hc.widget);
            hc.widget = nullptr;
        }
    // Pages embedded here are owned by their own dialogs: take them out first.
    for (Ctl& c : d->controls) {
        if (c.kind == ControlKind::Page && c.page && c.widget) {
            // Without this, deleting the dialog's window would delete the page's window as its
            // child and leave the page with a dangling pointer. The page's own DestroyWindow
            // deletes it instead.
            c.widget->setParent(nullptr);
            c.page->DestroyWindow();
        }
        if (c.kind == ControlKind::Window && c.widget) {
            QObject::disconnect(c.widget, &QObject::destroyed, d->window, nullptr);
            c.widget->hide();
            c.widget->setParent(nullptr); // the hosted window stays its owner's
        }
        c.widget = nullptr;
        c.group = nullptr;
        // The items lived in the widget, so lists must be filled again after each Create.
        c.itemData.clear();
    }
    delete d->window;
    d->window = nullptr;
    d->grid = nullptr;
    d->destroying = false;
}

const std::string& Dialog::Title() const { return d->title; }
void Dialog::SetTitle(std::string_view title)
{
    d->title = std::string(title);
    if (d->window)
        d->window->setWindowTitle(ToQString(title));
}
bool Dialog::IsChildPage() const { return d->childPage; }

void Dialog::PressEnter()
{
    // Order of choice: the focused push button, then the first DefaultButton in the list, then
    // IDOK. A disabled choice swallows the key and does not pass it to the next. With no control
    // for IDOK, Fire still ends in OnOK unless a handler is set.
    const int focus = GetFocusId();
    if (const Ctl* c = d->Find(focus); c && IsPushButton(c->kind)) {
        if (c->widget && c->widget->isEnabled())
            Fire(focus, Notify::Clicked);
        return;
    }
    if (d->childPage)
        return;
    int target = IDOK;
    for (const Ctl& c : d->controls)
        if (c.kind == ControlKind::DefaultButton) {
            target = c.id;
            break;
        }
    if (const Ctl* c = d->Find(target); c && c->widget && !c->widget->isEnabled())
        return;
    Fire(target, Notify::Clicked);
}

void Dialog::PressEscape()
{
    if (d->childPage)
        return;
    if (const Ctl* c = d->Find(IDCANCEL); c && c->widget && !c->widget->isEnabled())
        return;
    // Works without a Cancel button too, since Fire falls back on OnCancel.
    Fire(IDCANCEL, Notify::Clicked);
}

void Dialog::On(int id, Notify code, std::function<void()> handler)
{
    // Handlers sit in a table apart from the widgets, so they can be set before Create and outlive
    // the window. A second call for the same id and code replaces the first.
    d->handlers[{id, static_cast<int>(code)}] = [h = std::move(handler)](NotifyInfo&) { h(); };
}

void Dialog::On(int id, Notify code, std::function<void(NotifyInfo&)> handler)
{
    d->handlers[{id, static_cast<int>(code)}] = std::move(handler);
}

bool Dialog::Fire(int id, Notify code)
{
    NotifyInfo info;
    return Fire(id, code, info);
}

// Runs in a fixed order: the change of check state, the reflected handling, the dialog's handler,
// then the built-in meaning of IDOK and IDCANCEL. A handler for a click on IDOK therefore replaces
// OnOK and must call it itself if the dialog is to save and close the usual way. The result tells
// whether anything took the notification.
bool Dialog::Fire(int id, Notify code, NotifyInfo& info)
{
    if (d->destroying)
        return false;
    // A click on a check box or radio button changes it first, as the
    // control itself would before telling its parent.
    if (code == Notify::Clicked) {
        if (const Ctl* c = d->Find(id); c && c->widget && !d->fromWidget) {
            // GetCheck gives 0, 1 or 2: 0 turns to 1, while 1 and the half-checked 2 turn to 0.
            if (c->kind == ControlKind::CheckBox)
                SetCheck(id, GetCheck(id) ? 0 : 1);
            else if (c->kind == ControlKind::Radio)
                SetCheck(id, 1);
        }
    }
    bool reflected = false;
    if (auto r = d->reflected.find({id, static_cast<int>(code)}); r != d->reflected.end()) {
        // Called through a copy, like the dialog's handler below, as it may replace or erase its
        // own entry while it runs.
        auto own = r->second;
        own(info);
        reflected = true;
        if (d->destroying) // the control's handling closed the window
            return true;
    }
    auto it = d->handlers.find({id, static_cast<int>(code)});
    if (it != d->handlers.end()) {
        auto handler = it->second;
        handler(info);
        return true;
    }
    if (code == Notify::Clicked && id == IDOK) {
        OnOK();
        return true;
    }
    if (code == Notify::Clicked && id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return reflected;
}

void Dialog::Reflect(int id, Notify code, std::function<void(NotifyInfo&)> handler)
{
    // An empty function is erased, not stored, since Fire would call it without a test.
    if (handler)
        d->reflected[{id, static_cast<int>(code)}] = std::move(handler);
    else
        d->reflected.erase({id, static_cast<int>(code)});
}

bool Dialog::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return d->gate->Post(msg, wParam, lParam);
}

bool Dialog::SetTimer(uintptr_t id, uint32_t periodMs) { return d->timers.Start(d->window, id, periodMs); }
bool Dialog::KillTimer(uintptr_t id) { return d->timers.Kill(d->window, id); }
bool Dialog::HasTimer(uintptr_t id) const { return d->timers.Has(id); }

void Dialog::SetText(int id, std::string_view text)
{
    Ctl* c = d->Find(id);
    if (!c)
        return;
    // The caption is kept for a window built later. It holds the last text set by the program, so
    // after DestroyWindow GetText returns that and not what the user typed.
    c->caption = std::string(text);
    if (!c->widget)
        return;
    const QString s = ToQString(text);
    QSignalBlocker block(c->widget);
    if (auto* e = qobject_cast<QLineEdit*>(c->widget)) e->setText(s);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget)) p->setPlainText(s);
    else if (auto* l = qobject_cast<QLabel*>(c->widget)) l->setText(s);
    else if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) b->setText(s);
    else if (auto* g = qobject_cast<QGroupBox*>(c->widget)) g->setTitle(s);
    else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        // A drop list cannot show free text: the item with this text, ignoring case, is selected,
        // and with no match the selection is cleared.
        if (cb->isEditable())
            cb->setEditText(s);
        else
            cb->setCurrentIndex(cb->findText(s, Qt::MatchFixedString));
    }
}

std::string Dialog::GetText(int id) const
{
    const Ctl* c = d->Find(id);
    if (!c)
        return {};
    if (!c->widget)
        return c->caption;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget)) return e->text().toStdString();
    if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget)) return p->toPlainText().toStdString();
    if (auto* l = qobject_cast<QLabel*>(c->widget)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(c->widget)) return g->title().toStdString();
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) return cb->currentText().toStdString();
    if (auto* s = qobject_cast<QSpinBox*>(c->widget)) return std::to_string(s->value());
    return {};
}

void Dialog::SetInt(int id, int value) { SetText(id, std::to_string(value)); }

bool Dialog::GetInt(int id, int& value) const
{
    long long v = 0;
    // Parsed as long long first, so that 2147483648 is read in full and turned down, not wrapped.
    // On failure value is left as it was.
    if (!ParseInt(GetText(id), v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

void Dialog::SetCheck(int id, int state)
{
    auto* b = d->As<QAbstractButton>(id);
    if (!b)
        return;
    QSignalBlocker block(b);
    if (auto* cb = qobject_cast<QCheckBox*>(b)) {
        // Tristate is switched on at the first request for 2 and stays on, so from then the user's
        // clicks also pass through the half-checked state.
        if (state == 2)
            cb->setTristate(true);
        cb->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::PartiallyChecked : Qt::Checked);
        return;
    }
    const Ctl* c = d->Find(id);
    if (c && c->group && state) {
        c->group->setExclusive(true);
        b->setChecked(true);
    } else if (c && c->group) {
        // An exclusive group cannot uncheck its checked button directly.
        c->group->setExclusive(false);
        b->setChecked(false);
        c->group->setExclusive(true);
    } else {
        b->setCheckable(true);
        b->setChecked(state != 0);
    }
}

int Dialog::GetCheck(int id) const
{
    auto* b = d->As<QAbstractButton>(id);
    if (!b)
        return 0;
    if (auto* cb = qobject_cast<QCheckBox*>(b))
        return cb->checkState() == Qt::Unchecked ? 0 : cb->checkState() == Qt::Checked ? 1 : 2;
    return b->isChecked() ? 1 : 0;
}

void Dialog::Enable(int id, bool on)
{
    if (Ctl* c = d->Find(id); c && c->widget)
        c->widget->setEnabled(on);
}
bool Dialog::IsEnabled(int id) const
{
    const Ctl* c = d->Find(id);
    return c && c->widget && c->widget->isEnabled();
}
void Dialog::Show(int id, bool on)
{
    if (Ctl* c = d->Find(id); c && c->widget)
        c->widget->setVisible(on);
}
bool Dialog::IsVisible(int id) const
{
    // isHidden looks at the control's own state, so a control in a dialog that is not on screen
    // yet can still count as visible, where isVisible would say no.
    const Ctl* c = d->Find(id);
    return c && c->widget && !c->widget->isHidden();
}
void Dialog::SetReadOnly(int id, bool on)
{
    if (auto* e = d->As<QLineEdit>(id)) e->setReadOnly(on);
    if (auto* p = d->As<QPlainTextEdit>(id)) p->setReadOnly(on);
}
void Dialog::SetFocus(int id)
{
    if (Ctl* c = d->Find(id); c && c->widget)
        c->widget->setFocus();
}
int Dialog::GetFocusId() const
{
    if (!d->window)
        return 0;
    // Qt remembers this widget even while the window is inactive. In an editable combo it is the
    // inner line edit, hence the isAncestorOf test. Pages are passed over, so a focus inside one
    // gives 0.
    QWidget* f = d->window->focusWidget();
    for (const Ctl& c : d->controls)
        if (c.widget && f && (c.widget == f || c.widget->isAncestorOf(f)) && c.kind != ControlKind::Page)
            return c.id;
    return 0;
}

void Dialog::CheckRadioButton(int first, int last, int id)
{
    // Cleared one by one, as the range of ids may span several groups, and a group clears just its
    // own members.
    for (const Ctl& c : d->controls)
        if (c.id >= first && c.id <= last && c.id != id && c.kind == ControlKind::Radio)
            SetCheck(c.id, 0);
    SetCheck(id, 1);
}

int Dialog::GetCheckedRadioButton(int first, int last) const
{
    for (const Ctl& c : d->controls)
        if (c.id >= first && c.id <= last && c.kind == ControlKind::Radio && GetCheck(c.id))
            return c.id;
    return 0;
}

int Dialog::GetRadioIndex(int first) const
{
    auto it = d->index.find(first);
    if (it == d->index.end())
        return -1;
    // Counts in the order of declaration, not by id. With 20 (kGroup), 21 and 22, and 22 checked,
    // n reaches 2. The first radio may carry kGroup itself, so the stop test leaves it out; a
    // control of another kind or the next kGroup ends the group.
    int n = 0;
    for (size_t i = it->second; i < d->controls.size(); ++i) {
        const Ctl& c = d->controls[i];
        if (c.kind != ControlKind::Radio || (i != it->second && (c.flags & kGroup)))
            break;
        if (GetCheck(c.id))
            return n;
        ++n;
    }
    return -1;
}

void Dialog::SetRadioIndex(int first, int index)
{
    auto it = d->index.find(first);
    if (it == d->index.end())
        return;
    // Walks the same group as GetRadioIndex, so an index means the same in both. One outside the
    // group, such as -1, leaves no button checked.
    int n = 0;
    for (size_t i = it->second; i < d->controls.size(); ++i) {
        const Ctl& c = d->controls[i];
        if (c.kind != ControlKind::Radio || (i != it->second && (c.flags & kGroup)))
            break;
        SetCheck(c.id, n == index ? 1 : 0);
        ++n;
    }
}

int Dialog::AddString(int id, std::string_view text) { return InsertString(id, -1, text); }

int Dialog::InsertString(int id, int index, std::string_view text)
{
    Ctl* c = d->Find(id);
    if (!c || !c->widget || !IsItemList(c->kind))
        return -1;
    const int count = GetCount(id);
    // A negative index or one past the end appends. The 0 put into itemData at the same index
    // moves the data of later items along with them.
    if (index < 0 || index > count)
        index = count;
    QSignalBlocker block(c->widget);
    const QString s = ToQString(text);
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) cb->insertItem(index, s);
    else if (auto* lw = qobject_cast<QListWidget*>(c->widget)) lw->insertItem(index, s);
    else if (auto* tb = qobject_cast<QTabBar*>(c->widget)) tb->insertTab(index, s);
    c->itemData.insert(c->itemData.begin() + index, 0);
    return index;
}

bool Dialog::DeleteString(int id, int index)
{
    Ctl* c = d->Find(id);
    if (!c || !c->widget || index < 0 || index >= GetCount(id))
        return false;
    QSignalBlocker block(c->widget);
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) cb->removeItem(index);
    else if (auto* lw = qobject_cast<QListWidget*>(c->widget)) delete lw->takeItem(index);
    else if (auto* tb = qobject_cast<QTabBar*>(c->widget)) tb->removeTab(index);
    if (static_cast<size_t>(index) < c->itemData.size())
        c->itemData.erase(c->itemData.begin() + index);
    return true;
}

void Dialog::ResetContent(int id)
{
    Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return;
    QSignalBlocker block(c->widget);
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        cb->clear();
        if (cb->isEditable())
            cb->setEditText({});
    } else if (auto* lw = qobject_cast<QListWidget*>(c->widget)) {
        lw->clear();
    } else if (auto* tb = qobject_cast<QTabBar*>(c->widget)) {
        while (tb->count())
            tb->removeTab(0);
    }
    c->itemData.clear();
}

int Dialog::GetCount(int id) const
{
    if (auto* cb = d->As<QComboBox>(id)) return cb->count();
    if (auto* lw = d->As<QListWidget>(id)) return lw->count();
    if (auto* tb = d->As<QTabBar>(id)) return tb->count();
    return 0;
}

int Dialog::SetCurSel(int id, int index)
{
    const int count = GetCount(id);
    // Anything out of range becomes -1, which clears the selection. A tab bar keeps its current
    // tab in that case, although -1 is returned.
    const int target = index >= 0 && index < count ? index : -1;
    Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return -1;
    QSignalBlocker block(c->widget);
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        cb->setCurrentIndex(target);
        if (target < 0 && cb->isEditable())
            cb->setEditText({});
    } else if (auto* lw = qobject_cast<QListWidget*>(c->widget)) {
        lw->setCurrentRow(target);
        if (target < 0)
            lw->clearSelection();
    } else if (auto* tb = qobject_cast<QTabBar*>(c->widget)) {
        if (target >= 0)
            tb->setCurrentIndex(target);
    }
    return target;
}

int Dialog::GetCurSel(int id) const
{
    if (auto* cb = d->As<QComboBox>(id)) {
        // An editable field whose text no longer is the selected item's.
        const int i = cb->currentIndex();
        // With the item "Low" selected and its text cut to "Lo", currentIndex still names the
        // item, so the text decides.
        if (i >= 0 && cb->isEditable() && cb->currentText() != cb->itemText(i))
            return -1;
        return i;
    }
    if (auto* lw = d->As<QListWidget>(id)) return lw->currentRow();
    if (auto* tb = d->As<QTabBar>(id)) return tb->currentIndex();
    return -1;
}

std::string Dialog::GetItemText(int id, int index) const
{
    if (index < 0 || index >= GetCount(id))
        return {};
    if (auto* cb = d->As<QComboBox>(id)) return cb->itemText(index).toStdString();
    if (auto* lw = d->As<QListWidget>(id)) return lw->item(index)->text().toStdString();
    if (auto* tb = d->As<QTabBar>(id)) return tb->tabText(index).toStdString();
    return {};
}

bool Dialog::SetItemData(int id, int index, uintptr_t data)
{
    Ctl* c = d->Find(id);
    if (!c || index < 0 || static_cast<size_t>(index) >= c->itemData.size())
        return false;
    c->itemData[index] = data;
    return true;
}

uintptr_t Dialog::GetItemData(int id, int index) const
{
    const Ctl* c = d->Find(id);
    // -1 stands for a bad index and differs from 0, the data of an item that was given none.
    if (!c || index < 0 || static_cast<size_t>(index) >= c->itemData.size())
        return static_cast<uintptr_t>(-1);
    return c->itemData[index];
}

int Dialog::FindStringExact(int id, int start, std::string_view text) const
{
    const int count = GetCount(id);
    const QString s = ToQString(text);
    for (int k = 0; k < count; ++k) {
        // For 4 items and start 1 the order is 2, 3, 0, 1; start -1 searches from the first item.
        // An empty list does not enter the loop, so the division by count cannot meet a 0.
        const int i = (start + 1 + k + count) % count; // after start, wrapping
        if (QString::compare(ToQString(GetItemText(id, i)), s, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void Dialog::SetDroppedWidth(int id, int width)
{
    if (auto* cb = d->As<QComboBox>(id))
        cb->view()->setMinimumWidth(std::max(0, width));
}

void Dialog::SetRange(int id, int low, int high)
{
    Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return;
    QSignalBlocker block(c->widget);
    // A reversed spin range (up decreases) is kept as the plain range.
    const int lo = std::min(low, high), hi = std::max(low, high);
    if (auto* s = qobject_cast<QSpinBox*>(c->widget)) s->setRange(lo, hi);
    else if (auto* sl = qobject_cast<QSlider*>(c->widget)) sl->setRange(lo, hi);
    else if (auto* p = qobject_cast<QProgressBar*>(c->widget)) p->setRange(lo, hi);
}

void Dialog::GetRange(int id, int& low, int& high) const
{
    low = high = 0;
    if (auto* s = d->As<QSpinBox>(id)) { low = s->minimum(); high = s->maximum(); }
    else if (auto* sl = d->As<QSlider>(id)) { low = sl->minimum(); high = sl->maximum(); }
    else if (auto* p = d->As<QProgressBar>(id)) { low = p->minimum(); high = p->maximum(); }
}

void Dialog::SetPos(int id, int pos)
{
    Ctl* c = d->Find(id);
    if (!c || !c->widget)
        return;
    QSignalBlocker block(c->widget);
    if (auto* s = qobject_cast<QSpinBox*>(c->widget)) {
        s->setValue(pos);
        // Read back because the spin box limits the value to its range. Recording it makes the
        // next DeltaPos count from here: after SetPos with 10, one step up gives 1.
        s->setProperty("kxLast", s->value());
        // valueChanged is blocked, so the buddy has to be set here.
        if (c->buddy)
            SetInt(c->buddy, s->value());
    } else if (auto* sl = qobject_cast<QSlider*>(c->widget)) {
        sl->setValue(pos);
    } else if (auto* p = qobject_cast<QProgressBar*>(c->widget)) {
        // QProgressBar ignores a value outside its range, so it is clamped to land on the nearer
        // end.
        p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    }
}

int Dialog::GetPos(int id) const
{
    if (auto* s = d->As<QSpinBox>(id)) return s->value();
    if (auto* sl = d->As<QSlider>(id)) return sl->value();
    if (auto* p = d->As<QProgressBar>(id)) return p->value();
    return 0;
}

void Dialog::SetBuddy(int spinId, int buddyId)
{
    if (Ctl* c = d->Find(spinId))
        c->buddy = buddyId;
}

void Dialog::SetDateTime(int id, const DateTime& v)
{
    if (auto* e = d->As<QDateTimeEdit>(id)) {
        QSignalBlocker block(e);
        e->setDateTime(QDateTime(QDate(v.year, v.month, v.day), QTime(v.hour, v.minute, v.second)));
    }
}

static DateTime DateTimeFrom(const QDateTime& t)
{
    return DateTime{t.date().year(), t.date().month(), t.date().day(),
                    t.time().hour(), t.time().minute(), t.time().second()};
}

DateTime Dialog::GetDateTime(int id) const
{
    if (auto* e = d->As<QDateTimeEdit>(id))
        return DateTimeFrom(e->dateTime());
    return {};
}

int Dialog::InsertColumn(int id, int column, std::string_view heading, int width, int format)
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t)
        return -1;
    QSignalBlocker block(t);
    const int count = t->columnCount();
    if (column < 0 || column > count)
        column = count;
    QTreeWidgetItem* header = t->headerItem();
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << header->text(i);
    labels.insert(column, ToQString(heading));
    t->setColumnCount(count + 1);
    t->setHeaderLabels(labels);
    // Existing rows get an empty cell in the new column.
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = t->topLevelItem(r);
        // Goes from the right, so no text is overwritten before it is moved. Inserting at 1 into
        // columns A and B: cell 2 takes B from cell 1, then cell 1 is emptied.
        for (int i = count; i > column; --i)
            item->setText(i, item->text(i - 1));
        item->setText(column, {});
    }
    t->setColumnWidth(column, width);
    const Qt::Alignment align = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    header->setTextAlignment(column, align | Qt::AlignVCenter);
    // Kept on the header for InsertItem, which aligns the cells of later rows by it.
    header->setData(column, Qt::UserRole, static_cast<int>(align));
    return column;
}

int Dialog::GetColumnCount(int id) const
{
    auto* t = d->As<QTreeWidget>(id);
    return t ? t->columnCount() : 0;
}

int Dialog::InsertItem(int id, int row, std::string_view text)
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t)
        return -1;
    QSignalBlocker block(t);
    const int count = t->topLevelItemCount();
    if (row < 0 || row > count)
        row = count;
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(text));
    // UserRole + 1 holds the text to restore when an edit is refused, and UserRole the caller's
    // row data.
    item->setData(0, Qt::UserRole + 1, ToQString(text));
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    // Rows added after SetLabelEditing must get the same flags as the rows it changed.
    const bool editable = t->property("kxLabelEdit").toBool();
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    for (int c = 0; c < t->columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(t->headerItem()->data(c, Qt::UserRole).toInt()) | Qt::AlignVCenter);
    t->insertTopLevelItem(row, item);
    return row;
}

bool Dialog::SetItemText(int id, int row, int column, std::string_view text)
{
    auto* t = d->As<QTreeWidget>(id);
    // Column 0 is allowed even with no columns declared, since InsertItem stores its text there in
    // any case.
    if (!t || row < 0 || row >= t->topLevelItemCount() || column < 0 || column >= std::max(1, t->columnCount()))
        return false;
    QSignalBlocker block(t);
    QTreeWidgetItem* item = t->topLevelItem(row);
    item->setText(column, ToQString(text));
    // Without this a refused edit would bring back the text from before this call.
    if (column == 0)
        item->setData(0, Qt::UserRole + 1, ToQString(text));
    return true;
}

std::string Dialog::GetItemText(int id, int row, int column) const
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t || row < 0 || row >= t->topLevelItemCount() || column < 0)
        return {};
    return t->topLevelItem(row)->text(column).toStdString();
}

bool Dialog::DeleteItem(int id, int row)
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t || row < 0 || row >= t->topLevelItemCount())
        return false;
    QSignalBlocker block(t);
    delete t->takeTopLevelItem(row);
    return true;
}

void Dialog::DeleteAllItems(int id)
{
    if (auto* t = d->As<QTreeWidget>(id)) {
        QSignalBlocker block(t);
        t->clear();
    }
}

int Dialog::GetItemCount(int id) const
{
    auto* t = d->As<QTreeWidget>(id);
    return t ? t->topLevelItemCount() : 0;
}

bool Dialog::SetRowData(int id, int row, uintptr_t data)
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t || row < 0 || row >= t->topLevelItemCount())
        return false;
    QSignalBlocker block(t);
    // Stored on the item, so it moves with the row when others are inserted or deleted.
    t->topLevelItem(row)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

uintptr_t Dialog::GetRowData(int id, int row) const
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t || row < 0 || row >= t->topLevelItemCount())
        return 0;
    return static_cast<uintptr_t>(t->topLevelItem(row)->data(0, Qt::UserRole).toULongLong());
}

bool Dialog::SelectRow(int id, int row)
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t)
        return false;
    QSignalBlocker block(t);
    // A negative row is the way to clear the selection and succeeds; a row past the end clears it
    // too but returns false.
    if (row < 0 || row >= t->topLevelItemCount()) {
        t->clearSelection();
        t->setCurrentItem(nullptr);
        return row < 0;
    }
    t->setCurrentItem(t->topLevelItem(row));
    t->topLevelItem(row)->setSelected(true);
    return true;
}

int Dialog::GetSelectedRow(int id) const
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t)
        return -1;
    // Reads the selection, not the current item, which can remain when nothing is selected.
    const auto selected = t->selectedItems();
    return selected.isEmpty() ? -1 : t->indexOfTopLevelItem(selected.first());
}

void Dialog::SetLabelEditing(int id, bool on)
{
    auto* t = d->As<QTreeWidget>(id);
    if (!t)
        return;
    t->setProperty("kxLabelEdit", on);
    // Changing flags would send itemChanged, which Connect takes for an edited label.
    QSignalBlocker block(t);
    for (int r = 0; r < t->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = t->topLevelItem(r);
        item->setFlags(on ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
    // No double-click trigger, so a double click stays free for Notify::DoubleClick.
    t->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

bool Dialog::UpdateData(bool save)
{
    // Without a window nothing is exchanged and the answer is false, so OnOK does not close on
    // values never read.
    if (!d->window)
        return false;
    // One DoDataExchange serves both directions, and save decides which way the values flow. Calls
    // made before a failure have already stored theirs; they are not rolled back.
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

QWidget* Dialog::Widget() const { return d->window; }
QWidget* Dialog::Control(int id) const
{
    const auto* c = d->Find(id);
    return c ? c->widget : nullptr;
}

// --- DataExchange ---------------------------------------------------------

void DataExchange::Fail(std::string_view message)
{
    // Only the first failure is reported. The calls that follow return at once when m_failed is
    // set, so there is one message and the focus goes to the field at fault. m_lastId must
    // therefore be set before anything can fail.
    if (m_failed)
        return;
    m_failed = true;
    GetUi().MessageBox(message, {}, MB_OK | MB_ICONWARNING);
    m_dialog.SetFocus(m_lastId);
    if (auto* e = qobject_cast<QLineEdit*>(m_dialog.Control(m_lastId)))
        e->selectAll();
}

void DataExchange::Text(int id, int& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (!m_save) {
        m_dialog.SetInt(id, value);
        return;
    }
    int v = 0;
    if (!m_dialog.GetInt(id, v))
        return Fail(FormatString(kUiModule, IDS_UI_PARSE_INT));
    value = v;
}

void DataExchange::Text(int id, unsigned& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (!m_save) {
        m_dialog.SetText(id, std::to_string(value));
        return;
    }
    // long long holds the whole unsigned range, so -1 is seen as negative and refused, not turned
    // into 4294967295.
    long long v = 0;
    if (!ParseInt(m_dialog.GetText(id), v) || v < 0 || v > UINT32_MAX)
        return Fail(FormatString(kUiModule, IDS_UI_PARSE_INT));
    value = static_cast<unsigned>(v);
}

void DataExchange::Text(int id, double& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (!m_save) {
        m_dialog.SetText(id, FormatDouble(value));
        return;
    }
    double v = 0;
    if (!ParseDouble(m_dialog.GetText(id), v))
        return Fail(FormatString(kUiModule, IDS_UI_PARSE_REAL));
    value = v;
}

void DataExchange::Text(int id, std::string& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (m_save)
        value = m_dialog.GetText(id);
    else
        m_dialog.SetText(id, value);
}

void DataExchange::Check(int id, int& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (m_save)
        value = m_dialog.GetCheck(id);
    else
        m_dialog.SetCheck(id, value);
}

void DataExchange::Radio(int firstId, int& value)
{
    if (m_failed)
        return;
    m_lastId = firstId;
    // value counts from 0 within the group, and -1 means none checked in both directions.
    if (m_save)
        value = m_dialog.GetRadioIndex(firstId);
    else
        m_dialog.SetRadioIndex(firstId, value);
}

void DataExchange::CBIndex(int id, int& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (m_save)
        value = m_dialog.GetCurSel(id);
    else
        m_dialog.SetCurSel(id, value);
}

void DataExchange::CBString(int id, std::string& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (m_save) {
        value = m_dialog.GetText(id);
    } else {
        // Tries a list item first, ignoring case, so that GetCurSel works afterwards. Text that is
        // not in the list goes into the edit field; in a drop list it leaves nothing selected.
        const int i = m_dialog.FindStringExact(id, -1, value);
        if (i >= 0)
            m_dialog.SetCurSel(id, i);
        else
            m_dialog.SetText(id, value);
    }
}

void DataExchange::SliderPos(int id, int& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (m_save)
        value = m_dialog.GetPos(id);
    else
        m_dialog.SetPos(id, value);
}

void DataExchange::DateTimeValue(int id, DateTime& value)
{
    if (m_failed)
        return;
    m_lastId = id;
    if (m_save)
        value = m_dialog.GetDateTime(id);
    else
        m_dialog.SetDateTime(id, value);
}

void DataExchange::MinMax(int value, int min, int max)
{
    // Checks on saving only, for the value read by the call just before it, since a failure puts
    // the focus on m_lastId. The value has already been stored by then, so the variable can be out
    // of range after a failed save.
    if (m_failed || !m_save)
        return;
    if (value < min || value > max)
        Fail(FormatString(kUiModule, IDS_UI_PARSE_INT_RANGE, std::to_string(min), std::to_string(max)));
}

void DataExchange::MinMax(unsigned value, unsigned min, unsigned max)
{
    if (m_failed || !m_save)
        return;
    if (value < min || value > max)
        Fail(FormatString(kUiModule, IDS_UI_PARSE_INT_RANGE, std::to_string(min), std::to_string(max)));
}

void DataExchange::MinMax(double value, double min, double max)
{
    if (m_failed || !m_save)
        return;
    // Written so that a NaN fails: from_chars accepts the text nan, and both comparisons with it
    // are false.
    if (!(value >= min && value <= max))
        Fail(FormatString(kUiModule, IDS_UI_PARSE_REAL_RANGE, FormatDouble(min), FormatDouble(max)));
}

void DataExchange::MaxChars(std::string& value, int max)
{
    // A negative max means no limit. The call must come right after the one for its field, whose
    // control it finds by m_lastId.
    if (m_failed || max < 0)
        return;
    if (m_save) {
        // size counts UTF-8 bytes: with max 4, three umlauts take 6 bytes and fail, although the
        // edit field accepts them.
        if (static_cast<int>(value.size()) > max)
            Fail(FormatString(kUiModule, IDS_UI_PARSE_STRING_SIZE, std::to_string(max)));
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(m_dialog.Control(m_lastId)))
        e->setMaxLength(max); // characters; the save check above holds the byte limit
}

} // namespace platform
