#pragma once
// CMapSheetPage: the map sheet's settings page as the window's settings pane
// shows it. The page belongs to the map sheet library (the sheet makes it
// once and keeps it); this holds it open for the node while the node is
// current, so that the pane places it where every other sheet's page goes.

#include "app/settings/SettingsPages.h"

class CTreeMapObject;

class CMapSheetPage : public SettingsPage {
public:
    // Opens the sheet's page (made on first use) with owner as its window's parent.
    CMapSheetPage(CTreeData& node, platform::MessageTarget* owner);

    CTreeData* Node() const override { return &m_node; }
    // The sheet's own page; null when the node has no map sheet.
    platform::Dialog* PageDialog() override;

private:
    CTreeMapObject* Sheet() const;

    CTreeData& m_node;
};
