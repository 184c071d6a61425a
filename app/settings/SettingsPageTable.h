#pragma once
// CSettingsPageTable: the program's page factory. Which page a node gets is
// a table keyed by the node's kind: a maker of the page shown in the
// window's settings pane, and a runner of the modal page. A page added to
// the program registers its kind here; the windows never change for it. A
// kind without an entry gets no page (an empty pane). Kinds whose settings
// belong to another object (devices, calculation, spectrum analysis) are
// handed to that object's own settings window by the windows before they ask
// the table; the map sheet's page, the FFT graph sheet's and a calculation
// channel's settings windows are held open by pages of the table so that
// they stand in the pane.

#include "app/settings/SettingsPages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CSettingsPageTable : public SettingsPageFactory {
public:
    using PageMaker = std::function<std::unique_ptr<SettingsPage>(CTreeData& node, platform::MessageTarget* owner)>;
    using ModalRunner =
        std::function<int(CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner)>;

    // The table with the program's pages.
    CSettingsPageTable();

    void RegisterPage(int32_t nodeKind, PageMaker maker);
    void RegisterModal(int32_t nodeKind, ModalRunner runner);
    bool HasPage(int32_t nodeKind) const { return m_pages.count(nodeKind) != 0; }
    bool HasModal(int32_t nodeKind) const { return m_modals.count(nodeKind) != 0; }

    std::unique_ptr<SettingsPage> MakePage(SettingsPageKind kind, CTreeData& node,
                                           platform::MessageTarget* owner) override;
    int RunModalPage(SettingsPageKind kind, CTreeData* node, platform::MessageTarget* parent,
                     platform::MessageTarget* owner) override;
    // Adds a sheet of the channel kind's sheet kind with its channel slots,
    // without a window (the add-sheet commands).
    int RunAddSheet(CTreeData& sheetGroup, int32_t channelKind, platform::MessageTarget* owner) override;

private:
    std::map<int32_t, PageMaker> m_pages;
    std::map<int32_t, ModalRunner> m_modals;
};

// Puts the program's table in use (until the returned guard goes).
class ProgramSettingsPages {
public:
    ProgramSettingsPages();
    ~ProgramSettingsPages();
    ProgramSettingsPages(const ProgramSettingsPages&) = delete;
    ProgramSettingsPages& operator=(const ProgramSettingsPages&) = delete;
    CSettingsPageTable& Table() { return m_table; }

private:
    CSettingsPageTable m_table;
};
