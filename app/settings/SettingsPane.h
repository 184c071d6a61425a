#pragma once
// CSettingsPane: a window's settings pane beside its view: the window's
// tree, whose items a user clicks to open a node's settings, and under it
// the page of the node that is current. The tree follows the document (it is
// built anew when the tree's nodes change) and marks the node that is
// current; the page shown is the document's open page. Both kinds of window
// have one.

#include <cstddef>
#include <cstdint>
#include <memory>

class CTreeData;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class SettingsPage;
namespace platform {
class MessageTarget;
}

// What the pane asks of its window.
class SettingsPaneHost {
public:
    virtual ~SettingsPaneHost() = default;
    // The window the pane joins (its sub-window) and the view that moves
    // into the pane's right side; null while there is none to see.
    virtual QWidget* PaneWindow() const = 0;
    virtual QWidget* PaneView() const = 0;
    // The window's document: its tree, its current node and open page, and
    // a count of the changes its views were told of.
    virtual bool PaneHasDocument() const = 0;
    virtual CTreeData* PaneRoot() const = 0;
    virtual CTreeData* PaneCurrentNode() const = 0;
    virtual SettingsPage* PaneOpenPage() const = 0;
    virtual uint64_t PaneTreeVersion() const = 0;
    // A click on node's item: the node's settings open.
    virtual void PaneChooseNode(CTreeData* node) = 0;
    // A double click on a sheet's data item: its advanced settings open.
    virtual void PaneOpenAdvanced(CTreeData* node) = 0;
};

// Whether a click on node, the window's current node, should build its page
// again: the page open is not node's (a command made node current without one).
bool PageMissing(const CTreeData* node, const CTreeData* current, const SettingsPage* open);

// Asks frame (a window that takes the pages' requests) for node's advanced
// page, the window itself being the page's parent and owner.
template <typename Frame>
void RequestAdvancedPage(Frame& frame, CTreeData* node)
{
    auto* window = static_cast<platform::MessageTarget*>(&frame);
    const intptr_t request[3] = {reinterpret_cast<intptr_t>(window), reinterpret_cast<intptr_t>(window),
                                 reinterpret_cast<intptr_t>(node)};
    frame.OnTreeRequest(2, reinterpret_cast<intptr_t>(request));
}

class CSettingsPane {
public:
    explicit CSettingsPane(SettingsPaneHost& host);
    ~CSettingsPane();
    CSettingsPane(const CSettingsPane&) = delete;
    CSettingsPane& operator=(const CSettingsPane&) = delete;

    // Brings the tree and the page up to the document (and puts the pane
    // beside the view the first time the view is there).
    void Sync();
    // What a click on node's item does: the node's settings open.
    bool ChooseNode(CTreeData* node);

    QTreeWidget* Tree() const;
    QWidget* PageHost() const;
    QWidget* Widget() const;
    // The item showing node; null when the tree has none.
    QTreeWidgetItem* ItemOf(const CTreeData* node) const;
    // Times the tree was built (tests see that an unchanged tree is not built again).
    int Builds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
