#include "app/settings/SettingsPane.h"

#include "app/settings/SettingsPages.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Dialog.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Wide enough for the sheet pages the user opens most; wider pages widen it
// while they show.
constexpr int kPaneWidth = 360;
// The most of the window a page may widen the pane to: the view keeps the
// larger part of the window whatever page shows (a wider page scrolls).
constexpr int kMaxPanePercent = 33;
constexpr int kPageMargin = 4;
// Levels of the tree opened when it is first shown: the groups and windows.
constexpr int kOpenDepth = 2;

// A sheet's data item: its kind is the sheet's plus 1.
bool IsDataItem(int32_t kind)
{
    using namespace TreeKind;
    return kind == kYtChannel || kind == kXyChannel || kind == kDigitalChannel || kind == kFftChannel ||
           kind == kBarChannel;
}

// A data item whose page is a dialog of its own ("Advanced settings"): a
// click on it opens that page, as a click on any other node shows its own.
bool HasDialogPage(int32_t kind)
{
    using namespace TreeKind;
    return kind == kYtChannel || kind == kXyChannel || kind == kDigitalChannel || kind == kBarChannel;
}

// Nodes whose check a user switches in the tree: what a window shows (its
// layouts, sheets, their channels, pictures and report objects). The other
// nodes show their check as their objects keep it.
bool UserCheckable(int32_t kind)
{
    using namespace TreeKind;
    return kind == kWindowEntry || (kind >= kSheetGroup && kind <= kLine);
}

Qt::CheckState CheckOf(const CTreeData& node) { return node.GetCheck() != 0 ? Qt::Checked : Qt::Unchecked; }

// The scroll area of the pages. The keyboard's focus brings its control into
// view; a control wider than the view (a check box with a long text) whose
// start is in view already moves the page only up or down: the page never
// slides sideways, cutting its left column, to centre it. Focus that moves on
// because its control was disabled (a run's start disables a page control by
// control) moves the page not at all: the user did not go anywhere.
class PageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override
    {
        const QWidget* from = focusWidget();
        const bool pushedOff = from && !from->isEnabled();
        if (!QWidget::focusNextPrevChild(next))
            return false;
        if (QWidget* focus = focusWidget(); !pushedOff && focus && widget() && widget()->isAncestorOf(focus))
            BringIntoView(*focus);
        return true;
    }

private:
    void BringIntoView(QWidget& control)
    {
        constexpr int kMargin = 8;
        const QRect r(control.mapTo(widget(), QPoint(0, 0)), control.size());
        const QSize view = viewport()->size();
        QScrollBar* across = horizontalScrollBar();
        QScrollBar* down = verticalScrollBar();
        int x = across->value();
        if (r.left() < x)
            x = r.left() - kMargin;
        else if (r.right() >= x + view.width() && r.left() >= x + view.width())
            x = r.right() + kMargin - view.width();
        else if (r.right() >= x + view.width() && r.width() + 2 * kMargin <= view.width())
            x = r.right() + kMargin - view.width();
        int y = down->value();
        if (r.top() < y)
            y = r.top() - kMargin;
        else if (r.bottom() >= y + view.height())
            y = std::min(r.bottom() + kMargin - view.height(), r.top() - kMargin);
        across->setValue(std::max(0, x));
        down->setValue(std::max(0, y));
    }
};

// What the tree's shape depends on: the nodes, their order and kinds.
uint64_t ShapeOf(CTreeData* root, size_t& count)
{
    uint64_t h = 1469598103934665603ull;
    count = 0;
    std::vector<CTreeData*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        ++count;
        h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(n))) * 1099511628211ull;
        h = (h ^ uint64_t(uint32_t(n->Kind()))) * 1099511628211ull;
        // Children are visited before the following siblings, as the tree shows them.
        if (n != root && n->Next())
            stack.push_back(n->Next());
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
    }
    return h;
}

} // namespace

