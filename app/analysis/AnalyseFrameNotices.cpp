// CAnalyseFrame: the notices of the objects of the window's settings tree:
// the devices made from the recording, the calculation manager, the settings
// pages' requests, the spectrum analysis, the spectrum displays and the
// plug-in sheets, and the request to repaint the active view at once.

#include "app/analysis/AnalyseFrame.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/sheetview/LayoutPreview.h"
#include "app/sheetview/SheetViewIds.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/View.h"

#include <string>

namespace {

constexpr uint32_t kYellow = 0x0000FFFF;

// The node of device's subtree whose channel (item) index is index.
CTreeData* FindChildByIndex(CTreeData* node, int index)
{
    std::vector<CTreeData*> stack;
    if (node && node->FirstChild())
        stack.push_back(node->FirstChild());
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        if (n->Record().ItemIndex() == index)
            return n;
        if (n->Next())
            stack.push_back(n->Next());
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
    }
    return nullptr;
}

} // namespace

void CAnalyseFrame::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case WM_ANA_DEVICE_NOTICE: OnDeviceNotice(int32_t(uint32_t(wParam)), lParam); break;
    case WM_ANA_CALC_NOTICE: OnCalcNotice(uint32_t(wParam), lParam); break;
    case WM_ANA_TREE_REQUEST: OnTreeRequest(uint32_t(wParam), lParam); break;
    case WM_ANA_ANALYSIS_NOTICE: OnAnalysisNotice(uint32_t(wParam), lParam); break;
    case WM_ANA_DISPLAY_NOTICE:
    case WM_ANA_SHEET_NOTICE: OnSheetNotice(msg, uint32_t(wParam), lParam); break;
    case WM_LAYOUT_PREVIEW: RefreshLayoutPreview(GetMainFrame()); break;
    case WM_ANA_REPAINT:
        // The active view of the main window paints now.
        if (platform::MdiFrame* main = GetMainFrame())
            if (platform::View* view = main->GetActiveView())
                view->UpdateWindow();
        break;
    default: break;
    }
}

void CAnalyseFrame::ForgetNode(const CTreeData& gone)
{
    if (IsNodeWithin(m_pFftSheetNode, gone))
        m_pFftSheetNode = nullptr;
    if (IsNodeWithin(m_pMapSheetNode, gone))
        m_pMapSheetNode = nullptr;
}

// ---- devices ----------------------------------------------------------------------------------

void CAnalyseFrame::OnDeviceNotice(int32_t code, intptr_t lParam)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    const uint32_t word = uint32_t(uint64_t(lParam));
    const int low = int(word & 0xFFFF);
    const int high = int16_t(uint16_t(word >> 16));
    const int index = code == 1 ? low + doc->GetDeviceIndexBase() : low;
    if (index < 0 || index >= CAnalyseDoc::kMaxDevices)
        return;
    CTreeData* node = doc->GetDeviceNode(index);
    CDevice* device = node ? node->Device() : nullptr;
    const std::string number = std::to_string(index + 1);
    switch (code) {
    case 1:
        // Once per device: the document opened it already when it read the file.
        if (node && !doc->IsDeviceOpened(index)) {
            doc->DeviceOpened(index);
            Invalidate();
        }
        return;
    case 6:
    case 23:
        doc->ChannelSettingsChanged(index, code == 23);
        return;
    case 12:
        if (node) {
            node->UpdateDeviceLabel();
            doc->SetModifiedFlag();
        }
        return;
    case 17:
        doc->ChannelsRebuilt(index);
        return;
    case 19:
        Invalidate();
        return;
    case 27:
        if (CTreeData* channel = FindChildByIndex(node, high))
            doc->OpenSettingsDialog(channel, 0);
        return;
    case -2:
        doc->ShowMessage(FormatArgs(AnalyseString(IDS_ANA_DEVICE_FILE_ERROR), {number}), kYellow);
        return;
    default:
        break;
    }
    // Settings sizes (3, 4) need nothing of a view that does not scroll; the
    // other codes from -6 to 16383 are not for this window.
    if ((code < 0 && code != -6) || code >= 16384) {
        std::string reason;
        if (device)
            device->GetLastErrorStr(high, reason);
        doc->ShowMessage(FormatArgs(AnalyseString(IDS_ANA_DEVICE_ERROR), {number, std::to_string(high), reason}),
                         kYellow);
    }
}

// ---- calculation and spectrum analysis ----------------------------------------------------------

