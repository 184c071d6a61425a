// Fuzz target of the analysis settings file (.sdf): the bytes are the
// settings file beside a recording of three devices (a TW8400 and a TW2200
// device of their plug-ins and a generic device, see FuzzRecording.h), and
// the recording is opened as an analysis window opens it: its devices made
// by the program, the settings tree read with the program's own objects
// (calculation groups, spectrum analyses and displays, map sheets,
// pictures), the devices' setup blocks the file keeps handed to them. The
// display caches build their tables over the range the file left, objects
// are added as the user would, the settings are saved beside the recording
// as the window saves them, and a second window reads them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeProgramHost.h"
#include "FuzzTree.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzRecording.h"
#include "platform/core/File.h"

namespace {

struct Run {
    fuzzing::Scratch scratch{"sdf-fuzz-", "unused", fuzzing::MemoryFolder()}; // saves wait for the disk
    std::string recording;
    std::string settings;
    Run()
    {
        fuzzing::LoadDevicePlugins();
        recording = fuzzing::MakeRecording(scratch.dir);
        settings = CAnalyseDoc::SettingsPathOf(recording);
    }
};

const Run& TheRun()
{
    static const Run run;
    return run;
}

// Adds objects under each of the first nodes, as the user would.
void AddObjects(CAnalyseDoc& doc)
{
    const std::vector<CTreeData*> nodes = FirstNodes(doc.GetRootNode(), 48);
    for (size_t i = 0; i < nodes.size(); ++i) {
        doc.SetCurrentNode(nodes[i], 1);
        for (int32_t kind : KindsToAdd(*nodes[i], i))
            doc.AddNode(kind);
    }
}

void ReadCaches(CAnalyseDoc& doc)
{
    for (int d = 0; d < doc.GetDeviceCount(); ++d) {
        DispDevData* cache = doc.GetDispData(d);
        if (!cache)
            continue;
        std::vector<DISP_BLOCK> table;
        cache->CopyBlockTable(DispDevData::kSheet, 0, 1, table);
        cache->CopyBlockTable(DispDevData::kThumbnail, 1, 1, table);
        const AnalyseDisplayRange r = doc.GetDisplayRange();
        DISP_SAMPLE s;
        cache->GetMaxMin(s, r.first, r.last, 1);
        cache->GetValues(r.last, int(std::min<int64_t>(r.count, DispDevData::kMaxValues)), 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Run& run = TheRun();
    if (!fuzzing::WriteInput(run.settings, data, size))
        return 0;
    CTreeProgramHost host;
    {
        CAnalyseDoc doc(host);
        if (!doc.OnOpenDocument(run.recording))
            fuzzing::Broken("the recording does not open");
        if (!doc.GetRootNode() || !doc.GetDeviceRootNode() || !doc.GetWindowNode())
            fuzzing::Broken("a window without a tree to show its data in");
        ReadCaches(doc);
        AddObjects(doc);
        if (!doc.SaveForNextStart())
            fuzzing::Broken("the settings are not saved");
    }
    // A second window reads the settings saved (its devices come from the
    // same recording as the first one's did).
    std::string saved;
    if (!platform::ReadWholeFile(run.settings, saved))
        fuzzing::Broken("the settings saved cannot be read");
    CAnalyseDoc again(host);
    CTreeMemorySource source(saved);
    again.LoadSettingsFrom(source);
    if (!again.GetRootNode() || !again.GetDeviceRootNode() || !again.GetWindowNode())
        fuzzing::Broken("the settings saved give no tree to show the data in");
    return 0;
}
