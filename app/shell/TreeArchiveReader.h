#pragma once
// CTreeArchiveReader: reads the node records of a project (.smp) or analysis
// settings (.sdf) file in the order the writer emits them and says under which
// earlier record each one belongs. The file stores after each node its
// following siblings (each with its subtree) and only then its own children;
// the 0/1 marks of the first-child and next-sibling links say what follows.
// The walk keeps its pending steps on a heap stack, so a chain of any length
// or depth reads in bounded call-stack space.

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/TreeRecord.h"

class CTreeArchiveSource;

struct TreeFileRecord {
    CTreeRecord rec;
    std::vector<uint8_t> payload;
};

// A record read ahead of building it: parent is the index of an earlier
// record of the same list, or -1 for the node the list is built under.
struct StagedTreeRecord {
    TreeFileRecord file;
    int parent = -1;
};

enum class TreeReadStatus {
    Ok,              // nothing went wrong (yet)
    End,             // the walk ended at a record boundary
    Truncated,       // a record or payload was cut short
    PayloadTooLarge, // a payload length beyond kMaxPayload
    NoRoot,          // the first record is missing, short, or not a root
};

class CTreeArchiveReader {
public:
    // Device setup blocks are a few kilobytes; anything far beyond is damage.
    static constexpr uint32_t kMaxPayload = 16u * 1024 * 1024;

    explicit CTreeArchiveReader(CTreeArchiveSource& source) : m_source(source) {}

    // Reads one record and its payload: 1 on success, 0 on a short read or a
    // refused payload length (Status() says which). The payload length is
    // checked against the bytes left before anything is allocated.
    int ReadTreeRecord(TreeFileRecord& out);
    // The first record; false when it is short or its parent mark is set.
    bool ReadRoot(TreeFileRecord& out);

    struct Step {
        size_t index = 0;        // this record's number (root 0); 0 for a dropped record
        size_t parent = 0;       // number of the record it belongs under
        bool firstOfChildren = false; // read as the first child of parent
        bool dropped = false;    // parent mark 0 inside the file: not part of the tree
    };
    // The next record of the walk; false when the walk has ended (Status()).
    bool Next(TreeFileRecord& out, Step& step);
    TreeReadStatus Status() const { return m_status; }

    // A report node whose name is `from` is renamed `to` (CP932 texts).
    void SetReportRename(std::string fromCp932, std::string toCp932);

private:
    struct Task {
        size_t parent;
        bool children;
    };
    CTreeArchiveSource& m_source;
    std::vector<Task> m_tasks;
    size_t m_count = 0;
    bool m_rootHasChildren = false;
    TreeReadStatus m_status = TreeReadStatus::Ok;
    std::string m_renameFrom;
    std::string m_renameTo;
};
