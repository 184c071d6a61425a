// CAnalyseDoc: the display settings of another analysis settings file or
// project taken into the window from its project page. The file is read and
// checked whole before the window's own display part goes: a file that
// cannot give one leaves the window as it was. The recording's devices stay;
// the new calculation and spectrum objects read them in file order, and the
// window keeps its own display range, data cursor and display count.

#include "app/analysis/AnalyseDoc.h"

#include <array>
#include <cstring>

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/AnalyseSettingsLoader.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/ChannelLabels.h"
#include "app/shell/DisplaySettingsImport.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"

namespace {

constexpr uint32_t kYellow = 0x0000FFFF;
// The window root's display settings: range, cursor, data length, start time,
// display count and label option.
constexpr size_t kWindowBlock = 96;

} // namespace

bool CAnalyseDoc::ImportDisplaySettings(const std::string& path)
{
    CDisplaySettingsImport import;
    if (!import.ReadForImport(path, m_host, [this](const std::string& text) { ShowMessage(text, kYellow); }))
        return false;
    CTreeData* root = m_tree.Root();
    CTreeData* calc = root ? root->FindNthChildOfKind(TreeKind::kCalcGroup, 0) : nullptr;
    if (!calc)
        return false;

    std::array<uint8_t, kWindowBlock> block{};
    const bool keepBlock = m_tree.windowRoot != nullptr;
    if (keepBlock)
        std::memcpy(block.data(), m_tree.windowRoot->Record().data() + kDisplayStart, kWindowBlock);

    // The window's own display part goes: the calculation group and every
    // node after it. Whatever points into it lets go first; the calculation
    // cache's reader evaluates the calculation object that goes.
    std::vector<CTreeData*> old;
    for (CTreeData* n = calc; n; n = n->Next())
        old.push_back(n);
    for (CTreeData* n : old) {
        ForgetDeleted(*n);
        SysData().ForgetIntervalStatTargetWithin(*n);
        if (IsNodeWithin(m_pCurrentNode, *n))
            m_pCurrentNode = nullptr;
        if (IsNodeWithin(m_pPendingDelete, *n))
            m_pPendingDelete = nullptr;
    }
    m_pCalcDispData.reset();
    {
        DisplayLock lock(*this);
        m_tree.calcRoot = m_tree.analysisRoot = m_tree.windowRoot = m_tree.alarmRoot = nullptr;
        for (CTreeData* n : old) {
            n->Detach();
            delete n;
        }
        CAnalyseSettingsLoader loader(m_tree, *this);
        import.BuildInto(loader, *root);
        if (!m_tree.windowRoot)
            m_tree.windowRoot = NewWindowRoot(*root);
        if (keepBlock)
            std::memcpy(m_tree.windowRoot->Record().data() + kDisplayStart, block.data(), kWindowBlock);
        // The auto-run keeps its step in the window's node: the old one is gone.
        m_autoRun.Init(*this, m_tree.windowRoot);
    }
    if (!m_tree.windowRoot->FirstChild()) {
        m_pCurrentNode = m_tree.windowRoot;
        AddNode(0);
    }

    // The new objects read the recording's devices, in file order.
    const uint32_t rate = uint32_t(uint64_t(m_nSamplingUs) & 0xFFFFFFFFu);
    for (CTreeData* group : {m_tree.calcRoot, m_tree.analysisRoot}) {
        CTreeObject* object = group ? group->Object() : nullptr;
        if (!object)
            continue;
        object->SetSamplingRate(rate);
        for (int i = 0; i < m_devicesHandedOn; ++i)
            if (CDevice* d = GetDevice(i))
                object->AddDevice(d);
    }
    if (GetCalc())
        m_pCalcDispData = std::make_unique<DispDevData>(*this, -1);
    for (int i = 0; i < GetDeviceCount(); ++i)
        if (DispDevData* cache = GetDispData(i))
            cache->SetSheetStale(2);
    RefreshWindowChannelLabels(m_tree.windowRoot);

    m_pActiveDisplayNode = nullptr;
    m_pCurrentNode = root;
    SetModifiedFlag();
    UpdateAllViews();
    if (CAnalyseDispView* view = View())
        view->PeriodicRefresh(1);
    return true;
}