struct CSettingsPane::Impl {
    CSettingsPane& self;
    SettingsPaneHost& owner;
    QPointer<QSplitter> outer;
    QPointer<QSplitter> left;
    QPointer<QTreeWidget> tree;
    QPointer<QWidget> host;
    QPointer<QWidget> pageWidget; // the open page's window, owned by its page
    std::unordered_map<const CTreeData*, QTreeWidgetItem*> items;
    uint64_t shape = 0;
    size_t count = 0;
    // The pane's width as the user left it (or as it started); a page wider
    // than that widens the pane only while it shows.
    int userWidth = kPaneWidth;
    bool widened = false;
    uint64_t version = ~0ull;
    bool built = false;
    int builds = 0;
    bool syncing = false;
    bool fitPending = false;
    bool inClick = false;
    QTreeWidgetItem* checkClicked = nullptr; // a click that switched this item's check, not its page
    // Goes with the pane: a sync queued by a click runs only while it lives.
    std::shared_ptr<int> token = std::make_shared<int>(0);

    Impl(CSettingsPane& pane, SettingsPaneHost& h) : self(pane), owner(h) {}

    bool Attach();
    void Build(CTreeData* root);
    void ShowPage(platform::Dialog* page);
    // The document's open page in the pane, fitted: it touches no item of
    // the tree, so a click may show it before its own sync.
    void ShowOpenPage();
    // Gives a page just shown the room it asks for, once the window has its size.
    void FitPage();
    // The page that widened the pane has gone: the user's width comes back.
    void GiveBackWidth();
    void ReleasePage();
    // The items' check boxes as their nodes have them now.
    void ShowChecks();
    // The items' texts as their nodes are named now: a notice relabels
    // nodes (a calculation channel's name and comment) without changing the
    // tree's shape.
    void ShowNames();
    // The user switched item's check: its node takes it as it may.
    void OnCheckChanged(QTreeWidgetItem* item);
};

bool CSettingsPane::Impl::Attach()
{
    if (outer)
        return true;
    auto* sub = qobject_cast<QMdiSubWindow*>(owner.PaneWindow());
    QWidget* view = owner.PaneView();
    // The pane joins a window a user sees; one never shown keeps its view alone.
    if (!sub || !sub->isVisible() || !view)
        return false;
    outer = new QSplitter(Qt::Horizontal);
    outer->setObjectName("SettingsPane");
    left = new QSplitter(Qt::Vertical, outer);
    tree = new QTreeWidget(left);
    tree->setObjectName("ProjectTree");
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    auto* scroll = new PageScrollArea(left);
    scroll->setWidgetResizable(true);
    host = new QWidget;
    host->setObjectName("SettingsPage");
    new QVBoxLayout(host);
    host->layout()->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    static_cast<QVBoxLayout*>(host->layout())->addStretch(1);
    scroll->setWidget(host);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);
    // The view keeps its window: it moves into the pane's right side.
    outer->addWidget(view);
    outer->setStretchFactor(0, 0);
    outer->setStretchFactor(1, 1);
    sub->setWidget(outer);
    outer->setSizes({kPaneWidth, std::max(1, sub->width() - kPaneWidth)});
    QObject::connect(outer, &QSplitter::splitterMoved, outer, [this](int pos, int) {
        userWidth = pos;
        widened = false;
    });
    // The tree may change under a click (the page opened updates the
    // window): it is brought up to date once Qt has done with the item.
    const auto handle = [this](QTreeWidgetItem* item, bool twice) {
        if (syncing || inClick || !item)
            return;
        auto* node = reinterpret_cast<CTreeData*>(item->data(0, Qt::UserRole).value<quintptr>());
        if (std::exchange(checkClicked, nullptr) == item && !twice)
            return;
        inClick = true;
        if (!twice && node && HasDialogPage(node->Kind()) && node->Parent()) {
            // The item's sheet is current with its page, and the item's own
            // page opens over it: the sheet's page shows in the pane while
            // the item's runs.
            owner.PaneChooseNode(node->Parent());
            ShowOpenPage();
            owner.PaneOpenAdvanced(node);
        } else if (!twice) {
            owner.PaneChooseNode(node);
        } else if (node && IsDataItem(node->Kind()) && !HasDialogPage(node->Kind())) {
            owner.PaneOpenAdvanced(node);
        }
        inClick = false;
        QMetaObject::invokeMethod(
            tree,
            [this, alive = std::weak_ptr<int>(token)] {
                if (!alive.expired())
                    self.Sync();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(tree, &QTreeWidget::itemClicked, tree,
                     [handle](QTreeWidgetItem* item, int) { handle(item, false); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [handle](QTreeWidgetItem* item, int) { handle(item, true); });
    QObject::connect(tree, &QTreeWidget::itemChanged, tree,
                     [this](QTreeWidgetItem* item, int) { OnCheckChanged(item); });
    return true;
}

void CSettingsPane::Impl::Build(CTreeData* root)
{
    std::set<const CTreeData*> open;
    for (const auto& [node, item] : items)
        if (item->isExpanded())
            open.insert(node);
    const bool first = !built;
    tree->clear();
    items.clear();
    struct Pending {
        CTreeData* node;
        QTreeWidgetItem* parent;
        int depth;
    };
    std::vector<Pending> stack;
    if (root)
        stack.push_back({root, nullptr, 0});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        auto* item = p.parent ? new QTreeWidgetItem(p.parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromStdString(p.node->Name()));
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(reinterpret_cast<uintptr_t>(p.node))));
        if (!UserCheckable(p.node->Kind()))
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(0, CheckOf(*p.node));
        items[p.node] = item;
        if (first ? p.depth < kOpenDepth : open.count(p.node) != 0)
            item->setExpanded(true);
        // The children, in order: pushed last to first.
        std::vector<CTreeData*> children;
        for (CTreeData* c = p.node->FirstChild(); c; c = c->Next())
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, item, p.depth + 1});
    }
    built = true;
    ++builds;
}

