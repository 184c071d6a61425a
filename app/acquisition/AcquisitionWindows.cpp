/*
 * Tells the program services how to build the document, view and frame of an acquisition window,
 * and how to find its recording folder.
 */
#include "app/acquisition/AcquisitionWindows.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/ShellIds.h"
#include "platform/ui/DocTemplate.h"

void RegisterAcquisitionWindows(ProgramServices& services)
{
    // The factory lambda copies this pointer and runs later, so the tree host must outlive the
    // registration.
    CTreeHost* host = &services.TreeHost();
    services.SetWindowKind(
        IDR_MEASURE, [host] { return std::make_unique<CMeasureDoc>(*host); },
        [] { return std::make_unique<CMeasureDispView>(); }, [] { return std::make_unique<CMeasureFrame>(); });
    services.SetRecordingFolderOf(RecordingFolderOfProject);
    services.SetRecordingFolder([] {
        CPlatformApp* app = GetPlatformApp();
        platform::DocTemplate* t = app ? app->Docs().FindTemplateById(IDR_MEASURE) : nullptr;
        // Only the first open document counts; with none open the folder is an empty string.
        const auto* doc = t && t->GetDocumentCount() > 0 ? dynamic_cast<const CMeasureDoc*>(t->GetDocument(0)) : nullptr;
        return doc ? doc->RecordingFolderToBrowse() : std::string();
    });
}
