/*
 * Reads a project or settings file through CTreeArchiveReader and stages only the records that
 * follow its device root. Read fills m_root and m_records, and BuildInto later hands both to the
 * loader, so BuildInto belongs after a Read that returned Ok. Nothing is built while reading,
 * which leaves the target tree untouched when the file proves unusable. ReadForImport wraps this
 * with the file type check, the report renaming and the messages.
 */
#include "app/shell/DisplaySettingsImport.h"

#include "app/shell/ProjectLoader.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeHost.h"
#include "framework/FileEx.h"
#include "framework/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cctype>

namespace {

// Records that would make or belong to a device: never taken from another file.
bool IsDeviceKind(int32_t k) { return k >= 0x10000 && k < 0x20000; }

} // namespace

bool CDisplaySettingsImport::IsDisplaySettingsFile(const std::string& path)
{
    const std::string name = platform::FileName(path);
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "smp" || ext == "sdf";
}

CDisplaySettingsImport::Result CDisplaySettingsImport::Read(const std::string& path)
{
    CFileEx file;
    if (!file.Open(path.c_str(), CFileEx::modeRead))
        return Result::CannotOpen;
    CTreeFileSource source(file);
    return Read(source);
}

CDisplaySettingsImport::Result CDisplaySettingsImport::Read(CTreeArchiveSource& source)
{
    m_records.clear();
    CTreeArchiveReader reader(source);
    reader.SetReportRename(m_renameFrom, m_renameTo);
    TreeFileRecord file;
    if (!reader.ReadRoot(file))
        return Result::Damaged;
    m_root = file.rec;

    // What each record of the file became: its index in the display part,
    // -1 for the root, -2 for a record left out (with everything below it).
    constexpr int kRoot = -1;
    constexpr int kLeftOut = -2;
    // Holds one entry per record not dropped, so step.parent can index it. A root followed by a
    // device root, a device below that, a window under the root and a sheet in the window gives
    // -1, -2, -2, 0, 1.
    std::vector<int> part{kRoot};
    bool deviceRootSeen = false;
    CTreeArchiveReader::Step step;
    while (reader.Next(file, step)) {
        if (step.dropped)
            continue;
        const int parent = part[step.parent];
        int index = kLeftOut;
        const int32_t kind = file.rec.Kind();
        // The first device root under the root is itself left out, which also leaves out its
        // subtree; it only opens the way for the siblings after it.
        if (parent == kRoot && kind == TreeKind::kDeviceRoot && !deviceRootSeen) {
            deviceRootSeen = true;
        } else if (parent != kLeftOut && !IsDeviceKind(kind) && (parent != kRoot || deviceRootSeen)) {
            // The root's children after the device root and all below them.
            index = int(m_records.size());
            // The record is moved away here, so its kind was copied beforehand and the index was
            // taken before the list grew.
            m_records.push_back(StagedTreeRecord{std::move(file), parent});
        }
        // Left-out records get an entry too; without it the parent indexes of later records would
        // point at the wrong ones.
        part.push_back(index);
    }
    // Next also stops on an error, so only the End status proves that the file was read whole.
    // Otherwise the records staged so far are thrown away.
    if (reader.Status() != TreeReadStatus::End) {
        m_records.clear();
        return Result::Damaged;
    }
    if (!deviceRootSeen || m_records.empty()) {
        m_records.clear();
        return Result::NoDisplayPart;
    }
    return Result::Ok;
}

bool CDisplaySettingsImport::ReadForImport(const std::string& path, CTreeHost& host,
                                           const std::function<void(const std::string&)>& say)
{
    if (!IsDisplaySettingsFile(path)) {
        say(ShellString(IDS_FILE_TYPE_ERROR));
        return false;
    }
    // Must precede Read, which passes the two names to the reader. They are converted because the
    // reader compares names in CP932.
    SetReportRename(platform::Utf8ToCp932(host.Text(TreeText::Report)),
                    platform::Utf8ToCp932(host.Text(TreeText::Memo)));
    switch (Read(path)) {
    case Result::Ok:
        return true;
    case Result::NoDisplayPart:
        PutLog("Display settings of %s not taken: the file has none\n", path.c_str());
        say(ShellString(IDS_IMPORT_NO_DISPLAY));
        return false;
    // Covers both CannotOpen and Damaged, which share one message.
    default:
        PutLog("Display settings of %s not taken: the file cannot be read whole\n", path.c_str());
        say(ShellString(IDS_IMPORT_READ_ERROR));
        return false;
    }
}

void CDisplaySettingsImport::BuildInto(CProjectLoader& loader, CTreeData& root)
{
    loader.LoadDisplayPart(m_root, m_records, root);
    // A second call without a new Read would find no records to build.
    m_records.clear();
}
