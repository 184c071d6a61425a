#pragma once
// CCSVSheet: the two-page window in which the user confirms the options of
// a CSV import: the options on the first page, the channels found and a
// preview of the file on the second. Finish hands the options back.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/FileGeneric.h"
#include "platform/ui/Dialog.h"

class CPageCSV1;
class CPageCSV2;

class CCSVSheet : public platform::Dialog {
public:
    static constexpr int ID_WIZBACK = 12323;
    static constexpr int ID_WIZNEXT = 12324;
    static constexpr int ID_WIZFINISH = 12325;
    static constexpr uint32_t PSWIZB_BACK = 1;
    static constexpr uint32_t PSWIZB_NEXT = 2;
    static constexpr uint32_t PSWIZB_FINISH = 4;

    CCSVSheet(const CSV_IMPORT_OPTIONS& options, const std::string& path, CFileGeneric* import, int channelCount);
    ~CCSVSheet() override;

    const CSV_IMPORT_OPTIONS& GetOptions() const { return m_options; }
    CPageCSV1& Page1() { return *m_page1; }
    CPageCSV2& Page2() { return *m_page2; }
    // 0 or 1, the page shown.
    int GetActiveIndex() const { return m_active; }
    // Which of Back, Next and Finish the current page offers.
    void SetWizardButtons(uint32_t flags);
    uint32_t GetWizardButtons() const { return m_buttons; }

    void PressBack();
    void PressNext();
    void PressFinish();
    // Enter, also from a page: the focused button, else the offered one.
    void PressEnter() override;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void SetActivePage(int index);

    CSV_IMPORT_OPTIONS m_options;
    std::unique_ptr<CPageCSV2> m_page2;
    std::unique_ptr<CPageCSV1> m_page1;
    int m_active = 0;
    uint32_t m_buttons = 0;
};
