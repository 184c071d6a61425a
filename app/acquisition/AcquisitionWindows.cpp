#include "app/acquisition/AcquisitionWindows.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/ShellIds.h"

void RegisterAcquisitionWindows(ProgramServices& services)
{
    CTreeHost* host = &services.TreeHost();
    services.SetWindowKind(
        IDR_MEASURE, [host] { return std::make_unique<CMeasureDoc>(*host); },
        [] { return std::make_unique<CMeasureDispView>(); }, [] { return std::make_unique<CMeasureFrame>(); });
    services.SetRecordingFolderOf(RecordingFolderOfProject);
}
