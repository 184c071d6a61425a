/*
 * Builds a splitter into the visible acquisition sub-window, with the project tree over a
 * scrolling page area on its left and the existing view on its right. Sync pulls state from the
 * document: it attaches the pane, rebuilds the tree if a fingerprint or version differs, marks the
 * current node and hosts the open page's window. Clicks run the other way: the handler asks the
 * document to open a node's page, then has the frame bring the pane up to date. Page windows are
 * only borrowed, so they are detached before the pane lets go of them.
 */
#include "app/acquisition/SettingsPane.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Dialog.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kPaneWidth = 300;
constexpr int kPageMargin = 4;
// Levels of the tree opened when it is first shown: the groups and windows.
constexpr int kOpenDepth = 2;

// What the tree's shape depends on: the nodes, their order and kinds.
uint64_t ShapeOf(CTreeData* root, size_t& count)
{
    uint64_t h = 1469598103934665603ull;
    count = 0;
    // An explicit stack replaces recursion, so a deep tree costs heap, not call stack. The root's
    // own siblings are left out of the walk.
    std::vector<CTreeData*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        ++count;
        // Xor before multiply makes the result depend on order: the same nodes in another sequence
        // normally give another value.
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

// The widgets are held by QPointer because Qt parents or pages may destroy them first; the
// pointers then read null instead of dangling.
struct CSettingsPane::Impl {
    CMeasureFrame& frame;
    QPointer<QSplitter> outer;
    QPointer<QSplitter> left;
    QPointer<QTreeWidget> tree;
    QPointer<QWidget> host;
    QPointer<QWidget> pageWidget; // the open page's window, owned by its page
    std::unordered_map<const CTreeData*, QTreeWidgetItem*> items;
    uint64_t shape = 0;
    size_t count = 0;
    uint64_t version = ~0ull;
    bool built = false;
    int builds = 0;
    // True while Sync runs: a nested Sync and the click handler return at once.
    bool syncing = false;

    explicit Impl(CMeasureFrame& f) : frame(f) {}

    bool Attach();
    void Build(CTreeData* root);
    void ShowPage(platform::Dialog* page);
    void ReleasePage();
};

bool CSettingsPane::Impl::Attach()
{
    if (outer)
        return true;
    auto* sub = qobject_cast<QMdiSubWindow*>(frame.Widget());
    CMeasureDispView* view = frame.View();
    // The pane joins a window a user sees; one never shown keeps its view alone.
    if (!sub || !sub->isVisible() || !view || !view->Widget())
        return false;
    outer = new QSplitter(Qt::Horizontal);
    outer->setObjectName("SettingsPane");
    left = new QSplitter(Qt::Vertical, outer);
    tree = new QTreeWidget(left);
    tree->setObjectName("ProjectTree");
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    auto* scroll = new QScrollArea(left);
    scroll->setWidgetResizable(true);
    host = new QWidget;
    host->setObjectName("SettingsPage");
    new QVBoxLayout(host);
    host->layout()->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    // The stretch stays behind the page, which ShowPage inserts at index 0, and so keeps a short
    // page at the top.
    static_cast<QVBoxLayout*>(host->layout())->addStretch(1);
    scroll->setWidget(host);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);
    // The view keeps its window: it moves into the pane's right side.
    outer->addWidget(view->Widget());
    outer->setStretchFactor(0, 0);
    outer->setStretchFactor(1, 1);
    sub->setWidget(outer);
    // In a window 1000 wide the pane gets 300 and the view 700; the lower bound of 1 covers
    // windows narrower than the pane.
    outer->setSizes({kPaneWidth, std::max(1, sub->width() - kPaneWidth)});
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [this](QTreeWidgetItem* item, int) {
        if (syncing || !item)
            return;
        auto* node = reinterpret_cast<CTreeData*>(item->data(0, Qt::UserRole).value<quintptr>());
        if (CMeasureDoc* doc = frame.Doc())
            doc->OpenSettingPage(node);
        frame.SyncSettingsPane();
    });
    return true;
}

