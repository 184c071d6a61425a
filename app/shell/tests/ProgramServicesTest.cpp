// The program's own services: the windows each family registers, the rescue
// of left-over recordings through the measurement file writer, and the tree
// host's connection dialog.

#include "ShellAppFixture.h"

#include "app/shell/ProgramServices.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeProgramHost.h"
#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"

namespace {

// A type of its own, so that a dynamic_cast can tell the registered frame from a plain ChildFrame.
class MarkedFrame : public platform::ChildFrame {};

TEST(ProgramServices, WindowKindsGiveTheirDocumentFrameAndView)
{
    ProgramServices services;
    int documents = 0;
    // The factories come in the order document, view, frame. The counter shows that the document
    // factory ran once for one MakeDocument call.
    services.SetWindowKind(
        IDR_MEASURE,
        [&documents] {
            ++documents;
            return std::make_unique<platform::Document>();
        },
        [] { return std::make_unique<platform::View>(); }, [] { return std::make_unique<MarkedFrame>(); });
    // A null document factory falls back to a plain document, while a missing frame factory makes
    // MakeFrame return null. The two gaps are treated differently.
    services.SetWindowKind(IDR_ANALYSE, nullptr, [] { return std::make_unique<platform::View>(); });
    EXPECT_NE(services.MakeDocument(IDR_MEASURE), nullptr);
    EXPECT_EQ(documents, 1);
    EXPECT_NE(dynamic_cast<MarkedFrame*>(services.MakeFrame(IDR_MEASURE).get()), nullptr);
    EXPECT_EQ(services.MakeFrame(IDR_ANALYSE), nullptr) << "no frame of its own: a plain one";
    EXPECT_NE(services.MakeDocument(IDR_ANALYSE), nullptr) << "the shell's plain document";
    EXPECT_NE(dynamic_cast<CTreeProgramHost*>(&services.TreeHost()), nullptr);
}

TEST(ProgramServices, ARescueWithNothingToGatherFailsAndSaysWhy)
{
    ShellTestFolder folder;
    const std::string work = folder.Path("work");
    std::filesystem::create_directory(work);
    // The work folder is named in the test's own ini file and is still empty, so the rescue finds
    // no recordings there.
    platform::ProfileWriteString("FILE", "WORK_DIR", work, folder.Ini());
    ProgramServices services;
    std::string error;
    EXPECT_FALSE(services.SaveDeviceTempFiles(folder.Path("out.smf"), {}, error));
    EXPECT_FALSE(error.empty());
    // A failed rescue must not leave an output file behind.
    EXPECT_FALSE(platform::FileExists(folder.Path("out.smf")));
}

TEST_F(ShellAppTest, TheTreeAsksForAnotherConnectionThroughTheApplication)
{
    Start();
    CTreeProgramHost host;
    tDevConnectInf chosen = tDevConnectInf::Defaults();
    ASSERT_TRUE(chosen.SetAddress("10.1.2.3"));
    tDevConnectInf given = tDevConnectInf::Defaults();
    // No connection has been set in the fake services yet, which stands for a cancelled dialog.
    EXPECT_FALSE(host.EditConnection(given.data())) << "the user cancels";
    EXPECT_TRUE(services.lastShowGiven) << "the connection that failed is shown as it was given";
    services.connection = chosen;
    // On acceptance the chosen address is written back into the caller's block, passed through
    // data(), and also into the application's connection.
    EXPECT_TRUE(host.EditConnection(given.data()));
    EXPECT_EQ(given.GetAddressText(), "10.1.2.3");
    EXPECT_EQ(app->ConnectInf().GetAddressText(), "10.1.2.3") << "the program keeps the choice";
}

} // namespace
