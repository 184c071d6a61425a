#pragma once
// CProjectLoader: rebuilds an acquisition document's project tree from a
// project file. It converts records of older program versions, adds the
// standard groups older files lack, drops records that stand where they do
// not belong (with their whole subtree), collects each device's stored
// channel settings and opens the devices as their nodes are made. What it
// keeps while reading belongs to one load and is cleared when the next starts.

#include <cstdint>
#include <string>

#include "app/shell/ProjectTree.h"
#include "app/shell/TreeArchiveReader.h"

class CTreeArchiveSource;
class CTreeData;
class CTreeObject;

class CProjectLoader {
public:
    explicit CProjectLoader(CProjectTree& project) : m_project(project) {}
    CProjectLoader(const CProjectLoader&) = delete;
    CProjectLoader& operator=(const CProjectLoader&) = delete;

    // Defaults of a device root whose recording settings are out of range.
    void SetDefaultRecordingFolder(std::string utf8) { m_defaultFolder = std::move(utf8); }

    // Resets the project, reads the file and returns its root (owned by the
    // project), bound to the document as an acquisition document; null when
    // the file has no root record. A cut or refused record ends reading and
    // keeps what was built (Status()).
    CTreeData* Load(CTreeArchiveSource& source);
    CTreeData* LoadFile(const std::string& path, std::string* error = nullptr);
    TreeReadStatus Status() const { return m_status; }
    double FileVersion() const { return m_version; }

private:
    static constexpr int kNoSlot = CProjectTree::kMaxDevices;
    // What one record made: its node (null when none) and its device slot.
    struct Made {
        CTreeData* node = nullptr;
        int deviceSlot = -1;
    };
    Made LoadRecord(TreeFileRecord& file, CTreeData* parent);
    void RepairMissingGroup(int32_t kind);
    CTreeData* MakeGroup(CTreeData* parent, int32_t kind, const std::string& utf8Name);
    Made LoadDevice(TreeFileRecord& file, CTreeData* parent);
    void KeepAmpSetting(const CTreeRecord& rec);
    CTreeData* LoadCalcChannel(TreeFileRecord& file, CTreeData* parent);
    void ApplyRecordingDefaults(CTreeRecord& rec);
    CTreeData* MakeNode(CTreeData* parent, TreeFileRecord& file, CTreeObject* analysis = nullptr);

    CProjectTree& m_project;
    std::string m_defaultFolder;

    double m_version = 0;
    TreeReadStatus m_status = TreeReadStatus::Ok;
    int32_t m_lastKind = 0;
    CTreeData* m_lastParent = nullptr;
    int m_loadDevice = 0;
    struct AlarmLabels {
        CTreeData* group = nullptr;
        CTreeData* last = nullptr; // last child labelled
        int position = 0;
    } m_alarmLabels;
};
