// Fuzz target of the analysis settings file (.sdf): the bytes are read as an
// analysis window reads its settings, a device of the recording is added as
// the measurement file would add it (taking a setup block the file may hold),
// the display range the file left is kept inside the data, the display cache
// builds its tables over it, objects are added, and the tree is written back
// and read again by a second window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/ProjectArchive.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "FuzzTree.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace {

class FuzzHost : public CTreeHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit&) override { return new AcceptingObject; }
    int AutoMakeSheetNum() override { return 2; }
};

// Two analog channels of doubles generated from the position.
class SmallDevice : public FakeMemoryDevice {
public:
    SmallDevice() : FakeMemoryDevice(2, 5000, [](int ch, int64_t i) { return double(i % 97) * ch; }) { SetAnalyzeMode(1); }
    int GetDataType(int ch) override { return ch >= 1 && ch <= m_channels ? 0 : -1; }
};

// Adds one object under each of the first nodes, as the user would.
void AddObjects(CAnalyseDoc& doc)
{
    const std::vector<CTreeData*> nodes = FirstNodes(doc.GetRootNode(), 48);
    for (size_t i = 0; i < nodes.size(); ++i) {
        doc.SetCurrentNode(nodes[i], 1);
        doc.AddNode(kFuzzObjectKinds[i % std::size(kFuzzObjectKinds)]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHost host;
    std::string bytes;
    {
        CAnalyseDoc doc(host);
        CTreeMemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
        doc.LoadSettingsFrom(source);
        if (!doc.GetRootNode() || !doc.GetDeviceRootNode() || !doc.GetWindowNode())
            __builtin_trap(); // a window always has a tree to show its data in
        if (doc.AddReaderDevice(new SmallDevice, 1234) != 0)
            __builtin_trap();
        doc.DeviceOpened(0);
        if (DispDevData* cache = doc.GetDispData(0)) {
            std::vector<DISP_BLOCK> table;
            cache->CopyBlockTable(DispDevData::kSheet, 0, 1, table);
            cache->CopyBlockTable(DispDevData::kThumbnail, 1, 1, table);
            const AnalyseDisplayRange r = doc.GetDisplayRange();
            DISP_SAMPLE s;
            cache->GetMaxMin(s, r.first, r.last, 1);
            cache->GetValues(r.last, int(std::min<int64_t>(r.count, DispDevData::kMaxValues)), 0);
        }
        AddObjects(doc);
        CProjectArchive::SaveTree(*doc.GetRootNode(), bytes);
    }
    CAnalyseDoc again(host);
    CTreeMemorySource copy(bytes);
    again.LoadSettingsFrom(copy);
    return 0;
}
