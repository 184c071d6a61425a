#pragma once
// CDisplaySettingsImport: the display part of a project (.smp) or analysis
// settings (.sdf) file, the nodes that follow its device root: calculation
// and analysis groups, the display windows with their sheets, pictures and
// report, and the alarms. The whole file is read and checked first; only a
// file that reads to its end and has a device root followed by a display
// part is taken, so a window that imports never loses its own settings to a
// damaged file. Devices never come in with it: a device record inside the
// display part is left out with its subtree.

#include "app/shell/TreeArchiveReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CProjectLoader;
class CTreeArchiveSource;
class CTreeData;
class CTreeHost;

class CDisplaySettingsImport {
public:
    enum class Result {
        Ok,
        CannotOpen,    // the file is not there or cannot be read
        Damaged,       // cut short, no root, a payload beyond bounds
        NoDisplayPart, // no device root, or nothing after it
    };

    // Whether path names a project (.smp) or analysis settings (.sdf) file,
    // in any case of its letters.
    static bool IsDisplaySettingsFile(const std::string& path);

    // A report named from (CP932) is named to, as when a project is opened.
    void SetReportRename(std::string fromCp932, std::string toCp932)
    {
        m_renameFrom = std::move(fromCp932);
        m_renameTo = std::move(toCp932);
    }
    // Reads and checks the whole file.
    Result Read(const std::string& path);
    // Read as a window takes a file's display settings: what keeps a file of
    // another type, or one that gives no display part, out is said (the
    // message line's text) and logged; true when the part can be built. A
    // report named "Report" comes in named "Memo", as when a project is opened.
    bool ReadForImport(const std::string& path, CTreeHost& host,
                       const std::function<void(const std::string&)>& say);
    Result Read(CTreeArchiveSource& source);

    // The records of the display part in file order; parent is the index of
    // an earlier record of the part, or -1 for the root.
    const std::vector<StagedTreeRecord>& Records() const { return m_records; }
    // The file's root record (its version tells how older records read).
    const CTreeRecord& Root() const { return m_root; }

    // Builds the display part under root with loader, as the loader builds a
    // file's nodes; the records are used up.
    void BuildInto(CProjectLoader& loader, CTreeData& root);

private:
    std::vector<StagedTreeRecord> m_records;
    CTreeRecord m_root;
    std::string m_renameFrom;
    std::string m_renameTo;
};
