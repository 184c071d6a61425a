/*
 * Answers the project tree's requests from the live program: the plug-in loader makes devices, the
 * tree object classes wrap sheets and pictures, and the settings and application objects supply
 * the rest. Connection blocks cross the interface as raw bytes, so they are copied into typed
 * records and back again.
 */
#include "app/shell/TreeProgramHost.h"

#include "app/shell/GlblSysData.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TreeAnalysisObject.h"
#include "app/shell/TreeCalcObject.h"
#include "app/shell/TreeDisplayObject.h"
#include "app/shell/TreeMapObject.h"
#include "app/shell/TreePictureObject.h"
#include "app/shell/TreeRecord.h"
#include "framework/PluginLoader.h"
#include "framework/Settings.h"
#include "platform/core/Bytes.h"

#include <cstring>

CDevice* CTreeProgramHost::CreateDeviceByCode(int32_t deviceCode) { return ::CreateProc(deviceCode); }

CDevice* CTreeProgramHost::CreateDeviceForConnection(uint8_t* connectBlock, int* error)
{
    DevConnectBlock block;
    // block.size() bytes are read here and written back below, so connectBlock must hold that
    // many.
    block.SetBytes(0, connectBlock, block.size());
    // Starts outside the loader's own -1 to -4, so a failure that leaves it untouched reads as an
    // unknown device type.
    int32_t code = -5;
    CDevice* device = ::CreateDevice(&block, &code);
    // The loader fills in the device code (0 on failure) and the plug-in may
    // have completed the interface bytes: the node keeps both.
    std::memcpy(connectBlock, block.data(), block.size());
    // A device that was made reports 0 whatever code holds.
    if (error)
        *error = device ? 0 : code;
    return device;
}

CTreeObject* CTreeProgramHost::CreateObject(const TreeObjectInit& init)
{
    switch (init.kind) {
    case TreeKind::kCalcGroup:
        return new CTreeCalcObject(init.owner, init.noticeMessage, init.decimals);
    case TreeKind::kAnalysisGroup:
        // Stored settings of fewer than 64 bytes are passed as null, so the object never sees a
        // partial record. The FFT and map sheets below do the same with 184 and 512 bytes.
        return new CTreeAnalysisObject(init.owner, init.noticeMessage,
                                       init.settingsSize >= 64 ? init.settings : nullptr, init.mode);
    case TreeKind::kFftSheet:
        // The display shows the spectra of the project's analysis object
        // (none in a project without one: its graphs stay empty).
        return new CTreeDisplayObject(init.owner, init.noticeMessage, init.settingsSize >= 184 ? init.settings : nullptr,
                                      init.analysis ? init.analysis->GetAnalysis() : nullptr, init.runningNumber);
    case TreeKind::kMapSheet:
        // The map object copies a full record without knowing its length, so this size test has to
        // come before it.
        return new CTreeMapObject(init.owner, init.noticeMessage, init.settingsSize >= 512 ? init.settings : nullptr,
                                  init.runningNumber);
    case TreeKind::kPicture:
        // A std::string cannot be built from a null pointer, so no path becomes an empty one,
        // which selects the built-in picture.
        return new CTreePictureObject(init.picturePath ? init.picturePath : "");
    default:
        return nullptr;
    }
}

bool CTreeProgramHost::EditConnection(uint8_t* connectBlock)
{
    CPlatformApp* app = GetPlatformApp();
    if (!app)
        return false;
    tDevConnectInf& inf = app->ConnectInf();
    // The dialog edits the application's own connection record, so the block is loaded there
    // first. If the edit returns false, connectBlock keeps its bytes although the application's
    // record has been overwritten.
    inf.SetBytes(0, connectBlock, inf.size());
    // What failed is shown as the user gave it, to be mended rather than typed again.
    if (!app->EditConnectInf(1, true))
        return false;
    std::memcpy(connectBlock, inf.data(), inf.size());
    return true;
}

int CTreeProgramHost::DefaultDecimals() { return SysData().m_nDecimalPoint; }
int CTreeProgramHost::RunState() { return SysData().m_nRunState; }
bool CTreeProgramHost::IsDesignMode() { return SysData().IsDesignMode() != 0; }

void CTreeProgramHost::SetLastErrorText(const std::string& utf8, uint32_t background)
{
    SysData().SetLastErrorText(utf8, background);
}

void CTreeProgramHost::OnAcquisitionDocumentBound() { SysData().m_bAcqDocOpen = 1; }

void CTreeProgramHost::SetCurrentDevice(CDevice* device)
{
    if (CPlatformApp* app = GetPlatformApp())
        app->SetCurrentDevice(device);
}

void CTreeProgramHost::GetDefaultRect(int index, int32_t* rect4)
{
    // An index outside the table goes to the base version, which writes four zeros, so rect4 is
    // filled in either case.
    if (index < 0 || index >= GLBL_SYSDATA::kDefaultRectCount) {
        CTreeHost::GetDefaultRect(index, rect4);
        return;
    }
    const auto& r = SysData().m_rcDefault[size_t(index)];
    rect4[0] = r.left;
    rect4[1] = r.top;
    rect4[2] = r.right;
    rect4[3] = r.bottom;
}

int CTreeProgramHost::AutoMakeSheetNum() { return SysData().m_nAutoMakeSheetNum; }
int CTreeProgramHost::ArrowSize() { return SysData().m_nArrowSize; }

int CTreeProgramHost::MaxChannelCount()
{
    CPlatformApp* app = GetPlatformApp();
    // While there is no application object, the base limit of 32 applies.
    return app ? app->GetMaxChannelCount() : CTreeHost::MaxChannelCount();
}

void CTreeProgramHost::GetVersionRecord(uint8_t* out272)
{
    tagVerInfo info{};
    ReadModuleVersion("", info);
    std::memset(out272, 0, 272);
    platform::PutI32LE(out272, info.nMajor);
    platform::PutI32LE(out272 + 4, info.nMinor);
    platform::PutI32LE(out272 + 8, info.nBuild);
    platform::PutI32LE(out272 + 12, info.nRevision);
    // The NUL is not copied; the zeros set above end the text. This relies on szPrivateBuild being
    // no larger than the 256 bytes left after offset 16.
    std::memcpy(out272 + 16, info.szPrivateBuild, strnlen(info.szPrivateBuild, sizeof info.szPrivateBuild - 1));
}
