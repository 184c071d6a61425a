// `korundex --help` prints the program's usage and ends at once: no window,
// no settings read or written, no instrument connected. It is run as a user
// runs it, as a program of its own, without a display.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

namespace {

TEST(CommandLine, HelpPrintsTheUsageAndStartsNothing)
{
    const std::filesystem::path program = KX_PROGRAM;
    const std::filesystem::path ini = program.parent_path() / "korundex.ini";
    const bool iniThere = std::filesystem::exists(ini);
    const auto iniTime = iniThere ? std::filesystem::last_write_time(ini) : std::filesystem::file_time_type{};

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display a started program would fail at once: the usage
    // needs none.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString(program.string()), {"--help"});
    ASSERT_TRUE(run.waitForFinished(20000)) << "the program ended";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("Usage: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("--help")) << out.toStdString();

    EXPECT_EQ(std::filesystem::exists(ini), iniThere) << "no settings file made";
    if (iniThere) {
        EXPECT_EQ(std::filesystem::last_write_time(ini), iniTime) << "the settings were not written";
    }
}

} // namespace
