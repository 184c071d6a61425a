#pragma once
// What the CSV conversion needs of the progress window of a run (in the
// program, the framework's CDlgProgress): a text line, a count of the samples
// done out of a total, and a Stop button that posts the cancel message to the
// dialog. Made by MakeCsvProgressWindow; tests put their own maker in its
// place.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform { class MessageTarget; }

class CsvProgressWindow {
public:
    virtual ~CsvProgressWindow() = default;
    // Shows the window over owner; its Stop button posts cancelMessage to
    // owner. False when it cannot be shown (the run goes on without it).
    virtual bool Create(platform::MessageTarget* owner, uint32_t cancelMessage, const std::string& caption,
                        const std::string& text) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual int64_t SetAllSize(int64_t total) = 0;
    virtual int64_t GetAllSize() const = 0;
    virtual int64_t AddSize(int64_t amount) = 0;
    virtual void Close() = 0;
};

using CsvProgressMaker = std::function<std::unique_ptr<CsvProgressWindow>()>;
std::unique_ptr<CsvProgressWindow> MakeCsvProgressWindow();
// Replaces the maker (null: the program's own window again).
void SetCsvProgressMaker(CsvProgressMaker maker);
