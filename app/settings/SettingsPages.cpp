#include "app/settings/SettingsPages.h"

#include "app/acquisition/SheetFields.h"
#include "app/shell/TreeData.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/Ui.h"

namespace {

// A page without a window: its buttons act on the record alone.
class RecordPage : public SettingsPage {
public:
    RecordPage(CTreeData& node, platform::MessageTarget* frame) : m_node(node), m_frame(frame) {}
    bool IsDisplayRootPage() const override { return m_node.Kind() == TreeKind::kWindowEntry; }
    void ToggleCursorDisplay() override { Flip(SheetField::kCursorShown, 1); }
    void ToggleReadout(uint32_t bit) override { Flip(SheetField::kReadoutMask, bit); }
    void ToggleCascade() override { Flip(SheetField::kOverlay, 1); }
    void ToggleDivDisplay() override { Flip(SheetField::kDivDisplay, 1); }
    void AddComment() override { Request(TreeKind::kComment); }
    void AddLine() override { Request(TreeKind::kLine); }

private:
    bool IsSheet(bool xyToo) const
    {
        return m_node.Kind() == TreeKind::kYtSheet || (xyToo && m_node.Kind() == TreeKind::kXySheet);
    }
    void Flip(size_t field, uint32_t bits)
    {
        // Only the sheet pages have these buttons; X-Y sheets only the cascade.
        if (!IsSheet(field == SheetField::kOverlay))
            return;
        CTreeRecord& r = m_node.Record();
        if (field == SheetField::kReadoutMask)
            r.SetU32(field, r.U32(field) ^ bits);
        else
            r.SetI32(field, r.I32(field) != 0 ? 0 : 1);
        m_node.MarkDocumentModified();
    }
    void Request(int32_t kind)
    {
        if (m_node.Kind() == TreeKind::kReport && m_frame)
            m_frame->Post(SettingsPages::kTreeRequest, 0, kind);
    }

    CTreeData& m_node;
    platform::MessageTarget* m_frame;
};

bool HasPage(int32_t kind)
{
    using namespace TreeKind;
    switch (kind) {
    case kRoot: case kDeviceRoot: case kWindowRoot: case kWindowEntry: case kYtSheet: case kXySheet:
    case kDigitalSheet: case kCameraSheet: case kBarSheet: case kPictureGroup: case kPicture: case kReport:
    case kComment: case kLine: case kAlarmGroup: case kAlarm:
        return true;
    default:
        return false;
    }
}

SettingsPages g_defaultPages;
SettingsPages* g_pages = nullptr;

} // namespace

std::unique_ptr<SettingsPage> SettingsPages::MakePage(CTreeData& node, platform::MessageTarget* frame)
{
    if (!HasPage(node.Kind()))
        return nullptr;
    return std::make_unique<RecordPage>(node, frame);
}

int SettingsPages::RunModal(CTreeData&, platform::MessageTarget*, intptr_t, intptr_t) { return platform::IDCANCEL; }

SettingsPages& GetSettingsPages() { return g_pages ? *g_pages : g_defaultPages; }

void SetSettingsPages(SettingsPages* pages) { g_pages = pages; }
