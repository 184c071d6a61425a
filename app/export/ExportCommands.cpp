/*
 * Links the export commands to their dialogs: the conversion command arrives through the function
 * pointer that RegisterDataExport hands to the program services, and the settings command reports
 * its run through a static flag of CPlatformApp.
 */
#include "app/export/ExportCommands.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/export/ConvCsvDlg.h"
#include "app/export/DlgExcelTransport.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ProgramServices.h"

void RegisterDataExport(ProgramServices& services) { services.SetDataConversion(&RunDataConversion); }

void RunDataConversion()
{
    CConvCsvDlg dlg;
    CPlatformApp* app = GetPlatformApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    // With no application, frame or active analysis document the chain ends in null, and the
    // dialog opens without a source.
    if (auto* doc = frame ? dynamic_cast<CAnalyseDoc*>(frame->GetActiveDocument()) : nullptr) {
        std::vector<CDevice*> devices;
        for (int i = 0; i < doc->GetDeviceCount(); ++i)
            devices.push_back(doc->GetDevice(i));
        const AnalyseDisplayRange range = doc->GetDisplayRange();
        dlg.SetSource(int(devices.size()), devices.data(), doc->GetCalc(), {range.first, range.last},
                      doc->GetCursorRange(), 0, doc->GetPubMeas(), doc->GetPubTrig(), doc->GetPubAlrm(),
                      doc->GetAnalysis(), doc->GetDataPath());
    }
    dlg.DoModal();
}

void RunExcelTransferSettings()
{
    CDlgExcelTransport dlg;
    dlg.DoModal();
    CPlatformApp::s_bExcelSettingsChanged = 1;
}
