/*
 * Ties each analysis window id to three factories, which make a document, a view and a frame. The
 * ids differ only in the document class, and every document gets the same tree host.
 */
#include "app/analysis/AnalyseWindows.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDocVariants.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeProgramHost.h"

namespace {

CTreeHost& ProgramHost()
{
    // Built on the first call, which comes from a document factory and not from registration, and
    // kept until the program exits.
    static CTreeProgramHost host;
    return host;
}

template <class Doc>
void Register(ProgramServices& services, uint32_t templateId)
{
    services.SetWindowKind(
        templateId, [] { return std::make_unique<Doc>(ProgramHost()); },
        [] { return std::make_unique<CAnalyseDispView>(); }, [] { return std::make_unique<CAnalyseFrame>(); });
}

} // namespace

void RegisterAnalysisWindows(ProgramServices& services)
{
    Register<CAnalyseDoc>(services, IDR_ANALYSE);
    Register<CAnalyseDoc_DRT>(services, IDR_ANALYSE_DRT);
    Register<CAnalyseDoc_FPP>(services, IDR_ANALYSE_FPP);
    Register<CAnalyseDoc_FSD>(services, IDR_ANALYSE_FSD);
    Register<CAnalyseDoc_DAT>(services, IDR_ANALYSE_DAT);
    Register<CAnalyseDoc_CSV>(services, IDR_ANALYSE_CSV);
}
