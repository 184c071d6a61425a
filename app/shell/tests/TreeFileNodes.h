#pragma once
// Settings and project files as tests write them, node by node: a node's
// record and payload, then its following siblings (each with its subtree),
// then its children, as the writer orders them.

#include <string>
#include <vector>

#include "TreeTestFakes.h"

// A node of a project or settings file.
struct FileNode {
    CTreeRecord rec;
    std::vector<uint8_t> payload;
    std::vector<FileNode> children;

    FileNode(int32_t kind, const std::string& name = {}, std::vector<FileNode> kids = {})
        : rec(MakeTreeRecord(kind, name)), children(std::move(kids))
    {
    }
    FileNode& I32(size_t off, int32_t v)
    {
        rec.SetI32(off, v);
        return *this;
    }
};

// Writes a node, its following siblings (each with its subtree), then its
// children: the pending child lists wait on a stack.
inline void WriteChain(const std::vector<FileNode>& top, bool hasParent, std::string& out)
{
    struct Step {
        const std::vector<FileNode>* sibs;
        size_t i;
        bool hasParent;
    };
    std::vector<Step> stack{{&top, 0, hasParent}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const FileNode& n = (*step.sibs)[step.i];
        CTreeRecord r = n.rec;
        r.SetLinks(step.hasParent, !n.children.empty(), step.i > 0, step.i + 1 < step.sibs->size());
        r.SetPayloadLength(uint32_t(n.payload.size()));
        out.append(reinterpret_cast<const char*>(r.data()), r.size());
        out.append(n.payload.begin(), n.payload.end());
        if (!n.children.empty())
            stack.push_back({&n.children, 0, true});
        if (step.i + 1 < step.sibs->size())
            stack.push_back({step.sibs, step.i + 1, step.hasParent});
    }
}

// A whole file: a root written by program major.minor, with its children.
inline std::string ProjectFile(int major, int minor, std::vector<FileNode> children, const std::string& name = "Plant")
{
    std::vector<FileNode> top{FileNode(0, name, std::move(children))};
    top[0].I32(CTreeRecord::kVersion, major).I32(CTreeRecord::kVersion + 4, minor);
    std::string out;
    WriteChain(top, false, out);
    return out;
}

inline std::vector<int32_t> ChildKinds(const CTreeData* n)
{
    std::vector<int32_t> kinds;
    for (CTreeData* c = n ? n->FirstChild() : nullptr; c; c = c->Next())
        kinds.push_back(c->Kind());
    return kinds;
}