void CAnalyseFrame::OnCalcNotice(uint32_t code, intptr_t lParam)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    // Only a change of what the nodes keep marks the window modified: the
    // notice that a dialog was shown, or a change it took back, does not.
    switch (code) {
    case 1:
    case 4:
        if (CTreeData* calc = doc->GetCalcNode(); calc && calc->UpdateCalcLabels())
            doc->SetModifiedFlag();
        break;
    case 2: doc->AddNode(int32_t(lParam)); break;
    case 5:
        if (doc->SyncCalcNodes())
            doc->SetModifiedFlag();
        Invalidate();
        break;
    case 6: {
        const uint32_t word = uint32_t(uint64_t(lParam));
        const int channel = int(word & 0xFFFF);
        const int status = int16_t(uint16_t(word >> 16));
        // A result is reported in yellow whatever it is, success included.
        std::string text;
        if (status <= 0 && status >= -6)
            text = FormatArgs(AnalyseString(IDS_ANA_CALC_OK + uint32_t(-status)),
                              {std::to_string(channel), std::to_string(status)});
        doc->ShowMessage(text, kYellow);
        break;
    }
    default: break;
    }
}

void CAnalyseFrame::OnAnalysisNotice(uint32_t code, intptr_t lParam)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    if (code == 2) {
        doc->AddNode(int32_t(lParam));
        return;
    }
    if (code != 1 && code != 3 && code != 4)
        return;
    if (code == 4)
        Invalidate();
    if (CTreeData* analysis = doc->GetAnalysisNode())
        analysis->UpdateAnalysisLabels();
    doc->SetModifiedFlag();
}

// ---- spectrum displays and plug-in sheets ---------------------------------------------------------

void CAnalyseFrame::OnSheetNotice(uint32_t msg, uint32_t code, intptr_t lParam)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    const bool fft = msg == WM_ANA_DISPLAY_NOTICE;
    const int32_t sheetKind = fft ? TreeKind::kFftSheet : TreeKind::kMapSheet;
    CTreeData*& remembered = fft ? m_pFftSheetNode : m_pMapSheetNode;
    auto relabel = [fft](CTreeData* node) {
        if (fft)
            node->UpdateFftSheetLabels();
        else
            node->UpdateMapSheetLabels();
    };
    CTreeData* current = doc->GetCurrentNode();
    CTreeData* sheet = nullptr;
    if (current && current->Kind() == sheetKind)
        sheet = current;
    else if (current && current->Kind() == sheetKind + 1)
        sheet = current->Parent();
    if (sheet) {
        if (sheet != remembered) {
            if (remembered && remembered->Kind() == sheetKind)
                relabel(remembered);
            remembered = sheet;
        }
    } else {
        if (remembered && remembered->Kind() == sheetKind)
            sheet = remembered;
        remembered = nullptr;
    }
    if (!sheet || code < 1 || code > 7)
        return;
    switch (code) {
    case 2: doc->AddNode(int32_t(lParam)); return;
    case 7: doc->DeleteCurrentNode(); return;
    case 5:
    case 6: return;
    default: break;
    }
    if (code == 4)
        Invalidate();
    // The names the tree shows: a sheet renamed in its settings is shown
    // under its new name in the pane's tree at once.
    auto labels = [](const CTreeData* node) {
        std::string all = node->Name();
        for (const CTreeData* c = node->FirstChild(); c; c = c->Next())
            all += '\n' + c->Name();
        return all;
    };
    const std::string before = labels(sheet);
    relabel(sheet);
    doc->SetModifiedFlag();
    if (labels(sheet) != before)
        doc->UpdateAllViews();
}

// ---- the settings pages' requests -----------------------------------------------------------------

int CAnalyseFrame::OnTreeRequest(uint32_t code, intptr_t lParam)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return 0;
    switch (code) {
    case 0:
        doc->AddNode(int32_t(lParam));
        break;
    case 1:
        doc->DeleteCurrentNode();
        break;
    case 2: {
        const auto* request = reinterpret_cast<const CAnalyseDoc::AdvancedRequest*>(lParam);
        if (!request || !request->node)
            return -1;
        doc->SetCurrentNode(request->node->Parent(), 0);
        doc->OpenAdvancedSettings(*request);
        break;
    }
    case 3: {
        // {node, argument}
        const auto* words = reinterpret_cast<const intptr_t*>(lParam);
        auto* node = words ? reinterpret_cast<CTreeData*>(words[0]) : nullptr;
        if (!node)
            return -1;
        doc->SetCurrentNode(node, 0);
        doc->AddNode(int32_t(words[1]));
        break;
    }
    case 4: {
        const auto* words = reinterpret_cast<const intptr_t*>(lParam);
        auto* node = words ? reinterpret_cast<CTreeData*>(words[0]) : nullptr;
        if (!node)
            return -1;
        doc->DeleteNodeAndSelectParent(node);
        break;
    }
    default: break;
    }
    return 0;
}
