/*
 * Hands out the progress window of a run: from the maker installed in a shared static, or else a
 * wrapper around CDlgProgress. The wrapper works without a window too: text is then dropped and
 * the total is kept in the wrapper itself.
 */
#include "app/export/CsvProgressWindow.h"

#include "framework/dialogs/DlgProgress.h"

namespace {

CsvProgressMaker& Maker()
{
    static CsvProgressMaker maker;
    return maker;
}

// The program's progress window: the framework's, with its Stop button.
class ProgressDialog : public CsvProgressWindow {
public:
    ~ProgressDialog() override { Close(); }

    bool Create(platform::MessageTarget* owner, uint32_t cancelMessage, const std::string& caption,
                const std::string& text) override
    {
        Close();
        auto window = std::make_unique<CDlgProgress>(owner);
        // On failure the unique_ptr still owns the window and deletes it.
        if (!window->Create(owner, cancelMessage, caption.c_str(), text.c_str()))
            return false;
        m_window = window.release();
        m_owned = owner == nullptr; // one made with an owner deletes itself as it closes
        return true;
    }
    void SetText(const std::string& text) override
    {
        if (m_window)
            m_window->SetText(text.c_str());
    }
    // A total set before Create stays in m_total and is not handed to the window.
    int64_t SetAllSize(int64_t total) override { return m_window ? m_window->SetAllSize(total) : m_total = total; }
    int64_t GetAllSize() const override { return m_window ? m_window->GetAllSize() : m_total; }
    int64_t AddSize(int64_t amount) override { return m_window ? m_window->AddSize(amount) : 0; }
    void Close() override
    {
        CDlgProgress* window = m_window;
        // Cleared first, so a repeated Close, such as the destructor's, finds nothing to do.
        m_window = nullptr;
        if (!window)
            return;
        window->Close();
        // Deleting a window made with an owner would free it twice.
        if (m_owned)
            delete window;
    }

private:
    CDlgProgress* m_window = nullptr;
    bool m_owned = false;
    int64_t m_total = 0;
};

} // namespace

std::unique_ptr<CsvProgressWindow> MakeCsvProgressWindow()
{
    // An empty std::function tests false; calling it would throw.
    if (Maker())
        return Maker()();
    return std::make_unique<ProgressDialog>();
}

void SetCsvProgressMaker(CsvProgressMaker maker) { Maker() = std::move(maker); }
