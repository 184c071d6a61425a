/*
 * Supplies the maker of settings dialogs to use: the one installed through an atomic pointer, or a
 * default object that makes the library's own dialog classes.
 */
#include "graph/DisplayDialogMaker.h"

#include <atomic>

#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplaySetDlg.h"

namespace {

std::atomic<CDisplayDialogMaker*> g_maker{nullptr};

} // namespace

CDisplayDialogMaker::~CDisplayDialogMaker() = default;

std::unique_ptr<CDisplaySetDlg> CDisplayDialogMaker::MakeDisplaySetDlg() { return std::make_unique<CDisplaySetDlg>(); }

std::unique_ptr<CDisplayChannelSetDlg> CDisplayDialogMaker::MakeChannelSetDlg()
{
    return std::make_unique<CDisplayChannelSetDlg>();
}

CDisplayDialogMaker& CDisplayDialogMaker::Get()
{
    // Built on the first call, so it does not depend on the start-up order of other files.
    static CDisplayDialogMaker own;
    CDisplayDialogMaker* maker = g_maker.load();
    return maker ? *maker : own;
}

void CDisplayDialogMaker::Set(CDisplayDialogMaker* maker) { g_maker.store(maker); }
