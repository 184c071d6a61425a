/*
 * Turns a project tree into a flat run of records and payloads, and builds a tree from such a run.
 * Saving walks the nodes with a stack, refreshes each one and writes a copy of its record in which
 * links have become 0 or 1. Reading makes the root first and binds it to its document, then takes
 * each record's parent by number from CTreeArchiveReader, so a parent's node exists before its
 * children are made. The two file functions add opening, writing and error text around this.
 */
#include "app/shell/ProjectArchive.h"

#include "app/shell/ProjectLoader.h"

#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "framework/FileEx.h"
#include "platform/core/File.h"
#include "platform/core/Text.h"

CTreeRecord CProjectArchive::StoredRecord(const CTreeData& node)
{
    // The marks go into a copy, so the live node keeps its own record.
    CTreeRecord rec = node.Record();
    rec.SetLinks(node.Parent() != nullptr, node.FirstChild() != nullptr, node.Prev() != nullptr,
                 node.Next() != nullptr);
    rec.SetObjectMark(node.Object() != nullptr || node.Device() != nullptr);
    rec.SetPayloadLength(uint32_t(node.Payload().size()));
    rec.SetPayloadMark(!node.Payload().empty());
    if (TreeKind::IsDevice(node.Kind())) {
        rec.SetU32(CTreeRecord::kDeviceLink, node.Device() ? 1 : 0);
        rec.SetU32(CTreeRecord::kDeviceLink2, node.Device() ? 1 : 0);
        rec.SetU32(CTreeRecord::kDeviceDataLink, node.DeviceData() ? 1 : 0);
        rec.SetU32(CTreeRecord::kRuntimeBufferLink, 0);
    }
    // Runtime links that older files or other code may have left non-zero.
    auto mark = [&rec](size_t off) { rec.SetU32(off, rec.U32(off) != 0 ? 1 : 0); };
    if (node.Kind() == TreeKind::kFftSheet)
        mark(CTreeRecord::kSheetCache);
    if (node.Kind() == TreeKind::kAlarm) {
        mark(CTreeRecord::kAlarmDeviceLink);
        mark(CTreeRecord::kAlarmOutputLink);
    }
    return rec;
}

void CProjectArchive::SaveTree(CTreeData& start, std::string& out)
{
    // write(n) = n, write(n's next sibling), write(n's first child). The
    // pending first children wait on the stack while the sibling chain runs.
    std::vector<CTreeData*> stack{&start};
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        n->RefreshForSave(); // may add nodes (display channels) before the links are read
        const CTreeRecord rec = StoredRecord(*n);
        out.append(reinterpret_cast<const char*>(rec.data()), rec.size());
        out.append(reinterpret_cast<const char*>(n->Payload().data()), n->Payload().size());
        // The child is pushed before the sibling because the last one pushed is taken first. A
        // with child B and sibling C, whose child is D, is written as A, C, D, B.
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
        if (n->Next())
            stack.push_back(n->Next());
    }
}

bool CProjectArchive::SaveTreeToFile(CTreeData& root, const std::string& path, std::string* error)
{
    std::string bytes;
    // The whole tree is put together in memory before the file is touched. The nodes are refreshed
    // on the way, so a save can add nodes to the live tree.
    SaveTree(root, bytes);
    return platform::WriteFileAtomic(path, bytes, error);
}

CTreeData* CProjectArchive::ReadTree(CTreeArchiveSource& source, platform::MessageTarget* owner, CTreeHost* host,
                                     CTreeDocument* doc, int docType, TreeReadStatus* status)
{
    CTreeHost& h = host ? *host : CTreeHost::Default();
    CTreeArchiveReader reader(source);
    reader.SetReportRename(platform::Utf8ToCp932(h.Text(TreeText::Report)),
                           platform::Utf8ToCp932(h.Text(TreeText::Memo)));
    TreeFileRecord file;
    if (!reader.ReadRoot(file)) {
        if (status)
            *status = reader.Status();
        return nullptr;
    }
    TreeNodeInput rootInput;
    rootInput.payload = std::move(file.payload);
    rootInput.host = &h;
    auto* root = new CTreeData(nullptr, &file.rec, owner, std::move(rootInput));
    if (docType == 1)
        root->SetAnalyseDoc(doc);
    else
        root->SetMeasureDoc(doc);

    // Node made for each record number; null where a record made none, so
    // that its whole subtree is read and dropped.
    std::vector<CTreeData*> nodes{root};
    CTreeArchiveReader::Step step;
    while (reader.Next(file, step)) {
        // A dropped record gets no entry in nodes, so step.parent has to count only the records
        // that were kept.
        if (step.dropped)
            continue;
        CTreeData* parent = nodes[step.parent];
        CTreeData* node = nullptr;
        if (parent) {
            TreeNodeInput input;
            input.payload = std::move(file.payload);
            node = new CTreeData(parent, &file.rec, owner, std::move(input));
            KeepStoredDecimals(*node, file.rec);
        }
        nodes.push_back(node);
    }
    if (status)
        *status = reader.Status();
    return root;
}

CTreeData* CProjectArchive::ReadTreeFile(const std::string& path, platform::MessageTarget* owner, CTreeHost* host,
                                         CTreeDocument* doc, int docType, TreeReadStatus* status, std::string* error)
{
    CFileEx file;
    if (!file.Open(path.c_str(), CFileEx::modeRead)) {
        // Only error tells of a file that cannot be opened; status keeps what the caller put
        // there.
        if (error)
            *error = "cannot open " + path;
        return nullptr;
    }
    CTreeFileSource source(file);
    return ReadTree(source, owner, host, doc, docType, status);
}
