// "Data transfer" (CFileCopyDlg): the copy block by block with its
// progress, a copy stopped or failed leaving the destination as it was, the
// window's progress bar, Cancel during a copy, Copy again, its refusals and
// reference buttons, and its place above its owner.

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DialogTestSupport.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/FileCopyDlg.h"
#include "framework/tests/TempIni.h"
#include "platform/core/File.h"

namespace fs = std::filesystem;

namespace {

using Dlg = CFileCopyDlg;

struct FileCopy : ::testing::Test {
    TempIni ini;
    fs::path dir = ini.Dir();
    std::string source = (dir / "REC0001.DRT").string();
    std::string destination = (dir / "copy" / "REC0001.DRT").string();
    std::string contents;

    FileCopy()
    {
        fs::create_directory(dir / "copy");
        // Three and a half blocks, each byte telling where it stood.
        for (int64_t i = 0; i < 3 * Dlg::kBlockBytes + Dlg::kBlockBytes / 2; ++i)
            contents.push_back(char(i * 7 % 251));
        EXPECT_TRUE(platform::WriteFileAtomic(source, contents));
    }
    std::string Read(const std::string& path)
    {
        std::string out;
        platform::ReadWholeFile(path, out);
        return out;
    }
    size_t FilesIn(const fs::path& folder) { return size_t(std::distance(fs::directory_iterator(folder), {})); }
};

TEST_F(FileCopy, CopiesBlockByBlockTellingTheProgress)
{
    std::vector<std::pair<int64_t, int64_t>> told;
    ASSERT_TRUE(platform::WriteFileAtomic(destination, "an older file"));
    const Dlg::CopyResult r = Dlg::CopyFile(source, destination, [&](int64_t total, int64_t done) {
        told.push_back({total, done});
        return true;
    });
    EXPECT_EQ(r, Dlg::CopyResult::Copied);
    EXPECT_EQ(Read(destination), contents);
    const int64_t total = int64_t(contents.size());
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {total, 0}, {total, Dlg::kBlockBytes}, {total, 2 * Dlg::kBlockBytes}, {total, 3 * Dlg::kBlockBytes},
        {total, total}};
    EXPECT_EQ(told, expected);
}

// Stopped after a block, failed to read, or refused by a protected file:
// the destination is as it was and no temporary file is left.
TEST_F(FileCopy, AStoppedOrFailedCopyLeavesTheDestinationAsItWas)
{
    ASSERT_TRUE(platform::WriteFileAtomic(destination, "an older file"));
    int calls = 0;
    EXPECT_EQ(Dlg::CopyFile(source, destination, [&](int64_t, int64_t) { return ++calls < 2; }),
              Dlg::CopyResult::Cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Read(destination), "an older file");
    EXPECT_EQ(FilesIn(dir / "copy"), 1u);

    const struct {
        std::string from;
        std::string why;
    } failures[] = {
        {(dir / "missing.drt").string(), "missing.drt"},
        {"\\\\recorder1\\REC0001.DRT", "recorder1"}, // a share that is not mounted here
        {dir.string(), dir.filename().string()},     // a folder
    };
    for (const auto& f : failures) {
        std::string error;
        EXPECT_EQ(Dlg::CopyFile(f.from, destination, {}, &error), Dlg::CopyResult::Failed) << f.from;
        EXPECT_NE(error.find(f.why), std::string::npos) << error;
        EXPECT_EQ(Read(destination), "an older file");
    }
    fs::permissions(destination, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error;
    EXPECT_EQ(Dlg::CopyFile(source, destination, {}, &error), Dlg::CopyResult::Failed);
    EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
    fs::permissions(destination, fs::perms::owner_all);
    EXPECT_EQ(Read(destination), "an older file");
    EXPECT_EQ(FilesIn(dir / "copy"), 1u);
}

// The window as a user drives it: Copy fills the bar and says so; Cancel
// during a copy stops it and keeps the window; Copy starts again; Close ends.
TEST_F(FileCopy, TheWindowCopiesStopsAndCopiesAgain)
{
    auto ui = dialogtest::Script();
    Dlg dlg;
    dlg.SetSource(source);
    dlg.SetDestination(destination);
    ASSERT_TRUE(dlg.Create());
    dlg.Widget()->show();
    EXPECT_EQ(dlg.Title(), "Data transfer");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_SOURCE), source);

    // Cancel as soon as the copy runs (the window takes clicks meanwhile).
    bool wasCopying = false;
    QTimer::singleShot(0, [&] {
        wasCopying = dlg.IsCopying();
        EXPECT_FALSE(dlg.IsEnabled(Dlg::IDC_COPY)) << "no second copy while one runs";
        dialogtest::Shot(dlg.Widget(), "file_copy_running");
        dlg.Fire(Dlg::IDC_CLOSE, platform::Notify::Clicked);
    });
    ui->ExpectMessage("The data transfer was stopped", platform::IDOK);
    dlg.Fire(Dlg::IDC_COPY, platform::Notify::Clicked);
    EXPECT_TRUE(wasCopying);
    EXPECT_FALSE(dlg.IsEnded()) << "Cancel stops the copy, not the window";
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(dlg.GetPos(Dlg::IDC_BAR), 0);

    ui->ExpectMessage("Data transfer is completed.", platform::IDOK);
    dlg.Fire(Dlg::IDC_COPY, platform::Notify::Clicked);
    EXPECT_EQ(Read(destination), contents);
    EXPECT_EQ(dlg.GetPos(Dlg::IDC_BAR), 100);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_READOUT), "100%");
    dialogtest::Shot(dlg.Widget(), "file_copy_done");
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_COPY));
    dlg.Fire(Dlg::IDC_CLOSE, platform::Notify::Clicked);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), platform::IDCANCEL);
    EXPECT_EQ(ui->Remaining(), 0u);
}

