#pragma once
// Shared by the driver tests: a temporary INI folder, a driver whose transport
// is a script, and the table of every command method with the line it sends.

#include <clocale>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TW8400/DriverTW2200.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"

namespace tw8400test {

class TempIniFolder {
public:
    TempIniFolder()
    {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("kx-proto-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        m_ini = (m_dir / "korundex.ini").string();
        platform::SetIniFileOverride(m_ini);
        // The devices' logs too: a failing test's log is its own.
        SetLogDirOverride(m_dir.string());
    }
    ~TempIniFolder()
    {
        SetLogDirOverride("");
        platform::SetIniFileOverride("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempIniFolder(const TempIniFolder&) = delete;
    TempIniFolder& operator=(const TempIniFolder&) = delete;
    void Write(const char* section, const char* key, const std::string& value) const
    {
        platform::ProfileWriteString(section, key, value, m_ini);
    }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::string m_ini;
};

// Sets LC_ALL to a locale whose decimal mark is a comma for one scope.
class CommaLocale {
public:
    CommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool IsSet() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

// A driver whose transport records each command and answers from a script
// (default "*00\r"); binary answers are handed over as scripted.
class ScriptedDriver : public CDriverTW2200 {
public:
    ScriptedDriver()
        : CDriverTW2200(CInstrumentModel::kSeriesTW8400)
    {
    }
    bool Open() override { return true; }
    bool Close() override { return true; }
    int TransferText(const char* command, char* answer, int answerSize) override
    {
        sent.emplace_back(command);
        if (transportCode)
            return transportCode;
        const std::string a = Next();
        if (int(a.size()) >= answerSize)
            return TRANSPORT_READ;
        std::memset(answer, 0, size_t(answerSize));
        std::memcpy(answer, a.data(), a.size());
        return TRANSPORT_OK;
    }
    int TransferBinary(const char* command, char* answer, int answerSize, int wantedLength) override
    {
        sent.emplace_back(command);
        wanted.push_back(wantedLength);
        if (transportCode)
            return transportCode;
        const std::string a = Next();
        if (int(a.size()) > answerSize)
            return TRANSPORT_READ;
        std::memset(answer, 0, size_t(answerSize));
        std::memcpy(answer, a.data(), a.size());
        NoteAnswerLength(int(a.size()), false);
        return TRANSPORT_OK;
    }
    int SendOnly(const char* command) override
    {
        sent.emplace_back(command);
        return transportCode ? TRANSPORT_READ : TRANSPORT_OK;
    }

    std::vector<std::string> sent;
    std::vector<int> wanted;
    std::deque<std::string> answers;
    std::string defaultAnswer = "*00\r";
    int transportCode = 0;
    // When set, answers every command not answered by the queue.
    std::function<std::string(const std::string& command)> handler;

private:
    std::string Next()
    {
        if (answers.empty() && handler)
            return handler(sent.back());
        if (answers.empty())
            return defaultAnswer;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
};

// One command method with the line it must send.
struct CommandRow {
    const char* mnemonic;
    std::function<int(CDriverTW2200&)> call;
    std::string line;   // with its CR
    int simResult = 1;  // what the call gives against the simulated instrument
};

std::vector<CommandRow> AllCommandRows();

// A calendar time of the model's ticks.
DATE_TIME At(int y, int mo, int d, int h, int mi, int s, const CInstrumentModel& model = CInstrumentModel::TW8400());
// Levels of the ten channels: kind i % 3 and level i + 0.5, with the selector.
TW2DRV_INF_TRIGGER_LEVEL Levels(int selector);
// "k0, L0, k1, L1, ..." of those levels with the given decimals.
std::string LevelPairs(int decimals);

} // namespace tw8400test
