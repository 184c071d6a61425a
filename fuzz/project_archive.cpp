// Fuzz target of the project archive: a project file is loaded as the
// acquisition document loads it (with objects that accept whatever they are
// given), objects are added to it, the tree is written back and read again as
// an analysis window reads its settings file, then everything is freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace {

class AcceptingObject : public CTreeObject {
public:
    void Destroy() override { delete this; }
    int GetChannelCount() override { return m_channels; }
    bool GetSettings(uint8_t* out, size_t size) override
    {
        std::memset(out, 'S', size);
        out[size - 1] = 0;
        return true;
    }
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override
    {
        if (ch < 1 || ch > m_channels)
            return false;
        std::memset(out, 0x82, size); // lead bytes everywhere: names must still be cut cleanly
        return true;
    }
    int AddStoredChannel(const uint8_t*, size_t) override
    {
        if (m_channels < 64)
            ++m_channels;
        return 1;
    }
    bool ConvertOldChannel(int, const uint8_t* old, size_t oldSize, uint8_t* out, size_t outSize) override
    {
        std::memset(out, 0, outSize);
        std::memcpy(out, old, oldSize < outSize ? oldSize : outSize);
        return true;
    }

private:
    ~AcceptingObject() override = default;
    int m_channels = 0;
};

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
    std::vector<CTreeData*> nodes;
    std::vector<CTreeData*> stack{project.Root()};
    while (!stack.empty() && nodes.size() < 64) {
        CTreeData* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        if (n->Next())
            stack.push_back(n->Next());
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
    }
    static const int32_t kinds[] = {TreeKind::kYtSheet, TreeKind::kXySheet, TreeKind::kDigitalSheet,
                                    TreeKind::kCameraSheet, TreeKind::kFftSheet, TreeKind::kMapSheet,
                                    TreeKind::kBarSheet, TreeKind::kComment, TreeKind::kLine};
    const uint8_t block[644] = {};
    for (size_t i = 0; i < nodes.size(); ++i)
        project.AddObject(nodes[i], block, kinds[i % (sizeof kinds / sizeof kinds[0])]);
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
