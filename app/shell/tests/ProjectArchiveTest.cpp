/*
 * Turns trees of nodes into runs of 2048-byte records, some followed by a payload, and reads them
 * back. The fixture builds trees on fake hosts and documents and passes them through
 * CProjectArchive in memory, while Golden puts the expected bytes together by hand, so a mistake
 * shared by writer and reader still shows. Other tests feed in damaged input, very large generated
 * trees and real files. The trees are given pointers to the fixture's host, document and owner,
 * which therefore have to outlive them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "app/shell/ProjectArchive.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "platform/core/Bytes.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"
#include "ShellTestFolder.h"
#include "TreeTestFakes.h"

namespace {

// One stored record built from named field values at their file offsets,
// independently of CTreeRecord.
struct Golden {
    // Starts as zeros, so a field that a test does not name is expected to be zero in the file.
    std::string bytes = std::string(2048, '\0');
    // Writes four bytes, low byte first, and returns the record so that calls can be chained. The
    // offset is not checked; it must leave room for four bytes before 2048.
    Golden& I32(size_t off, int32_t v)
    {
        platform::PutI32LE(reinterpret_cast<uint8_t*>(bytes.data()) + off, v);
        return *this;
    }
    Golden& Text(size_t off, const char* s)
    {
        // The terminating zero is not copied, because the record is already filled with zeros. A
        // name at offset 8 has to end before the depth at 72.
        std::memcpy(bytes.data() + off, s, std::strlen(s));
        return *this;
    }
    // kind, check, name, depth, links (parent, first child, prev, next), icon
    static Golden Node(int32_t kind, const char* name, int depth, int p, int fc, int prev, int next, int icon)
    {
        Golden g;
        g.I32(0, kind).I32(4, 0x2000).Text(8, name).I32(72, depth);
        // The links are marks, 1 for present and 0 for absent, not positions. A in the example
        // tree has 1, 1, 0, 1: a parent, a child, no previous and a next sibling.
        g.I32(76, p).I32(80, fc).I32(84, prev).I32(88, next).I32(92, icon);
        return g;
    }
};

struct ProjectArchiveTest : ::testing::Test {
    TestTreeHost host;
    TestTreeDocument doc;
    platform::QueueTarget owner;

    std::unique_ptr<CTreeData> MakeRoot(const char* name = "R")
    {
        TreeNodeInput in;
        // Only the root is given the host; nodes made by Add pass none.
        in.host = &host;
        CTreeRecord r = MakeTreeRecord(0, name);
        auto root = std::make_unique<CTreeData>(nullptr, &r, &owner, std::move(in));
        root->SetMeasureDoc(&doc);
        return root;
    }
    // The returned pointer serves only to reach the node. The tests hold just the root and do not
    // delete the nodes below it.
    CTreeData* Add(CTreeData* parent, int32_t kind, const char* name)
    {
        CTreeRecord r = MakeTreeRecord(kind, name);
        return new CTreeData(parent, &r, &owner);
    }
    std::string Save(CTreeData& root)
    {
        std::string out;
        CProjectArchive::SaveTree(root, out);
        return out;
    }
    // Wraps the raw result, so a failed read comes back as an empty pointer. The source lives only
    // during the call, and the tree must not need it afterwards.
    std::unique_ptr<CTreeData> Read(const std::string& bytes, TreeReadStatus* status = nullptr, int docType = 0)
    {
        CTreeMemorySource source(bytes);
        return std::unique_ptr<CTreeData>(CProjectArchive::ReadTree(source, &owner, &host, &doc, docType, status));
    }
    // R with children A and B, A with A1 and A2, B with B1.
    std::unique_ptr<CTreeData> ExampleTree()
    {
        auto root = MakeRoot();
        CTreeData* a = Add(root.get(), TreeKind::kSheetGroup, "A");
        CTreeData* b = Add(root.get(), TreeKind::kSheetGroup, "B");
        Add(a, TreeKind::kSheetGroup, "A1");
        Add(a, TreeKind::kSheetGroup, "A2");
        Add(b, TreeKind::kSheetGroup, "B1");
        return root;
    }
};

Golden RootGolden(const char* name, int firstChild)
{
    // The root carries the running program's version record (3.1 here).
    return Golden::Node(0, name, 0, 0, firstChild, 0, 0, 18).I32(256, 3).I32(260, 1);
}

TEST_F(ProjectArchiveTest, RootOnlyIsOneRecord)
{
    auto root = MakeRoot("Measure");
    const std::string bytes = Save(*root);
    EXPECT_EQ(bytes, RootGolden("Measure", 0).bytes);

    TreeReadStatus status = TreeReadStatus::Ok;
    auto back = Read(bytes, &status);
    ASSERT_TRUE(back);
    // A complete read ends with End, not Ok. Starting from Ok therefore also catches a reader that
    // never sets the status.
    EXPECT_EQ(status, TreeReadStatus::End);
    EXPECT_EQ(back->Name(), "Measure");
    EXPECT_EQ(back->FirstChild(), nullptr);
}

TEST_F(ProjectArchiveTest, SiblingsAreStoredBeforeChildren)
{
    auto root = ExampleTree();
    const std::string bytes = Save(*root);
    // A and B are written first, then the children of the last sibling, B1, and only then A1 and
    // A2. The link marks hold no positions, so this order is what tells the reader which parent a
    // record belongs to.
    const std::string expected = RootGolden("R", 1).bytes +
                                 Golden::Node(0x31000, "A", 1, 1, 1, 0, 1, 21).bytes +
                                 Golden::Node(0x31000, "B", 1, 1, 1, 1, 0, 21).bytes +
                                 Golden::Node(0x31000, "B1", 2, 1, 0, 0, 0, 21).bytes +
                                 Golden::Node(0x31000, "A1", 2, 1, 0, 0, 1, 21).bytes +
                                 Golden::Node(0x31000, "A2", 2, 1, 0, 1, 0, 21).bytes;
    ASSERT_EQ(bytes.size(), expected.size());
    // Comparing record by record lets a failure name the place: record 3 is B1.
    for (size_t i = 0; i < bytes.size(); i += 2048)
        EXPECT_EQ(bytes.substr(i, 2048), expected.substr(i, 2048)) << "record " << i / 2048;

    TreeReadStatus status = TreeReadStatus::Ok;
    auto back = Read(bytes, &status);
    ASSERT_TRUE(back);
    EXPECT_EQ(status, TreeReadStatus::End);
    EXPECT_EQ(back->GetChild(0)->Name(), "A");
    EXPECT_EQ(back->GetChild(1)->Name(), "B");
    EXPECT_EQ(back->GetGrandChild(0, 0)->Name(), "A1");
    EXPECT_EQ(back->GetGrandChild(0, 1)->Name(), "A2");
    EXPECT_EQ(back->GetGrandChild(1, 0)->Name(), "B1");
    // B1 comes directly after B in the file, and this checks that it was not hung under A.
    EXPECT_EQ(back->GetGrandChild(1, 0)->Parent(), back->GetChild(1));
    EXPECT_EQ(Save(*back), bytes); // byte-identical round trip
}

TEST_F(ProjectArchiveTest, DeviceCarriesItsSetupBlockAsPayload)
{
    // Eight bytes, which must reappear as the length 8 in the device record and as the text right
    // behind it.
    host.setupBlock = {'S', 'E', 'T', 'U', 'P', '1', '2', '3'};
    auto root = MakeRoot("P");
    CTreeData* devRoot = Add(root.get(), TreeKind::kDeviceRoot, "");
    CTreeRecord dev = MakeTreeRecord(TreeKind::kDeviceA, "No1:");
    dev.SetI32(CTreeRecord::kConnectBlock + 4, 401);
    new CTreeData(devRoot, &dev, &owner);
    const std::string bytes = Save(*root);

    // The node was added without a name, and "Device" is stored for it. Its payload is 1024 zero
    // bytes, although the test never set one.
    Golden devRootRec = Golden::Node(0x10000, "Device", 1, 1, 1, 0, 0, 7);
    devRootRec.I32(248, 1024).I32(252, 1);
    Golden devRec = Golden::Node(0x12300, "No1:", 2, 1, 0, 0, 0, 7);
    devRec.I32(96, 1).I32(100, -1).I32(248, 8).I32(252, 1);
    // Offset 408 + 4 is where the 401 set through kConnectBlock + 4 must land.
    devRec.I32(256, 0).I32(260, 1).I32(264, 1).I32(268, 1).I32(408 + 4, 401);
    const std::string expected = RootGolden("P", 1).bytes + devRootRec.bytes + std::string(1024, '\0') +
                                 devRec.bytes + "SETUP123";
    ASSERT_EQ(bytes.size(), expected.size());
    // The records start at 0, 2048 and 5120, since the device root's 1024 payload bytes lie
    // between the second and the third.
    for (size_t i = 0, r = 0; r < 3; ++r) {
        EXPECT_EQ(bytes.substr(i, 2048), expected.substr(i, 2048)) << "record " << r;
        i += 2048 + (r == 1 ? 1024 : 0);
    }
    EXPECT_EQ(bytes, expected);

    auto back = Read(bytes);
    ASSERT_TRUE(back);
    CTreeData* device = back->GetGrandChild(0, 0);
    ASSERT_NE(device, nullptr);
    // The payload is kept on the node after reading, and the node has a device again, so saving
    // once more gives the same bytes.
    EXPECT_EQ(device->Payload(), std::vector<uint8_t>(host.setupBlock.begin(), host.setupBlock.end()));
    EXPECT_NE(device->Device(), nullptr);
    EXPECT_EQ(Save(*back), bytes);
}

class ReaderDeviceDocument : public TestTreeDocument {
public:
    explicit ReaderDeviceDocument(TestTreeHost& host) : m_host(host) {}
    // Hands out a new device from the fake host, whatever index is asked for.
    CDevice* TakeReaderDevice(int) override { return m_host.CreateDeviceByCode(1); }
    TestTreeHost& m_host;
};

TEST_F(ProjectArchiveTest, AnalysisWindowStoresDevicesWithoutPayload)
{
    host.setupBlock = {1, 2, 3};
    ReaderDeviceDocument analysis(host);
    TreeNodeInput in;
    in.host = &host;
    CTreeData root(nullptr, nullptr, &owner, std::move(in));
    // The analysis document is set before the devices are added, so the nodes below are built for
    // an analysis window.
    root.SetAnalyseDoc(&analysis);
    CTreeData* devRoot = Add(&root, TreeKind::kDeviceRoot, "");
    CTreeData* dev = Add(devRoot, TreeKind::kDeviceA, "No1:x");
    ASSERT_NE(dev->Device(), nullptr);
    EXPECT_EQ(host.devices[0]->openIndex, -1); // an analysis window does not open its devices
    // The record says opened although the device itself was not opened by this window.
    EXPECT_EQ(dev->Record().I32(CTreeRecord::kOpened), 1);
    const std::string bytes = Save(root);
    // The device record follows the root, the device root and its payload: 2048 + 2048 + 1024 =
    // 5120. The file must end with that record, and its length at 248 must be 0 even though the
    // host has a setup block of three bytes.
    const size_t devAt = 2048 + 2048 + 1024;
    ASSERT_EQ(bytes.size(), devAt + 2048);
    EXPECT_EQ(platform::GetU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + devAt + 248), 0u);
}

TEST_F(ProjectArchiveTest, DisplayChannelsMissingFromTheTreeAreWritten)
{
    auto root = MakeRoot();
    CTreeData* fft = Add(Add(root.get(), TreeKind::kSheetGroup, "S"), TreeKind::kFftSheet, "F");
    Add(fft, TreeKind::kFftChannel, "one");
    // The cast relies on the fake host making CountingObject instances.
    auto* display = static_cast<CountingObject*>(fft->Object());
    // The display knows three channels while the tree has a node for one. The file must hold root,
    // S, F and three channel records, six in total.
    display->channels.assign(3, std::vector<uint8_t>(1032, 0));
    const std::string bytes = Save(*root);
    ASSERT_EQ(bytes.size(), 6u * 2048);
    // None of these records has a payload, so a fixed step of 2048 finds them. Records 3, 4 and 5
    // carry the item indices 1, 2 and 3.
    for (size_t r = 3; r < 6; ++r) {
        const auto* rec = reinterpret_cast<const uint8_t*>(bytes.data()) + r * 2048;
        EXPECT_EQ(platform::GetI32LE(rec), TreeKind::kFftChannel);
        EXPECT_EQ(platform::GetI32LE(rec + 100), int32_t(r - 2)); // item index
    }
}

TEST_F(ProjectArchiveTest, DeviceRootPayloadOfAnotherLengthIsReplaced)
{
    // The stated length matches the bytes that follow, so the file itself is sound. Only 1024 is
    // kept as read; 0, 5 and 2000 are replaced by 1024 zero bytes.
    for (size_t length : {0, 5, 1024, 2000}) {
        CTreeRecord rootRec = MakeTreeRecord(0, "R");
        CTreeRecord devRoot = MakeTreeRecord(TreeKind::kDeviceRoot);
        // The arguments are parent, first child, previous and next. The root announces one child,
        // and that child has no children or siblings.
        rootRec.SetLinks(false, true, false, false);
        devRoot.SetLinks(true, false, false, false);
        devRoot.SetPayloadLength(uint32_t(length));
        std::string bytes(reinterpret_cast<const char*>(rootRec.data()), 2048);
        bytes.append(reinterpret_cast<const char*>(devRoot.data()), 2048);
        bytes.append(length, '\x33');
        auto back = Read(bytes);
        ASSERT_TRUE(back);
        const auto& payload = back->FirstChild()->Payload();
        ASSERT_EQ(payload.size(), 1024u) << length;
        EXPECT_EQ(payload[0], length == 1024 ? 0x33 : 0) << length;
    }
}

TEST_F(ProjectArchiveTest, AddressesReadFromOldFilesAreWrittenAsMarks)
{
    auto root = MakeRoot();
    CTreeData* alarms = Add(root.get(), TreeKind::kAlarmGroup, "Alarm");
    CTreeData* alarm = Add(alarms, TreeKind::kAlarm, "a");
    // Large values stand in the link fields, as an old file would bring them. Saving must turn
    // them into 0 or 1.
    alarm->Record().SetU32(CTreeRecord::kAlarmDeviceLink, 0x08F3A2C0);
    CTreeData* fft = Add(Add(root.get(), TreeKind::kSheetGroup, "S"), TreeKind::kFftSheet, "F");
    fft->Record().SetU32(CTreeRecord::kSheetCache, 0x08F3B000);
    CTreeData* devRoot = Add(root.get(), TreeKind::kDeviceRoot, "");
    CTreeRecord dev = MakeTreeRecord(TreeKind::kDeviceA, "No1:");
    dev.SetI32(CTreeRecord::kConnectBlock + 4, 401);
    CTreeData* device = new CTreeData(devRoot, &dev, &owner);
    device->Record().SetU32(CTreeRecord::kDeviceDataLink, 0x08F3C000);
    device->Record().SetU32(CTreeRecord::kRuntimeBufferLink, 0x08F3D000);

    const std::string bytes = Save(*root);
    std::vector<uint32_t> linkValues;
    // Steps from record to record by 2048 plus the payload length at 248. A fixed step would land
    // inside the device root's payload.
    for (size_t at = 0; at < bytes.size();) {
        const auto* rec = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
        for (size_t off : {76, 80, 84, 88, 96, 252})
            linkValues.push_back(platform::GetU32LE(rec + off));
        // The offsets beyond the common ones are checked by kind, because the same place has
        // another use elsewhere: the root, for example, keeps its version numbers at 256 and 260.
        const int32_t kind = platform::GetI32LE(rec);
        if (kind == TreeKind::kAlarm)
            linkValues.push_back(platform::GetU32LE(rec + 352));
        if (kind == TreeKind::kFftSheet)
            linkValues.push_back(platform::GetU32LE(rec + 1540));
        if (kind == TreeKind::kDeviceA)
            for (size_t off : {260, 268, 272, 1052})
                linkValues.push_back(platform::GetU32LE(rec + off));
        at += 2048 + platform::GetU32LE(rec + 248);
    }
    for (uint32_t v : linkValues)
        EXPECT_LE(v, 1u);
}

TEST_F(ProjectArchiveTest, ReportNamedReportBecomesMemo)
{
    auto root = MakeRoot();
    Add(root.get(), TreeKind::kReport, "Report");
    Add(root.get(), TreeKind::kReport, "Reports");
    Add(root.get(), TreeKind::kComment, "Report");
    // The change needs both the kind and the exact name. "Reports" is longer and the comment is of
    // another kind, so both keep their names.
    auto back = Read(Save(*root));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetChild(0)->Name(), "Memo");
    EXPECT_EQ(back->GetChild(1)->Name(), "Reports");
    EXPECT_EQ(back->GetChild(2)->Name(), "Report");
}

TEST_F(ProjectArchiveTest, SavedSettingsAreHandedBackOnlyWhenTheObjectExisted)
{
    auto root = MakeRoot();
    CTreeData* group = Add(root.get(), TreeKind::kAnalysisGroup, "Analysis");
    static_cast<CountingObject*>(group->Object())->settings.assign(64, 0x5A);
    // While this is set the host makes no object, so "Orphan" is saved as a node that had none. It
    // is cleared again before reading, where both nodes are to get one.
    host.noObjects = true;
    Add(root.get(), TreeKind::kAnalysisGroup, "Orphan");
    host.noObjects = false;
    auto back = Read(Save(*root));
    ASSERT_TRUE(back);
    // Object 0 belongs to the first tree's "Analysis" node. Reading adds 1 for "Analysis" and 2
    // for "Orphan", in file order.
    ASSERT_EQ(host.objects.size(), 3u);
    EXPECT_EQ(host.objects[1]->settings, std::vector<uint8_t>(64, 0x5A));
    // The orphan's record holds no saved settings, so its new object must be handed none rather
    // than a block of zeros.
    EXPECT_TRUE(host.objects[2]->settings.empty());
    EXPECT_EQ(host.objects[1]->init.mode, 1);
}

TEST_F(ProjectArchiveTest, BadInputKeepsWhatWasReadOrFailsCleanly)
{
    // Six records without payload, in the order R, A, B, B1, A1, A2; the damage below is placed by
    // that order.
    const std::string good = Save(*ExampleTree());
    std::string secondRoot = good;
    // Offset 76 is the parent mark, and its low byte comes first, so setting one byte is enough.
    secondRoot[76] = 1; // the first record claims a parent

    std::string hugePayload = good;
    // Record 2 is B, and 248 is its payload length. This value is refused for its size alone.
    platform::PutU32LE(reinterpret_cast<uint8_t*>(hugePayload.data()) + 2 * 2048 + 248, 0xFFFFFFF0u);
    std::string payloadBeyondFile = good;
    // 1048576 bytes pass the size limit but are far more than the 12288 bytes of the whole file,
    // so the result is Truncated instead.
    platform::PutU32LE(reinterpret_cast<uint8_t*>(payloadBeyondFile.data()) + 2 * 2048 + 248, 1u << 20);

    struct Case {
        const char* what;
        std::string bytes;
        bool hasRoot;
        TreeReadStatus status;
        int nodes; // nodes built besides the root
    };
    // A node counts only if its record and payload are complete. A cut 100 bytes into B1 leaves A
    // and B, and a bad payload length on B leaves just A. Without a usable root there is no tree
    // at all.
    const Case cases[] = {
        {"empty", "", false, TreeReadStatus::NoRoot, 0},
        {"short root", good.substr(0, 1000), false, TreeReadStatus::NoRoot, 0},
        {"root with parent", secondRoot, false, TreeReadStatus::NoRoot, 0},
        {"cut inside B1", good.substr(0, 3 * 2048 + 100), true, TreeReadStatus::Truncated, 2},
        {"cut after B1", good.substr(0, 4 * 2048), true, TreeReadStatus::Truncated, 3},
        {"payload too large", hugePayload, true, TreeReadStatus::PayloadTooLarge, 1},
        {"payload beyond the file", payloadBeyondFile, true, TreeReadStatus::Truncated, 1},
        {"whole", good, true, TreeReadStatus::End, 5},
    };
    for (const Case& c : cases) {
        TreeReadStatus status = TreeReadStatus::Ok;
        auto root = Read(c.bytes, &status);
        EXPECT_EQ(root != nullptr, c.hasRoot) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        if (!root)
            continue;
        int nodes = 0;
        // Walks the tree with its own stack. Null links are pushed too and skipped when taken off,
        // so leaves and a root without children need no special case.
        std::vector<CTreeData*> stack{root->FirstChild()};
        while (!stack.empty()) {
            CTreeData* n = stack.back();
            stack.pop_back();
            if (!n)
                continue;
            ++nodes;
            stack.push_back(n->Next());
            stack.push_back(n->FirstChild());
        }
        EXPECT_EQ(nodes, c.nodes) << c.what;
    }
}

// A file of a root and then count records, made as they are read: siblings
// under the root, or a chain of first children.
class GeneratedSource : public CTreeArchiveSource {
public:
    // The count leaves out the root, so count + 1 records are delivered.
    GeneratedSource(int count, bool chain) : m_count(count), m_chain(chain) {}
    int64_t Read(void* buffer, int64_t n) override
    {
        // Only requests for exactly one record are served. After the last record the answer is 0
        // bytes, which stands for the end of the file.
        if (n != 2048 || m_next > m_count)
            return 0;
        CTreeRecord r;
        r.SetKind(m_next == 0 ? 0 : TreeKind::kComment);
        if (m_next > 0) {
            const bool last = m_next == m_count;
            // In a chain each record but the last announces a first child. Among siblings the
            // first has no previous and the last no next. The marks have to match what follows, or
            // the reader would wait for records that never come.
            r.SetLinks(true, m_chain && !last, !m_chain && m_next > 1, !m_chain && !last);
        }
        std::memcpy(buffer, r.data(), 2048);
        ++m_next;
        return 2048;
    }
    // Falls by 2048 with each record and reaches 0 after the last one.
    int64_t Remaining() const override { return int64_t(m_count + 1 - m_next) * 2048; }

private:
    int m_count;
    bool m_chain;
    int m_next = 0;
};

TEST_F(ProjectArchiveTest, HundredThousandSiblingsOrADeepChainLoad)
{
    {
        GeneratedSource wide(100000, false);
        TreeReadStatus status = TreeReadStatus::Ok;
        std::unique_ptr<CTreeData> root(CProjectArchive::ReadTree(wide, &owner, &host, &doc, 0, &status));
        ASSERT_TRUE(root);
        EXPECT_EQ(status, TreeReadStatus::End);
        EXPECT_EQ(root->CountChildren(), 100000);
    }
    {
        // The tree is also destroyed at the end of this block, so deleting it has to cope with a
        // depth of 100000 as well as reading it.
        GeneratedSource deep(100000, true);
        TreeReadStatus status = TreeReadStatus::Ok;
        std::unique_ptr<CTreeData> root(CProjectArchive::ReadTree(deep, &owner, &host, &doc, 0, &status));
        ASSERT_TRUE(root);
        EXPECT_EQ(status, TreeReadStatus::End);
        CTreeData* n = root.get();
        while (n->FirstChild())
            n = n->FirstChild();
        // The root has depth 0, so the end of the chain lies at the number of records below it.
        EXPECT_EQ(n->Record().Depth(), 100000);
        // Writing walks the chain without recursion as well.
        std::string bytes;
        CProjectArchive::SaveTree(*root, bytes);
        EXPECT_EQ(bytes.size(), 100001u * 2048);
    }
}

TEST_F(ProjectArchiveTest, SavedFileReplacesTheOldOneWhole)
{
    ShellTestFolder folder;
    const std::filesystem::path dir = folder.Dir();
    const std::string path = (dir / "Measure.smp").string();
    auto tree = ExampleTree();
    std::string error;
    // An older project is saved first, so that the second save has a file to replace.
    ASSERT_TRUE(CProjectArchive::SaveTreeToFile(*MakeRoot("old"), path, &error)) << error;
    ASSERT_TRUE(CProjectArchive::SaveTreeToFile(*tree, path, &error)) << error;
    std::string onDisk;
    ASSERT_TRUE(platform::ReadWholeFile(path, onDisk));
    // The old file held one record and the new one holds six; equality shows that nothing of the
    // old content remains.
    EXPECT_EQ(onDisk, Save(*tree));
    TreeReadStatus status = TreeReadStatus::Ok;
    std::unique_ptr<CTreeData> back(
        CProjectArchive::ReadTreeFile(path, &owner, &host, &doc, 0, &status, &error));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CountChildren(), 2);
    // Nothing is left beside the file (the temporary went by rename).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 1);
    // A save that cannot be made leaves the project as it was.
    EXPECT_FALSE(CProjectArchive::SaveTreeToFile(*tree, (dir / "missing" / "x.smp").string(), &error));
    // A file that is not there gives a null tree, not an empty one.
    EXPECT_FALSE(CProjectArchive::ReadTreeFile((dir / "none.smp").string(), &owner, &host, &doc, 0, &status, &error));
}

} // namespace

namespace {

// A project file the user protected is not replaced: the save fails naming
// it, and what is on disk stays.
TEST_F(ProjectArchiveTest, AWriteProtectedProjectFileIsNotReplaced)
{
    ShellTestFolder folder;
    const std::string path = folder.Dir() + "/Measure.smp";
    std::string error;
    ASSERT_TRUE(CProjectArchive::SaveTreeToFile(*MakeRoot("old"), path, &error)) << error;
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(path, before));
    // On POSIX systems a rename depends on the permissions of the folder, not on those of the file
    // it replaces. The protection would not stop the replacement by itself, so saving has to look
    // at it first.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(CProjectArchive::SaveTreeToFile(*ExampleTree(), path, &error));
    // The whole text is compared, including the path, so a change of wording has to be made here
    // too.
    EXPECT_EQ(error, "Cannot replace '" + path + "': the file is write-protected");
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
}

} // namespace
