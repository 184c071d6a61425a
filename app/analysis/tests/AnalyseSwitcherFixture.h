#pragma once
// An analysis window for the tests of its settings switcher, commands and
// deletions: settings pages that act like the default ones and tell what was
// asked of them, and a device whose settings window is shown and hidden.

#include "AnalyseViewFixture.h"

#include "app/settings/SettingsPages.h"
#include "platform/ui/Command.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace anatest {

// The program's pages as a test sees them: each page made tells which of
// its buttons' states the window changed; the modal ones run a test's step.
class RecordingPages : public SettingsPageFactory {
public:
    RecordingPages() { SetSettingsPages(this); }
    ~RecordingPages() override { SetSettingsPages(nullptr); }

    std::unique_ptr<SettingsPage> MakePage(SettingsPageKind kind, CTreeData& node, platform::MessageTarget*) override
    {
        made.push_back(kind);
        return std::make_unique<Page>(*this, node);
    }
    int RunModalPage(SettingsPageKind kind, CTreeData*, platform::MessageTarget*, platform::MessageTarget*) override
    {
        modal.push_back(kind);
        if (duringModal)
            duringModal();
        return modalAnswer;
    }

    std::vector<SettingsPageKind> made;
    std::vector<SettingsPageKind> modal;
    std::vector<std::string> flipped; // the buttons the pages were told of
    std::function<void()> duringModal;
    int modalAnswer = platform::IDCANCEL; // how the modal pages end

private:
    struct Page : SettingsPage {
        Page(RecordingPages& owner, CTreeData& node) : owner(owner), node(node) {}
        CTreeData* Node() const override { return &node; }
        void OnCascadeFlipped() override { owner.flipped.push_back("cascade"); }
        void OnCursorDisplayFlipped() override { owner.flipped.push_back("cursor"); }
        void OnReadoutFlipped(uint32_t bit) override { owner.flipped.push_back("readout " + std::to_string(bit)); }
        void OnDivDisplayFlipped() override { owner.flipped.push_back("DIV"); }
        RecordingPages& owner;
        CTreeData& node;
    };
};

// A device whose settings window the switcher shows and hides.
class SettingsDevice : public RangedDevice {
public:
    using RangedDevice::RangedDevice;
    int ShowSetting(int index, platform::MessageTarget*) override
    {
        shown.push_back(index);
        return 1;
    }
    int HideSetting(int) override
    {
        ++hides;
        return refuseHide ? 0 : 1;
    }
    std::vector<int> shown;
    int hides = 0;
    bool refuseHide = false;
};

struct SwitcherCase : ViewCase {
    RecordingPages pages;
    SettingsDevice* settings = nullptr;

    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        settings = new SettingsDevice(channels, samples, std::move(value));
        return settings;
    }
    void Open() { Make(1000, [](int ch, int64_t i) { return double(ch) + double(i % 10) / 10.0; }); }
    CTreeData* Sheet(int32_t kind, int n = 0) const { return Group(TreeKind::kSheetGroup)->FindNthChildOfKind(kind, n); }
    bool Command(uint32_t id) { return doc->OnCmdMsg(id); }
    platform::CommandUi Update(uint32_t id)
    {
        platform::CommandUi ui;
        ui.id = id;
        doc->OnUpdateCmdMsg(ui);
        return ui;
    }
    std::pair<int, int> CascadeDiv(const CTreeData* sheet) const
    {
        return {sheet->Record().I32(SheetField::kOverlay), sheet->Record().I32(SheetField::kDivDisplay)};
    }
};

} // namespace anatest
