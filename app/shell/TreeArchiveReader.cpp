#include "app/shell/TreeArchiveReader.h"

#include "app/shell/TreeArchiveSource.h"

void CTreeArchiveReader::SetReportRename(std::string fromCp932, std::string toCp932)
{
    m_renameFrom = std::move(fromCp932);
    m_renameTo = std::move(toCp932);
}

int CTreeArchiveReader::ReadTreeRecord(TreeFileRecord& out)
{
    out.rec.Clear();
    // A payload of a record that made no node goes now, not with the next one.
    std::vector<uint8_t>().swap(out.payload);
    const int64_t got = m_source.Read(out.rec.data(), int64_t(CTreeRecord::kSize));
    if (got != int64_t(CTreeRecord::kSize)) {
        m_status = got == 0 ? TreeReadStatus::End : TreeReadStatus::Truncated;
        return 0;
    }
    const uint32_t length = out.rec.PayloadLength();
    if (length != 0) {
        if (length > kMaxPayload) {
            m_status = TreeReadStatus::PayloadTooLarge;
            return 0;
        }
        if (int64_t(length) > m_source.Remaining()) {
            m_status = TreeReadStatus::Truncated;
            return 0;
        }
        out.payload.resize(length);
        if (m_source.Read(out.payload.data(), length) != int64_t(length)) {
            std::vector<uint8_t>().swap(out.payload);
            m_status = TreeReadStatus::Truncated;
            return 0;
        }
    }
    out.rec.SetPayloadMark(false);
    if (out.rec.Kind() == TreeKind::kReport && !m_renameFrom.empty() && out.rec.RawName() == m_renameFrom)
        out.rec.SetRawName(m_renameTo);
    return 1;
}

bool CTreeArchiveReader::ReadRoot(TreeFileRecord& out)
{
    m_tasks.clear();
    m_count = 0;
    if (!ReadTreeRecord(out) || out.rec.ParentLink() != 0) {
        m_status = TreeReadStatus::NoRoot;
        return false;
    }
    m_rootHasChildren = out.rec.FirstChildLink() != 0;
    // The root's children are read whatever its own first-child mark says.
    m_tasks.push_back({0, true});
    return true;
}

bool CTreeArchiveReader::Next(TreeFileRecord& out, Step& step)
{
    if (m_tasks.empty()) {
        if (m_status == TreeReadStatus::Ok)
            m_status = TreeReadStatus::End;
        return false;
    }
    const Task task = m_tasks.back();
    m_tasks.pop_back();
    if (!ReadTreeRecord(out)) {
        // Records announced by a mark but missing are a cut file; only the
        // root's own (unannounced) children may simply not be there.
        const bool announced = !(task.parent == 0 && task.children && !m_rootHasChildren);
        if (m_status == TreeReadStatus::End && announced)
            m_status = TreeReadStatus::Truncated;
        // Every later read would fail as well: the walk ends here and what
        // was read before stays.
        m_tasks.clear();
        return false;
    }
    step = {};
    step.parent = task.parent;
    step.firstOfChildren = task.children;
    if (out.rec.ParentLink() == 0) {
        // A second root inside the file ends only the step that met it.
        step.dropped = true;
        return true;
    }
    step.index = ++m_count;
    // Siblings first: the step pushed last runs first.
    if (out.rec.FirstChildLink() != 0)
        m_tasks.push_back({step.index, true});
    if (out.rec.NextLink() != 0)
        m_tasks.push_back({task.parent, false});
    return true;
}
