/*
 * Answers the shell's requests with what the window families registered and with the framework's
 * own dialogs and file writer. Windows are made from a map of makers keyed by template id, falling
 * back to the plain shell ones where a maker is missing. Registration therefore has to come before
 * the first window of that template is made. The dialog methods hand values back to the caller
 * only after OK.
 */
#include "app/shell/ProgramServices.h"

#include "app/shell/TreeProgramHost.h"
#include "framework/MeasureFile.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/SetEnvDlg.h"
#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/Ui.h"
#include "platform/ui/View.h"
#include "sheet/mappanel/MappanelExports.h"

namespace {

// The name of the file without its extension.
std::string RecordingNameOf(const std::string& path)
{
    const std::string name = platform::FileName(path);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "run.2.dat" gives "run.2". A name whose only dot comes first,
    // such as ".dat", stays whole rather than becoming empty.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

ProgramServices::ProgramServices() : m_treeHost(std::make_unique<CTreeProgramHost>()) {}
// Defined here because the header only forward-declares CTreeHost, and unique_ptr needs the
// complete type to delete it.
ProgramServices::~ProgramServices() = default;

void ProgramServices::SetWindowKind(uint32_t templateId, DocumentMaker makeDocument, ViewMaker makeView,
                                    FrameMaker makeFrame)
{
    // A second call for the same id replaces all three makers, so leaving out makeFrame also drops
    // a frame maker set earlier.
    m_kinds[templateId] = {std::move(makeDocument), std::move(makeView), std::move(makeFrame)};
}

std::unique_ptr<platform::Document> ProgramServices::MakeDocument(uint32_t templateId)
{
    const auto it = m_kinds.find(templateId);
    // The maker is tested as well as the entry, since a kind may be registered without one and
    // calling an empty std::function throws. MakeFrame and MakeView do the same.
    if (it != m_kinds.end() && it->second.makeDocument)
        return it->second.makeDocument();
    return ShellServices::MakeDocument(templateId);
}

std::unique_ptr<platform::ChildFrame> ProgramServices::MakeFrame(uint32_t templateId)
{
    const auto it = m_kinds.find(templateId);
    if (it != m_kinds.end() && it->second.makeFrame)
        return it->second.makeFrame();
    return ShellServices::MakeFrame(templateId);
}

std::unique_ptr<platform::View> ProgramServices::MakeView(uint32_t templateId)
{
    const auto it = m_kinds.find(templateId);
    if (it != m_kinds.end() && it->second.makeView)
        return it->second.makeView();
    return ShellServices::MakeView(templateId);
}

bool ProgramServices::SaveDeviceTempFiles(const std::string& path, const std::vector<std::string>&,
                                          std::string& error)
{
    // The writer gathers the work folder's record files itself; on failure
    // it keeps them, so the offer comes again at the next start.
    CMeasureFile file;
    // A recording keeps no name of its own while it runs: the rescued one is
    // named after the file the user saves it as.
    CDataPubMeas meas;
    meas.SetMeasText(RecordingNameOf(path));
    if (file.Save(path.c_str(), &meas, nullptr, nullptr))
        return true;
    error = file.GetErrorText().empty() ? "the recording could not be written" : file.GetErrorText();
    if (!file.GetKeptTempFile().empty())
        error += " (kept " + file.GetKeptTempFile() + ")";
    return false;
}

int ProgramServices::IsMapSheetSetup() { return ::IsSetup(); }

bool ProgramServices::EditConnection(tDevConnectInf& inf, bool showGiven)
{
    CConnectDevDlg dialog;
    dialog.SetConnectInf(inf);
    dialog.ShowGivenConnection(showGiven);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    // False can thus mean a cancelled dialog or a connection that could not be read back from it.
    return dialog.GetConnectInf(inf) != 0;
}

// values is output only: the dialog is not given what the caller put in, and after a cancel it is
// unchanged. The fields are copied one by one, so a new setting needs its own line here.
bool ProgramServices::EditEnvironment(EnvSettings& values)
{
    CSetEnvDlg dialog;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    tEnv env;
    dialog.GetData(&env);
    values.arrowSize = env.GetArrowSize();
    values.autoMakeSheetNum = env.GetAutoMakeSheetNum();
    values.saveDevSetPC = env.GetSaveDevSetPC();
    values.printOutline = env.GetPrintOutline();
    values.printAuto = env.GetPrintAuto();
    values.printThumbnail = env.GetPrintThumbnail();
    values.printHeader = env.GetPrintHeader();
    return true;
}

void ProgramServices::ConvertData()
{
    // Until the data export has set an action, the command does nothing.
    if (m_convertData)
        m_convertData();
}