TEST_F(FileCopy, RefusesWhatCannotBeCopiedAndSaysWhy)
{
    auto ui = dialogtest::Script();
    Dlg dlg;
    ASSERT_TRUE(dlg.Create());
    const struct {
        std::string from, to, message;
    } cases[] = {
        {"", destination, "Choose the file to transfer."},
        {source, "", "Choose where the file is to go."},
        {source, source, "The source and the destination are the same file."},
        {(dir / "gone.drt").string(), destination, "Data transfer failed.\nCannot open"},
    };
    for (const auto& c : cases) {
        dlg.SetText(Dlg::IDC_SOURCE, c.from);
        dlg.SetText(Dlg::IDC_DEST, c.to);
        ui->ExpectMessage(c.message, platform::IDOK);
        dlg.Fire(Dlg::IDC_COPY, platform::Notify::Clicked);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(ui->Remaining(), 0u) << c.message;
    }
    EXPECT_EQ(Read(source), contents);
    EXPECT_FALSE(fs::exists(destination));
}

// The reference buttons: the source from the instrument files' filter, the
// destination proposed under the source's name in the folder given.
TEST_F(FileCopy, ReferenceButtonsChooseTheFiles)
{
    auto ui = dialogtest::Script();
    Dlg dlg;
    dlg.SetDestination(destination);
    ASSERT_TRUE(dlg.Create());
    ui->ExpectFile(source);
    dlg.Fire(Dlg::IDC_SOURCE_REF, platform::Notify::Clicked);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_SOURCE), source);
    const std::string other = (dir / "copy" / "other.drt").string();
    ui->ExpectFile(other);
    dlg.Fire(Dlg::IDC_DEST_REF, platform::Notify::Clicked);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_DEST), other);
    ASSERT_EQ(ui->FileRequests().size(), 2u);
    EXPECT_EQ(ui->FileRequests()[0], Dlg::kFilter);
    EXPECT_EQ(ui->FileStarts()[1], (dir / "copy").string());
    // Cancelled choices keep what the fields held.
    ui->ExpectFile(std::nullopt);
    dlg.Fire(Dlg::IDC_SOURCE_REF, platform::Notify::Clicked);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_SOURCE), source);
}

TEST_F(FileCopy, StandsAboveItsOwner)
{
    platform::Dialog owner("owner");
    owner.AddControl(1, platform::ControlKind::Static, "x");
    ASSERT_TRUE(owner.Create());
    owner.Widget()->show();
    Dlg dlg(&owner);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(IsStandingAbove(dlg, owner));
}

} // namespace
