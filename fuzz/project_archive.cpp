// Fuzz target of the project archive: a project file is loaded as the
// acquisition document loads it (with objects that accept whatever they are
// given), objects are added to it, the tree is written back and read again as
// an analysis window reads its settings file, then everything is freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/ProjectArchive.h"
#include "app/shell/ProjectLoader.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "FuzzTree.h"

namespace {

class FuzzHost : public CTreeHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit&) override { return new AcceptingObject; }
    int AutoMakeSheetNum() override { return 2; }
    int ArrowSize() override { return 3; }
};

// Adds one object under each of the first nodes of the loaded tree, as the
// user and the settings pages would, with whatever groups the file left.
void AddObjects(CProjectTree& project)
{
    const std::vector<CTreeData*> nodes = FirstNodes(project.Root(), 64);
    const uint8_t block[644] = {};
    for (size_t i = 0; i < nodes.size(); ++i)
        project.AddObject(nodes[i], block, kFuzzObjectKinds[i % std::size(kFuzzObjectKinds)]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHost host;
    CTreeMemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string bytes;
    {
        CProjectTree project(host, nullptr, nullptr);
        CProjectLoader loader(project);
        CTreeData* root = loader.Load(source);
        if (!root)
            return 0;
        AddObjects(project);
        CProjectArchive::SaveTree(*root, bytes);
    }
    CTreeMemorySource again(bytes);
    CTreeData* copy = CProjectArchive::ReadTree(again, nullptr, &host, nullptr, 1, nullptr);
    delete copy;
    return 0;
}