void CSettingsPane::Impl::ReleasePage()
{
    // The page's window belongs to its page: it leaves the pane, never goes with it.
    if (pageWidget) {
        pageWidget->hide();
        if (host && host->layout())
            host->layout()->removeWidget(pageWidget);
        pageWidget->setParent(nullptr);
    }
    pageWidget = nullptr;
}

void CSettingsPane::Impl::ShowPage(platform::Dialog* page)
{
    QWidget* w = page ? page->Widget() : nullptr;
    if (w == pageWidget)
        return;
    ReleasePage();
    if (!w || !host) {
        GiveBackWidth();
        return;
    }
    w->setParent(host);
    static_cast<QVBoxLayout*>(host->layout())->insertWidget(0, w);
    w->show();
    pageWidget = w;
    fitPending = true;
    FitPage();
}

void CSettingsPane::Impl::ShowOpenPage()
{
    SettingsPage* page = owner.PaneOpenPage();
    ShowPage(page ? page->PageDialog() : nullptr);
    FitPage();
}

void CSettingsPane::Impl::FitPage()
{
    QWidget* w = pageWidget;
    if (!fitPending || !w || !outer || outer->count() != 2 || !left || left->count() != 2)
        return;
    const QList<int> across = outer->sizes();
    const QList<int> down = left->sizes();
    const int width = across.value(0) + across.value(1);
    const int height = down.value(0) + down.value(1);
    // Sizes come once the window is laid out: the page is fitted then.
    if (width <= 0 || height <= 0)
        return;
    fitPending = false;
    // A page placed by hand has its size fixed; one laid out asks by its hint.
    const QSize need = w->minimumSize().expandedTo(w->sizeHint());
    // The pane widens to the page's width, up to a part of the window.
    const int scroll = 24;
    const int wide = std::min(width * kMaxPanePercent / 100, need.width() + 2 * kPageMargin + scroll);
    if (wide > userWidth) {
        if (across.value(0) != wide)
            outer->setSizes({wide, width - wide});
        widened = true;
    } else {
        GiveBackWidth();
    }
    // The page gets the room it asks for, the tree keeps the rest.
    const int tall = std::min(height * 2 / 3, need.height() + 2 * kPageMargin + 4);
    if (down.value(1) < tall)
        left->setSizes({height - tall, tall});
}

