/*
 * Plays the spreadsheet: the transfer's thread makes the DDE calls, while the test's thread holds
 * pokes, schedules failures and reads the results. Strings and conversations are numbered from 1
 * and kept in maps, so 0 can mean failure, and whatever is left in the maps was not freed or
 * closed. One mutex guards the log, the maps and the counters; a second serves the hold alone, so
 * the log can be read while a poke waits. Text, Topic and Failing expect their caller to hold the
 * first.
 */
#pragma once
// A spreadsheet behind the DDE client interface: it keeps a log of the
// conversation as the transfer holds it (connects, disconnects, executes and
// pokes, with every handle written as the text it stands for), refuses
// columns beyond the sheet's 256th, and fails the calls a test schedules with
// the error it names. Every string handle must be freed again.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/DdeClient.h"

class FakeWorkbook : public platform::DdeClient {
public:
    // What a scheduled failure applies to.
    enum class Call { Connect, Execute, Poke, String };

    bool Initialize(std::string&) override
    {
        Log("init");
        return true;
    }
    void Uninitialize() override { Log("uninit"); }
    bool StartServer(const std::string& path, std::string& error) override
    {
        std::lock_guard g(m_lock);
        m_log.push_back("start " + path);
        if (failStart)
            error = "cannot start";
        return !failStart;
    }
    // Each call makes a new handle, even for a text already held, so each needs its own
    // FreeString. A scheduled failure returns 0 and stores nothing.
    platform::DdeString CreateString(const std::string& text) override
    {
        std::lock_guard g(m_lock);
        if (Failing(Call::String))
            return 0;
        m_strings[++m_next] = text;
        ++m_created;
        return m_next;
    }
    void FreeString(platform::DdeString h) override
    {
        std::lock_guard g(m_lock);
        m_strings.erase(h);
    }
    platform::DdeConversation Connect(platform::DdeString service, platform::DdeString topic) override
    {
        std::lock_guard g(m_lock);
        // Logged before the call can fail, so refused attempts show too. A service of 0 stands for
        // any service and is written as *.
        m_log.push_back("connect " + (service ? Text(service) : std::string("*")) + " " + Text(topic));
        if (Failing(Call::Connect))
            return 0;
        const platform::DdeConversation c = ++m_nextConversation;
        m_open[c] = Text(topic);
        return c;
    }
    void Disconnect(platform::DdeConversation c) override
    {
        std::lock_guard g(m_lock);
        // The topic has to be read before the erase. A conversation that is not open is logged
        // with an empty one.
        m_log.push_back("disconnect " + m_open[c]);
        m_open.erase(c);
    }
    bool Execute(platform::DdeConversation c, const std::string& command, uint32_t timeoutMs) override
    {
        std::lock_guard g(m_lock);
        m_log.push_back("execute " + Topic(c) + " " + command + (timeoutMs == platform::kDdeAsync ? " async" : ""));
        // A closed conversation is refused before Failing is asked, so it uses up no scheduled
        // failure.
        if (!m_open.count(c)) {
            m_error = platform::DMLERR_NO_CONV_ESTABLISHED;
            return false;
        }
        // Counts the attempt, even if a scheduled failure then refuses it. Save.As is a different
        // command and is not counted.
        if (command == "[Save]")
            ++saves;
        return !Failing(Call::Execute);
    }
    bool Poke(platform::DdeConversation c, platform::DdeString item, const std::string& text, uint32_t) override
    {
        {
            // A held workbook answers no poke until it is let go (or long after).
            std::unique_lock h(m_holdLock);
            m_holdCv.wait_for(h, std::chrono::seconds(30), [this] { return !m_hold; });
        }
        std::lock_guard g(m_lock);
        const std::string name = Text(item);
        if (logPokes)
            m_log.push_back("poke " + Topic(c) + " " + name + " " + text);
        // Refused attempts count too, which is how a test sees retries.
        ++pokes;
        if (!m_open.count(c)) {
            m_error = platform::DMLERR_NO_CONV_ESTABLISHED;
            return false;
        }
        // "R5C257:R5C257": the sheet has 256 columns.
        const size_t at = name.rfind('C');
        // The digits after the last C give the last column: 257 in the example, 4 in "R7C1:R7C4",
        // 1 in "R1C1".
        if (at != std::string::npos && std::stoi(name.substr(at + 1)) > 256) {
            m_error = platform::DMLERR_NOTPROCESSED + 100;
            return false;
        }
        if (Failing(Call::Poke))
            return false;
        // Only an accepted poke gets here, and it is kept even while logPokes is off.
        lastRow = name;
        lastRowText = text;
        return true;
    }
    uint32_t LastError() const override { return m_error; }
    std::string LastErrorText() const override { return "fake error " + std::to_string(m_error); }