void CSettingsPane::Impl::Build(CTreeData* root)
{
    std::set<const CTreeData*> open;
    // Read before clear() deletes the items. The old node addresses serve only as keys and are not
    // dereferenced, since their nodes may be gone.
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
        items[p.node] = item;
        // The first build opens depths 0 and 1. Later builds reopen just what was open before, so
        // a newly added node starts closed.
        if (first ? p.depth < kOpenDepth : open.count(p.node) != 0)
            item->setExpanded(true);
        // The children, in order: pushed last to first.
        std::vector<CTreeData*> children;
        for (CTreeData* c = p.node->FirstChild(); c; c = c->Next())
            children.push_back(c);
        // Children A, B, C go on as C, B, A, so A comes off first; each new item is appended to
        // its parent, which makes this the displayed order.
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
        // Without a parent the window is no longer deleted along with host.
        pageWidget->setParent(nullptr);
    }
    pageWidget = nullptr;
}

void CSettingsPane::Impl::ShowPage(platform::Dialog* page)
{
    QWidget* w = page ? page->Widget() : nullptr;
    // Leaving an unchanged page alone also keeps the splitter where the user dragged it on
    // repeated syncs.
    if (w == pageWidget)
        return;
    ReleasePage();
    if (!w || !host)
        return;
    w->setParent(host);
    static_cast<QVBoxLayout*>(host->layout())->insertWidget(0, w);
    w->show();
    pageWidget = w;
    // The page gets the room it asks for, the tree keeps the rest.
    if (left && left->count() == 2) {
        const QList<int> sizes = left->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // With 600 in all, 240 of it for the page, and a hint of 300, wanted is min(400, 312) =
        // 312, and the split becomes 288 to 312. A page area that is already large enough is not
        // shrunk.
        const int wanted = std::min(total * 2 / 3, w->sizeHint().height() + 2 * kPageMargin + 4);
        if (total > 0 && sizes.value(1) < wanted)
            left->setSizes({total - wanted, wanted});
    }
}

CSettingsPane::CSettingsPane(CMeasureFrame& frame) : d(std::make_unique<Impl>(frame)) {}

CSettingsPane::~CSettingsPane() { d->ReleasePage(); }

void CSettingsPane::Sync()
{
    if (d->syncing || !d->Attach())
        return;
    CMeasureDoc* doc = d->frame.Doc();
    if (!doc)
        return;
    d->syncing = true;
    size_t count = 0;
    const uint64_t shape = ShapeOf(doc->Root(), count);
    if (!d->built || shape != d->shape || count != d->count || doc->TreeVersion() != d->version) {
        d->shape = shape;
        d->count = count;
        d->version = doc->TreeVersion();
        d->Build(doc->Root());
    }
    // Looked up after a possible rebuild, which replaces every item. A node without an item gives
    // null, which clears the mark.
    QTreeWidgetItem* current = ItemOf(doc->CurrentNode());
    if (current != d->tree->currentItem()) {
        // Listeners to the tree must not take this change for a user's choice; the former blocking
        // state is put back afterwards.
        const bool blocked = d->tree->blockSignals(true);
        d->tree->setCurrentItem(current);
        d->tree->blockSignals(blocked);
    }
    SettingsPage* page = doc->OpenPage();
    d->ShowPage(page ? page->PageDialog() : nullptr);
    d->syncing = false;
}

// Emits the signal of a real click, so both take the same path. True means the node had an item,
// not that a page opened.
bool CSettingsPane::ChooseNode(CTreeData* node)
{
    QTreeWidgetItem* item = ItemOf(node);
    if (!item || !d->tree)
        return false;
    emit d->tree->itemClicked(item, 0);
    return true;
}

QTreeWidget* CSettingsPane::Tree() const { return d->tree; }
QWidget* CSettingsPane::PageHost() const { return d->host; }
QWidget* CSettingsPane::Widget() const { return d->outer; }
int CSettingsPane::Builds() const { return d->builds; }

// The node is used only as a key, so null simply finds nothing.
QTreeWidgetItem* CSettingsPane::ItemOf(const CTreeData* node) const
{
    auto it = d->items.find(node);
    return it == d->items.end() ? nullptr : it->second;
}
