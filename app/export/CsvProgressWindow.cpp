#include "app/export/CsvProgressWindow.h"

#include <QWidget>

#include "platform/ui/Dialog.h"

namespace {

CsvProgressMaker& Maker()
{
    static CsvProgressMaker maker;
    return maker;
}

// The program's progress window: a text line, a bar, "done/total" and Stop.
class ProgressDialog : public CsvProgressWindow, private platform::Dialog {
public:
    static constexpr int IDC_READOUT = 2303;
    static constexpr int IDC_BAR = 2304;
    static constexpr int IDC_STOP = 2305;
    static constexpr int IDC_TEXT = 2306;

    bool Create(platform::MessageTarget* owner, uint32_t cancelMessage, const std::string& caption,
                const std::string& text) override
    {
        SetTitle(caption);
        m_owner = owner;
        m_cancel = cancelMessage;
        if (!Dialog::Create())
            return false;
        SetText(text);
        Widget()->setWindowModality(Qt::NonModal);
        Widget()->show();
        return true;
    }
    void SetText(const std::string& text) override { Dialog::SetText(IDC_TEXT, text); }
    int64_t SetAllSize(int64_t total) override
    {
        m_total = total;
        m_done = 0;
        Show();
        return m_total;
    }
    int64_t GetAllSize() const override { return m_total; }
    int64_t AddSize(int64_t amount) override
    {
        m_done += amount;
        Show();
        return m_done;
    }
    void Close() override { DestroyWindow(); }

private:
    void OnCreateControls() override
    {
        AddControl(IDC_TEXT, platform::ControlKind::Static, {}, platform::Place{0, 0, 1, 2});
        AddControl(IDC_BAR, platform::ControlKind::Progress, {}, platform::Place{1, 0, 1, 2});
        AddControl(IDC_READOUT, platform::ControlKind::Static, {}, platform::Place{2, 0});
        AddControl(IDC_STOP, platform::ControlKind::Button, "Stop", platform::Place{2, 1});
        On(IDC_STOP, platform::Notify::Clicked, [this] {
            if (m_owner && m_cancel)
                m_owner->Post(m_cancel, 0, 0);
        });
        if (QWidget* bar = Control(IDC_BAR))
            bar->setMinimumWidth(320);
    }
    void OnOK() override {}
    void OnCancel() override {}
    void Show()
    {
        Dialog::SetText(IDC_READOUT, std::to_string(m_done) + "/" + std::to_string(m_total));
        SetPos(IDC_BAR, m_total > 0 ? int(double(m_done) / double(m_total) * 100.0) : 0);
    }

    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_cancel = 0;
    int64_t m_total = 0;
    int64_t m_done = 0;
};

} // namespace

std::unique_ptr<CsvProgressWindow> MakeCsvProgressWindow()
{
    if (Maker())
        return Maker()();
    return std::make_unique<ProgressDialog>();
}

void SetCsvProgressMaker(CsvProgressMaker maker) { Maker() = std::move(maker); }
