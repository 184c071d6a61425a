#pragma once
// CSetEnvDlg: the program's "Customize" dialog. It edits the environment
// settings kept in the INI file (work folder, writing settings to the
// device, line thickness, scale font, print options) on three tabs, writes
// them all back on OK and hands them to the program as one tEnv record.

#include <memory>

#include "framework/dialogs/EnvRecord.h"
#include "platform/ui/Dialog.h"

class CSetEnvAlarmDlg;
class CSetEnvDrawDlg;
class CSetEnvPrintDlg;
class CSetEnvSystemDlg;

class CSetEnvDlg : public platform::Dialog {
public:
    static constexpr int IDD = 1410;
    static constexpr int IDC_TABS = 1040;
    enum Page { kDraw = 0, kSystem = 1, kPrint = 2, kAlarm = 3 };

    // Reads the defaults, then the INI file.
    explicit CSetEnvDlg(platform::MessageTarget* parent = nullptr);
    ~CSetEnvDlg() override;

    void SetDefaultData();
    // Each key read with the field's value as its default; a number outside
    // its range leaves the field as it was.
    void LoadData();
    // Writes every key; false (with the reason) when the INI file cannot be written.
    bool SaveData(std::string* error = nullptr);
    int GetData(tEnv* env) const;
    int SetData(const tEnv* env);
    void SelectPage(int page);
    int GetShownPage() const;

    CSetEnvDrawDlg& DrawPage() { return *m_draw; }
    CSetEnvSystemDlg& SystemPage() { return *m_system; }
    CSetEnvPrintDlg& PrintPage() { return *m_print; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void GivePages();

    tEnv m_env;
    std::unique_ptr<CSetEnvDrawDlg> m_draw;
    std::unique_ptr<CSetEnvSystemDlg> m_system;
    std::unique_ptr<CSetEnvPrintDlg> m_print;
    std::unique_ptr<CSetEnvAlarmDlg> m_alarm;
};
