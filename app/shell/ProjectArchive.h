#pragma once
// CProjectArchive: the project file (.smp) and the analysis settings file
// (.sdf): the tree's node records and payloads one after the other, in the
// order a node, its following siblings (each with its subtree), then its own
// children. No header, no checksum; link fields are stored as 0/1 marks.
// Files are replaced through a temporary file and a rename, so a failed save
// leaves the old file whole.

#include <string>

#include "app/shell/TreeArchiveReader.h"

class CTreeArchiveSource;
class CTreeData;
class CTreeDocument;
class CTreeHost;
namespace platform { class MessageTarget; }

class CProjectArchive {
public:
    // The record of a node as the file stores it: links and object as marks.
    static CTreeRecord StoredRecord(const CTreeData& node);
    // Refreshes each node from its live object, then appends the node, its
    // following siblings and all their subtrees to out.
    static void SaveTree(CTreeData& start, std::string& out);
    static bool SaveTreeToFile(CTreeData& root, const std::string& path, std::string* error = nullptr);

    // Builds a whole tree as stored (the analysis settings reader). The root is
    // bound to doc as an acquisition (docType 0) or analysis (1) document
    // before its children are made. Null when the file has no root; a cut or
    // refused record ends reading and keeps what was built (status says why).
    static CTreeData* ReadTree(CTreeArchiveSource& source, platform::MessageTarget* owner, CTreeHost* host,
                               CTreeDocument* doc, int docType, TreeReadStatus* status = nullptr);
    static CTreeData* ReadTreeFile(const std::string& path, platform::MessageTarget* owner, CTreeHost* host,
                                   CTreeDocument* doc, int docType, TreeReadStatus* status = nullptr,
                                   std::string* error = nullptr);
};
