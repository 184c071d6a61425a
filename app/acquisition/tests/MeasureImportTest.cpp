// The project page of an acquisition window: the project's name, and the
// display settings taken from another project or analysis settings file,
// whole or not at all.

#include "AcquisitionFixture.h"

#include "app/shell/DlgProject.h"

#include <fstream>
#include <iterator>

namespace {

// Proves what an import of display settings changes by comparing saved trees byte for byte. The
// fixture saves the window's tree to a scratch file and reads it back. A sheet is named "Imported"
// while the source bytes are taken and "Local" afterwards, so its name tells whose display part
// the window holds. Those bytes, whole or cut, are written under various file names and handed to
// the import. The last tests work the project page through its control events instead of calling
// the document.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the byte count exact, and the temporary stream closes at the end of the
    // statement, so the file is complete before it is imported.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct MeasureImport : AcquisitionTest {
    // Searches anew on each call, because an import replaces the nodes and would leave a kept
    // pointer dangling. Gives null when the active window has no sheet group or no Y-T sheet.
    CTreeData* Yt()
    {
        CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        return sheets ? sheets->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
    }
    // The window's tree as its project file would store it.
    std::string Saved()
    {
        // Each call overwrites the same file; callers keep the returned bytes, not the path.
        const std::string path = folder.Path("saved.smp");
        EXPECT_TRUE(doc->SaveTreeFile(path));
        return ReadBytes(path);
    }
};

TEST_F(MeasureImport, AFileThatGivesNoDisplayPartLeavesTheWindowByteForByte)
{
    NewProject();
    Tick();
    // A good file to damage: this project with its sheet renamed.
    Yt()->SetName("Imported");
    const std::string good = Saved();
    Yt()->SetName("Local");
    const std::string before = Saved();
    ASSERT_EQ(Saved(), before) << "saving twice gives the same bytes";
    // Only the root and the device root with its device.
    const std::string devicesOnly = good.substr(0, 2 * 2048);

    // The first two files end too early, the third stops after 4,096 bytes and the fourth is
    // empty. plain.csv holds the complete good bytes, so its refusal rests on the file name alone.
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut.smp", good.substr(0, good.size() - 700), "File Read Error"},
        {"cut.sdf", good.substr(0, good.size() / 2), "File Read Error"},
        {"devices.smp", devicesOnly, "File Read Error"},
        {"empty.sdf", std::string(), "File Read Error"},
        {"plain.csv", good, "File Type Error"},
    };
    // The address is kept as well as the bytes: a refused import must leave the very same node,
    // not an equal copy.
    CTreeData* window = doc->WindowRoot();
    for (const Case& c : cases) {
        const std::string path = folder.Path(c.file);
        WriteBytes(path, c.bytes);
        // Clears the message line, since four cases in a row expect the same text and an old one
        // would satisfy the check.
        SysData().SetLastErrorText("", kMessageNoticeBack);
        EXPECT_FALSE(doc->ImportDisplaySettings(path)) << c.file;
        EXPECT_EQ(Message(), c.message) << c.file;
        EXPECT_EQ(doc->WindowRoot(), window) << c.file;
        EXPECT_EQ(Saved(), before) << c.file;
    }
    EXPECT_FALSE(doc->ImportDisplaySettings(folder.Path("missing.smp")));
    EXPECT_EQ(Saved(), before);
}