void CSettingsPane::Impl::GiveBackWidth()
{
    if (!widened || !outer || outer->count() != 2)
        return;
    widened = false;
    const QList<int> across = outer->sizes();
    const int width = across.value(0) + across.value(1);
    outer->setSizes({userWidth, std::max(1, width - userWidth)});
}

void CSettingsPane::Impl::ShowChecks()
{
    const bool blocked = tree->blockSignals(true);
    for (const auto& [node, item] : items)
        if (item->checkState(0) != CheckOf(*node))
            item->setCheckState(0, CheckOf(*node));
    tree->blockSignals(blocked);
}

void CSettingsPane::Impl::ShowNames()
{
    const bool blocked = tree->blockSignals(true);
    for (const auto& [node, item] : items) {
        const QString name = QString::fromStdString(node->Name());
        if (item->text(0) != name)
            item->setText(0, name);
    }
    tree->blockSignals(blocked);
}

void CSettingsPane::Impl::OnCheckChanged(QTreeWidgetItem* item)
{
    if (syncing || !item)
        return;
    auto* node = reinterpret_cast<CTreeData*>(item->data(0, Qt::UserRole).value<quintptr>());
    if (!node || item->checkState(0) == CheckOf(*node))
        return;
    // The click that switched the check does not open the node's page.
    checkClicked = item;
    QMetaObject::invokeMethod(
        tree, [this, alive = std::weak_ptr<int>(token)] { if (!alive.expired()) checkClicked = nullptr; },
        Qt::QueuedConnection);
    node->SetCheck(item->checkState(0) == Qt::Checked ? 1 : 0);
    // What the node took (a display entry keeps its check, a device channel
    // follows its device) is what the box shows.
    ShowChecks();
}

bool PageMissing(const CTreeData* node, const CTreeData* current, const SettingsPage* open)
{
    return node && node == current && (!open || open->Node() != node);
}

CSettingsPane::CSettingsPane(SettingsPaneHost& host) : d(std::make_unique<Impl>(*this, host)) {}

CSettingsPane::~CSettingsPane() { d->ReleasePage(); }

void CSettingsPane::Sync()
{
    // Within a click the tree's items stay as they are (the click's own
    // sync follows it).
    if (d->syncing || d->inClick || !d->Attach())
        return;
    SettingsPaneHost& host = d->owner;
    if (!host.PaneHasDocument())
        return;
    d->syncing = true;
    size_t count = 0;
    const uint64_t shape = ShapeOf(host.PaneRoot(), count);
    if (!d->built || shape != d->shape || count != d->count || host.PaneTreeVersion() != d->version) {
        d->shape = shape;
        d->count = count;
        d->version = host.PaneTreeVersion();
        d->Build(host.PaneRoot());
    }
    d->ShowNames();
    d->ShowChecks();
    QTreeWidgetItem* current = ItemOf(host.PaneCurrentNode());
    if (current != d->tree->currentItem()) {
        const bool blocked = d->tree->blockSignals(true);
        d->tree->setCurrentItem(current);
        d->tree->blockSignals(blocked);
    }
    d->ShowOpenPage();
    d->syncing = false;
}

bool CSettingsPane::ChooseNode(CTreeData* node)
{
    QTreeWidgetItem* item = ItemOf(node);
    if (!item || !d->tree)
        return false;
    emit d->tree->itemClicked(item, 0);
    Sync();
    return true;
}

QTreeWidget* CSettingsPane::Tree() const { return d->tree; }
QWidget* CSettingsPane::PageHost() const { return d->host; }
QWidget* CSettingsPane::Widget() const { return d->outer; }
int CSettingsPane::Builds() const { return d->builds; }

QTreeWidgetItem* CSettingsPane::ItemOf(const CTreeData* node) const
{
    auto it = d->items.find(node);
    return it == d->items.end() ? nullptr : it->second;
}
