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
#include <vector>

namespace anatest {

// Pages that do what the default ones do and tell what was asked of them.
class RecordingPages : public SettingsPages {
public:
    RecordingPages() { SetSettingsPages(this); }
    ~RecordingPages() override { SetSettingsPages(nullptr); }

    std::unique_ptr<SettingsPage> MakePage(CTreeData& node, platform::MessageTarget* frame) override
    {
        std::unique_ptr<SettingsPage> inner = SettingsPages::MakePage(node, frame);
        if (!inner)
            return nullptr;
        made.push_back(node.Kind());
        return std::make_unique<Page>(*this, std::move(inner));
    }
    int RunModal(CTreeData& node, platform::MessageTarget*, intptr_t, intptr_t) override
    {
        modal.push_back(node.Kind());
        if (duringModal)
            duringModal();
        return platform::IDCANCEL;
    }

    std::vector<int32_t> made;
    std::vector<int32_t> modal;
    int shown = 0;
    std::function<void()> duringModal;

private:
    struct Page : SettingsPage {
        Page(RecordingPages& owner, std::unique_ptr<SettingsPage> inner) : owner(owner), inner(std::move(inner)) {}
        void Show() override { ++owner.shown; }
        void ToggleCursorDisplay() override { inner->ToggleCursorDisplay(); }
        void ToggleReadout(uint32_t bit) override { inner->ToggleReadout(bit); }
        void ToggleCascade() override { inner->ToggleCascade(); }
        void ToggleDivDisplay() override { inner->ToggleDivDisplay(); }
        void AddComment() override { inner->AddComment(); }
        void AddLine() override { inner->AddLine(); }
        RecordingPages& owner;
        std::unique_ptr<SettingsPage> inner;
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