TEST_F(MeasureImport, AGoodProjectOrSettingsFileGivesItsDisplayPartAndTheDevicesStay)
{
    NewProject();
    Tick();
    CTreeData* device = doc->DeviceNode(0);
    Yt()->SetName("Imported");
    const std::string good = Saved();
    // Both names carry the same bytes; the capital SDF shows that the extension is matched without
    // regard to case.
    for (const char* file : {"other.smp", "other.SDF"}) {
        // Needed on each pass, because the previous import left the sheet named "Imported" and the
        // check below would pass without a new one.
        Yt()->SetName("Local");
        // The remembered sheet and the selected channel both lie in the part about to be replaced.
        // Afterwards the first must be null and the selection back at the root.
        frame->View()->SetRememberedObject(Yt());
        doc->SelectNode(Yt()->FirstChild());
        const std::string path = folder.Path(file);
        WriteBytes(path, good);
        ASSERT_TRUE(doc->ImportDisplaySettings(path)) << file;
        // Nothing of the window points at the nodes that went.
        EXPECT_EQ(frame->View()->RememberedObject(), nullptr) << file;
        EXPECT_EQ(doc->CurrentNode(), doc->Root()) << file;
        Tick();
        ASSERT_NE(Yt(), nullptr) << file;
        EXPECT_EQ(Yt()->Name(), "Imported") << file;
        EXPECT_EQ(doc->DeviceCount(), 1);
        // Compares addresses, so a device node rebuilt with equal contents would fail.
        EXPECT_EQ(doc->DeviceNode(0), device) << "the device is the window's own";
        EXPECT_EQ(doc->Root()->CountChildren(), 5) << "device root, calculation, analysis, windows, alarms";
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(MeasureImport, TheProjectPageRenamesTheProject)
{
    NewProject();
    CTreeData* root = doc->Root();
    CDlgProject page(*root, doc);
    EXPECT_EQ(page.GetText(CDlgProject::IDC_NAME), "Project");
    // Characters of two bytes in the file's code page.
    const auto wide = [](int n) {
        // Builds n characters of three UTF-8 bytes each. The name's limit counts them as two, so
        // 30 of them take 60 bytes there, not 90.
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "\xE6\xB8\xA9";
        return s;
    };
    // The order matters: the second row repeats the name that the first one stored. In the last
    // row 2 + 29 x 2 = 60 bytes fit, and one more character would pass the limit of 61.
    struct Case {
        std::string typed;
        std::string name;
        bool modified;
    } cases[] = {
        {"line2", "line2", true},
        {"line2", "line2", false}, // the same text changes nothing
        {std::string(70, 'x'), std::string(61, 'x'), true},
        {"A" + wide(40), "A" + wide(30), true},   // 1 + 30 x 2 = 61 bytes
        {"AB" + wide(40), "AB" + wide(29), true}, // the 30th would end at byte 62: it goes whole
    };
    for (const Case& c : cases) {
        // Resets what the case before left set; otherwise the repeated "line2" could not show that
        // equal text leaves the document unmodified.
        doc->platform::Document::SetModifiedFlag(false);
        page.SetText(CDlgProject::IDC_NAME, c.typed);
        // The page takes the typed text over when the field loses the focus.
        page.Fire(CDlgProject::IDC_NAME, platform::Notify::KillFocus);
        EXPECT_EQ(root->Name(), c.name);
        EXPECT_EQ(doc->IsModified(), c.modified) << c.typed;
        EXPECT_LE(root->Record().RawName().size(), 61u);
    }
}

TEST_F(MeasureImport, TheProjectPageRefusesAFileOfAnotherKind)
{
    NewProject();
    CDlgProject page(*doc->Root(), doc);
    CTreeData* window = doc->WindowRoot();
    const std::string path = folder.Path("values.csv");
    WriteBytes(path, "1,2,3\n");
    // The chosen file is scripted first, because the click asks for it at once.
    ui.ExpectFile(path);
    page.Fire(CDlgProject::IDC_OPEN_DISPLAY, platform::Notify::Clicked);
    EXPECT_EQ(Message(), "File Type Error");
    EXPECT_EQ(doc->WindowRoot(), window);
    ASSERT_FALSE(ui.FileRequests().empty());
    // The plain .sdf filter is offered first, then the one that also admits project files.
    EXPECT_EQ(ui.FileRequests().back(), "Display Data(*.sdf)|*.sdf|Display Data(*.smp;*.sdf)|*.smp;*.sdf|");
}

} // namespace
