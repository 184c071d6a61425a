#pragma once
// CProjectLoader: rebuilds an acquisition document's project tree from a
// project file. It converts records of older program versions, adds the
// standard groups older files lack, drops records that stand where they do
// not belong (with their whole subtree), collects each device's stored
// channel settings and opens the devices as their nodes are made. What it
// keeps while reading belongs to one load and is cleared when the next starts.
// The analysis settings reader derives from it: it binds the root to an
// analysis document and treats device records its own way.

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/ProjectTree.h"
#include "app/shell/TreeArchiveReader.h"

class CTreeArchiveSource;
class CTreeData;
class CTreeObject;

// A data item read from a file keeps the decimal places it was saved with:
// the node factory gives every data item the program's default ones.
void KeepStoredDecimals(CTreeData& node, const CTreeRecord& stored);

class CProjectLoader {
public:
    // docType 0 binds the root to an acquisition document, 1 to an analysis document.
    explicit CProjectLoader(CProjectTree& project, int docType = 0) : m_project(project), m_docType(docType) {}
    virtual ~CProjectLoader() = default;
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
    // Builds records read from another file (whose root record is fileRoot)
    // under root of the project, as a file's records are built: the display
    // part a window takes from another project. The records are used up.
    void LoadDisplayPart(const CTreeRecord& fileRoot, std::vector<StagedTreeRecord>& records, CTreeData& root);
    TreeReadStatus Status() const { return m_status; }
    // The version of the program that wrote the file, as "%d.%d" reads (for
    // showing); VersionBefore compares major and minor as numbers.
    double FileVersion() const { return m_version; }
    bool VersionBefore(int32_t major, int32_t minor) const
    {
        return m_major < major || (m_major == major && m_minor < minor);
    }

protected:
    static constexpr int kNoSlot = CProjectTree::kMaxDevices;
    // What one record made: its node (null when none) and its device slot.
    struct Made {
        CTreeData* node = nullptr;
        int deviceSlot = -1;
    };
    virtual Made LoadRecord(TreeFileRecord& file, CTreeData* parent);
    CTreeData* MakeNode(CTreeData* parent, TreeFileRecord& file, CTreeObject* analysis = nullptr);
    CProjectTree& Project() { return m_project; }

private:
    void RepairMissingGroup(int32_t kind);
    CTreeData* MakeGroup(CTreeData* parent, int32_t kind, const std::string& utf8Name);
    Made LoadDevice(TreeFileRecord& file, CTreeData* parent);
    void KeepAmpSetting(const CTreeRecord& rec);
    CTreeData* LoadCalcChannel(TreeFileRecord& file, CTreeData* parent);
    void ApplyRecordingDefaults(CTreeRecord& rec);

    CProjectTree& m_project;
    int m_docType = 0;
    std::string m_defaultFolder;

    double m_version = 0;
    int32_t m_major = 0;
    int32_t m_minor = 0;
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
