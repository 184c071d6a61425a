#pragma once
// CSettingsPane: the acquisition window's settings pane beside its view: the
// project tree, whose items a user clicks to open a node's settings, and
// under it the page of the node that is current. The tree follows the
// document (it is built anew when the project's nodes change) and marks the
// node that is current; the page shown is the document's open page.

#include <cstddef>
#include <cstdint>
#include <memory>

class CMeasureFrame;
class CTreeData;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CSettingsPane {
public:
    explicit CSettingsPane(CMeasureFrame& frame);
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
