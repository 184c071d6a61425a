#pragma once
// CDevSetTW2200Dlg: the instrument's device settings ("Data memory"): its
// comment, the sampling (A/D integral time, scan interval, the individual
// scan interval of PC recording) and the conditions of the instrument's
// own memory recording (file name, iterations, storage, write mode and, on
// the TW8400 family, the three multi-scan groups). From it the user lists
// the instrument's files, finishes an automatic recording file and assigns
// the modules to scan groups. The device keeps one modeless window for the
// settings pane and runs a modal one from the window's menu. One source
// serves both families; the TW2200 family's form has no storage, write
// mode, multi-scan groups or OK and Cancel, and shows the file size.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "TW8400/dialogs/NumericCombo.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "framework/dialogs/BitImgBtn.h"
#include "framework/dialogs/DevSetDlg.h"

class CDevTW2200;
class CDevSetTW8400MultiScanDlg;
class CDriverTW2200;
class CRevisionValDlg;

class CDevSetTW2200Dlg : public CDevSetDlg {
public:
    static constexpr uint32_t kTemplate = 104;
    // Page of the view the device can switch the window to.
    static constexpr int kPageFour = 4;
    // Posted by the device when the chosen memory card is missing.
    static constexpr uint32_t kMsgMemoryCardMissing = 0x5F5;
    static constexpr int kGroups = 3;

    enum : int {
        IDC_COMMENT = 10002,
        IDC_ADDRESS = 10004,
        IDC_INSTRUMENT_GROUP = 10005,
        IDC_SAMPLING_GROUP = 10006,
        IDC_AD_TIME = 10008,
        IDC_SCAN_INTERVAL = 10010,
        IDC_INDIVIDUAL_INTERVAL = 10011,
        IDC_STORAGE = 10013,
        IDC_WRITE_MODE = 10014,
        IDC_MEMORY_GROUP = 10021,
        IDC_FILE_SIZE_LABEL = 10022,
        IDC_FILE_SIZE = 10023,
        IDC_FILE_SIZE_RANGE = 10024,
        IDC_ITERATIONS_LABEL = 10025,
        IDC_ITERATIONS = 10026,
        IDC_ITERATIONS_RANGE = 10027,
        IDC_FREE_SPACE_LABEL = 10028,
        IDC_FREE_SPACE = 10029,
        IDC_MAX_DATA_LABEL = 10030,
        IDC_MAX_DATA = 10031,
        IDC_STORAGE_LABEL = 10032,
        IDC_WRITE_MODE_LABEL = 10033,
        IDC_FILE_NAME = 10911,
        IDC_FILE_NAME_LABEL = 1074,
        IDC_DAT = 1075,
        IDC_FILE_NAME_LENGTH = 1076,
        IDC_TRANSFER = 1096,
        IDC_APPLY = 1127,
        IDC_UNDO = 1128,
        IDC_RECORD_CONDITIONS = 1135,
        IDC_AUTO_RECORD = 1217,
        IDC_MULTI_SCAN_GROUP = 1298,
        IDC_MULTI_SCAN = 1299,
        IDC_TABS = 1300,
        IDC_GROUP_SETTINGS = 1301,
        IDC_OK = 1302,
        IDC_CANCEL = 1303,
        IDC_REVISION_FRAME = 12001,
        // Captions of this layout.
        IDC_ADDRESS_LABEL = 10040,
        IDC_COMMENT_LABEL = 10041,
        IDC_AD_TIME_LABEL = 10042,
        IDC_SCAN_INTERVAL_LABEL = 10043,
        IDC_SECONDS = 10044,
    };

    // Modeless form, made with Create.
    CDevSetTW2200Dlg(platform::MessageTarget* parent, CDriverTW2200* driver);
    // Modal form, run with DoModal: pcSamplingUs is the period of PC
    // recording the sampling check compares the instrument's scan with.
    CDevSetTW2200Dlg(int enable, CDevice* device, uint32_t pcSamplingUs, platform::MessageTarget* parent,
                     uint32_t ownerMsg, platform::MessageTarget* ownerWnd);
    ~CDevSetTW2200Dlg() override;

