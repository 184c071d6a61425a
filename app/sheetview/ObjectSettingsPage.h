#pragma once
// CObjectSettingsPage: the settings window an object of the tree shows for
// itself (a spectrum display's "FFT settings", a calculation channel's
// setting dialog), held open for the node while the node is current and
// handed to the window's settings pane as the node's page. The object makes
// its window once and keeps it; the page neither owns nor frees it, and the
// window leaving the node hides it through the object's HideSetting.

#include "app/settings/SettingsPages.h"

#include <memory>

class CObjectSettingsPage : public SettingsPage {
public:
    // The FFT graph sheet's settings (its display object's ShowSetting (-1)).
    static std::unique_ptr<SettingsPage> MakeFftSheetPage(CTreeData& node, platform::MessageTarget* owner);
    // A calculation channel's settings (the manager's ShowSetting (index)).
    static std::unique_ptr<SettingsPage> MakeCalcChannelPage(CTreeData& node, platform::MessageTarget* owner);

    CTreeData* Node() const override { return &m_node; }
    // The object's window; null when it made none.
    platform::Dialog* PageDialog() override;

private:
    enum class Owner { FftSheet, CalcChannel };
    CObjectSettingsPage(CTreeData& node, Owner owner) : m_node(node), m_owner(owner) {}

    CTreeData& m_node;
    Owner m_owner;
};
