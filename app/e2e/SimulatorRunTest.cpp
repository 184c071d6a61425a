// A run beside the simulated instrument, as `./run.sh --simulator` starts it
// (the script's own piece, scripts/simulator.sh, run by bash with kx-sim),
// followed by a plain start: the simulator's run records from kx-sim, and
// the plain start finds the user's settings as they were and reaches the
// user's instrument on its usual port, also after a simulator run ended by
// a stop signal.

#include "RecordingRoad.h"

#include "framework/Device.h"
#include "platform/core/File.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/core/Socket.h"

#include <charconv>
#include <csignal>
#include <filesystem>

namespace {

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

class SimulatorRun : public RecordingRoad {
protected:
    // The user's instrument on the port the user's settings name.
    void SetUpUsersInstrument()
    {
        ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
        usersIni = FileBytes(folder.Ini());
        ASSERT_FALSE(usersIni.empty());
    }

    // Starts run.sh's simulator piece. The command it runs in the place of
    // the program says which settings file the program's run was given and
    // waits for its input to close; the program is then started here with
    // that file, as it would take it from KORUNDEX_INI. The user's settings
    // file is named to the script as a user may name it.
    void StartSimulatorPiece()
    {
        const std::string bin = std::filesystem::path(KX_SIM_PROGRAM).parent_path().string();
        std::string error;
        ASSERT_TRUE(script.Start("/bin/bash",
                                 {"-c",
                                  "set -euo pipefail; source \"$1\"; kx_with_simulator \"$2\" \"$3\" "
                                  "sh -c 'echo \"program ini=$KORUNDEX_INI\"; cat >/dev/null'",
                                  "simulator-piece", std::string(KX_SOURCE_DIR) + "/scripts/simulator.sh", bin,
                                  folder.Path("simulator")},
                                 {{platform::kIniFileVariable, folder.Ini()}}, &error))
            << error;
        std::string line;
        while (script.ReadLine(line, 30000)) {
            if (line.rfind("kx-sim TW8400 tcp 127.0.0.1:", 0) == 0) {
                const std::string text = line.substr(line.rfind(':') + 1);
                std::from_chars(text.data(), text.data() + text.size(), simPort);
            }
            if (line.rfind("program ini=", 0) == 0) {
                simulatorIni = line.substr(line.find('=') + 1);
                break;
            }
        }
        ASSERT_GT(simPort, 0) << "kx-sim said where it serves";
        ASSERT_FALSE(simulatorIni.empty()) << "the program's run was started";
    }

    // The program of the simulator's run, started as the script starts it.
    void RunProgramWithSimulator()
    {
        EXPECT_NE(simulatorIni, folder.Ini()) << "the simulator's run has settings of its own";
        EXPECT_EQ(platform::ProfileGetInt("TW8400", "TCP_PORT", 0, simulatorIni), simPort);
        // The plug-ins of the build, as the program beside them finds them.
        ASSERT_TRUE(platform::ProfileWriteString("Plugin", "PluginDir", KX_PLUGIN_DIR, simulatorIni));
        platform::SetIniFileOverride(simulatorIni);
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        CDevice* device = Project()->Device(0);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetDevAddrStr(), "127.0.0.1");
        EXPECT_EQ(instrument.lan->Connections(), 0) << "the simulator's run reached kx-sim, not the instrument";
        Settle(200);
        Shot(MainWindow(), "simulator-run");
        StopProgram();
        platform::SetIniFileOverride(folder.Ini());
    }

    // A plain start: the user's settings as they were, the user's instrument reached.
    void PlainStart()
    {
        EXPECT_EQ(FileBytes(folder.Ini()), usersIni) << "the user's settings file is as it was";
        EXPECT_FALSE(platform::TcpSocket().Connect("127.0.0.1", uint16_t(simPort), 2000, nullptr))
            << "kx-sim stopped with the run";
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EXPECT_GT(instrument.lan->Connections(), 0) << "the plain start reached the user's instrument";
        EXPECT_EQ(Project()->Device(0)->GetDevAddrStr(), "127.0.0.1");
        Settle(200);
        Shot(MainWindow(), "simulator-run-then-plain-start");
    }

    InProcessInstrument instrument;
    std::string usersIni;
    platform::ChildProcess script;
    int simPort = 0;
    std::string simulatorIni;
};

TEST_F(SimulatorRun, APlainStartAfterASimulatorRunReachesTheUsersInstrument)
{
    ASSERT_NO_FATAL_FAILURE(SetUpUsersInstrument());
    ASSERT_NO_FATAL_FAILURE(StartSimulatorPiece());
    ASSERT_NO_FATAL_FAILURE(RunProgramWithSimulator());
    // The program's run ends: so does the script, and kx-sim with it.
    script.CloseInput();
    EXPECT_EQ(script.Wait(30000), 0);
    ASSERT_NO_FATAL_FAILURE(PlainStart());
}

TEST_F(SimulatorRun, ASimulatorRunEndedByASignalLeavesTheUsersSettingsAlone)
{
    ASSERT_NO_FATAL_FAILURE(SetUpUsersInstrument());
    ASSERT_NO_FATAL_FAILURE(StartSimulatorPiece());
    ASSERT_NO_FATAL_FAILURE(RunProgramWithSimulator());
    // Ended from outside while the program's run goes on: it is ended, then kx-sim.
    ASSERT_TRUE(script.Signal(SIGTERM));
    EXPECT_EQ(script.Wait(30000), 128 + SIGTERM);
    ASSERT_NO_FATAL_FAILURE(PlainStart());
}

} // namespace
