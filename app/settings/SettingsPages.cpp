/*
 * Keeps the settings factory in use and supplies the default one, which opens no pages but posts
 * an add-sheet request to the owner window.
 */
#include "app/settings/SettingsPages.h"

#include "platform/core/MessageTarget.h"
#include "platform/ui/Ui.h"

#include <iterator>

namespace {

constexpr uint32_t kTreeRequest = 0x0400 + 102;
constexpr uintptr_t kAddUnderParent = 3;

// Not owned: whoever installs a factory must reset this before the factory goes. While it is null,
// GetSettingsPages falls back to its built-in default.
SettingsPageFactory* g_factory = nullptr;

} // namespace

std::unique_ptr<SettingsPage> SettingsPageFactory::MakePage(SettingsPageKind, CTreeData&, platform::MessageTarget*)
{
    return nullptr;
}

int SettingsPageFactory::RunModalPage(SettingsPageKind, CTreeData*, platform::MessageTarget*,
                                      platform::MessageTarget*)
{
    return platform::IDCANCEL;
}

int SettingsPageFactory::RunAddSheet(CTreeData& sheetGroup, int32_t channelKind, platform::MessageTarget* owner)
{
    if (!owner)
        return platform::IDCANCEL;
    // A posted request must outlive the post: the window handles it at its
    // next turn, long before this ring comes round to the slot again.
    static AddSheetRequest requests[16];
    static size_t next = 0;
    AddSheetRequest& request = requests[next++ % std::size(requests)];
    // A data item's kind is its sheet's plus 1, so an FFT channel, 0x31601, asks for the sheet
    // kind 0x31600.
    request = AddSheetRequest{reinterpret_cast<intptr_t>(&sheetGroup), intptr_t(channelKind - 1)};
    owner->Post(kTreeRequest, kAddUnderParent, reinterpret_cast<intptr_t>(&request));
    return platform::IDOK;
}

SettingsPageFactory& GetSettingsPages()
{
    static SettingsPageFactory defaults;
    return g_factory ? *g_factory : defaults;
}

void SetSettingsPages(SettingsPageFactory* factory) { g_factory = factory; }
