#include "app/analysis/AnalyseSettingsLoader.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/shell/TreeData.h"

CAnalyseSettingsLoader::CAnalyseSettingsLoader(CProjectTree& tree, CAnalyseDoc& doc) : CProjectLoader(tree, 1), m_doc(doc)
{
}

CProjectLoader::Made CAnalyseSettingsLoader::LoadRecord(TreeFileRecord& file, CTreeData* parent)
{
    const int32_t kind = file.rec.Kind();
    if (kind >= TreeKind::kDeviceA && kind <= TreeKind::kDeviceB) {
        // No node: the device's own records below it are read and dropped.
        if (TreeKind::IsDevice(kind) && !file.payload.empty()) {
            const int32_t index = file.rec.I32(CTreeRecord::kDeviceNumber);
            if (index >= 0 && index < CAnalyseDoc::kMaxDevices)
                m_doc.m_DeviceSetup[size_t(index)] = std::move(file.payload);
        }
        return {};
    }
    if (parent && parent->Record().Depth() >= kMaxDepth)
        return {};
    if (kind == TreeKind::kAlarm) {
        // Links of the program that wrote the file; the alarm finds its devices anew.
        file.rec.SetI32(CTreeRecord::kAlarmDeviceLink, 0);
        file.rec.SetI32(CTreeRecord::kAlarmOutputLink, 0);
    }
    return CProjectLoader::LoadRecord(file, parent);
}