    // While held, pokes wait: the transfer thread stands still.
    void Hold(bool on)
    {
        {
            std::lock_guard h(m_holdLock);
            m_hold = on;
        }
        // Wakes a waiting poke, which checks m_hold again and goes on only if the hold is lifted.
        m_holdCv.notify_all();
    }

    // The next calls of a kind fail with error, one per entry.
    void FailNext(Call call, std::vector<uint32_t> errors)
    {
        std::lock_guard g(m_lock);
        for (uint32_t e : errors)
            m_failures[call].push_back(e);
    }
    std::vector<std::string> Log()
    {
        std::lock_guard g(m_lock);
        return m_log;
    }
    void ClearLog()
    {
        std::lock_guard g(m_lock);
        m_log.clear();
    }
    size_t LiveStrings()
    {
        std::lock_guard g(m_lock);
        return m_strings.size();
    }
    size_t OpenConversations()
    {
        std::lock_guard g(m_lock);
        return m_open.size();
    }
    int Saves()
    {
        std::lock_guard g(m_lock);
        return saves;
    }
    int Pokes()
    {
        std::lock_guard g(m_lock);
        return pokes;
    }
    std::string LastRow()
    {
        std::lock_guard g(m_lock);
        return lastRow + " " + lastRowText;
    }

    bool failStart = false;
    bool logPokes = true;

private:
    // Takes m_lock itself, so it must not be called where that is already held; such methods add
    // to m_log directly.
    void Log(const std::string& line)
    {
        std::lock_guard g(m_lock);
        m_log.push_back(line);
    }
    // A handle used after FreeString appears in the log as freed, with its number, so a comparison
    // of the log shows it.
    std::string Text(platform::DdeString h) const
    {
        const auto it = m_strings.find(h);
        return it == m_strings.end() ? "<freed " + std::to_string(h) + ">" : it->second;
    }
    std::string Topic(platform::DdeConversation c) const
    {
        const auto it = m_open.find(c);
        return it == m_open.end() ? "<closed>" : it->second;
    }
    // Takes the oldest scheduled error of this kind. With none left it clears m_error, so an
    // earlier failure does not linger after a call that succeeds.
    bool Failing(Call call)
    {
        auto& q = m_failures[call];
        if (q.empty()) {
            m_error = platform::DMLERR_NO_ERROR;
            return false;
        }
        m_error = q.front();
        q.pop_front();
        return true;
    }

    std::mutex m_holdLock;
    std::condition_variable m_holdCv;
    bool m_hold = false;
    std::mutex m_lock;
    std::vector<std::string> m_log;
    std::map<platform::DdeString, std::string> m_strings;
    std::map<platform::DdeConversation, std::string> m_open;
    std::map<Call, std::deque<uint32_t>> m_failures;
    platform::DdeString m_next = 0;
    platform::DdeConversation m_nextConversation = 0;
    uint32_t m_error = platform::DMLERR_NO_ERROR;
    int m_created = 0;
    int saves = 0;
    int pokes = 0;
    std::string lastRow;
    std::string lastRowText;
};