    void SetDriver(CDriverTW2200* driver) { m_driver = driver; }
    CDriverTW2200* GetDriver() const { return m_driver; }
    // Switches the window to one of its pages.
    virtual void ShowPage(int page) { m_page = page; }
    int GetPage() const { return m_page; }
    uint32_t GetPcSamplingPeriod() const { return m_pcSamplingUs; }
    bool IsReducedForm() const;

    // 0: the controls from the device; 1: the controls into the device.
    int UpdateDlgData(int save) override;
    // Takes the controls and, on a live idle instrument, sends the device
    // settings, the record intervals and the memory recording; 1 when the
    // instrument took them (or there was nothing to send), else 0. On a
    // live instrument that is recording or busy it takes and sends nothing: 0.
    int Apply() override;
    // keepComment: the comment stays editable whatever enable says.
    void EnableDialog(int enable, int keepComment) override;
    // Shows and enables what the device's record mode offers.
    void UpdateRecordModeControls();

    // The user's actions (tests call them as the controls would).
    // Apply, saying so when the instrument is busy; true when applied.
    bool OnApplyButton();
    // Closes the window only when Apply succeeded: a refused apply keeps
    // what the user typed in front of the user.
    void OnOkButton();
    void OnTransfer();
    void OnFinishAutoRecord();
    void OnMultiScanSwitch();
    void OnGroupSettings();
    void OnCommentKillFocus();
    void OnFileNameKillFocus();
    // Warns when PC recording samples faster than the instrument scans.
    void SamplingCheck();
    void FillScanIntervalCombo(int32_t adCode);
    void UpdateScanIntervalField();
    void UpdateMaxDataCount();
    void UpdateFreeSpace();
    void ShowMultiScanPage();

    CNumericCombo& ScanIntervalField() { return m_scanInterval; }
    CNumericEdit& FileSizeField() { return m_fileSize; }
    CNumericEdit& IterationsField() { return m_iterations; }
    CDevSetTW8400MultiScanDlg* GetMultiScanPage(int group) const;
    CRevisionValDlg* GetRevisionDlg() const { return m_revision.get(); }
    // The A/D integral time code of the selected entry.
    int32_t SelectedAdCode() const;
    // The storage chosen (1 main unit when none is chosen; always 1 in the TW2200 family).
    int32_t SelectedStorage() const;

protected:
    bool HasTemplate() const override { return true; }
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroyChild() override;
    void OnSize(int, int) override { NotifyOwnerResized(); }

private:
    CDevTW2200* Dev() const;
    void CreateTemplate(bool reduced);
    void FillIntegralTimeCombo();
    void FillStorageCombos();
    // The time-correction page of an analysed recording, above the memory recording.
    void MakeRevisionPage();
    void SetUpMultiScanPages();
    void PlaceOkCancel();
    void LoadFromDevice();
    void SaveToDevice();
    void ShowMemoryControls(bool show, bool forceButtons);
    void EnableMemoryControls(bool enable, bool keepConditions);
    // The instrument's own recording conditions, in their sheet.
    void OnRecordConditions();
    // The window as high as what it shows, its buttons at the bottom.
    void FitToShownControls();
    void OnCommand(int id, uint16_t code);
    // The settings changed: the device's owner hears 12.
    void PostSettingsChanged();
    int32_t ScanIntervalTicks() const;

    CDriverTW2200* m_driver = nullptr;
    int m_enable = 0;
    uint32_t m_pcSamplingUs = 0;
    int m_page = 0;
    bool m_modal = false;
    CNumericCombo m_scanInterval;
    CNumericEdit m_fileSize;
    CNumericEdit m_iterations;
    CBitImgBtn m_transfer;
    std::array<std::unique_ptr<CDevSetTW8400MultiScanDlg>, kGroups> m_pages;
    bool m_pagesMade = false;
    std::unique_ptr<CRevisionValDlg> m_revision;
};
