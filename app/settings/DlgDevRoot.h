#pragma once
// CDlgDevRoot: the page of the device root node: a project's recording
// conditions. How a run is recorded (by the instruments or on the PC), the
// PC sampling interval, where and under which name the recording is
// written, how long a run lasts and how often it repeats, ring recording,
// automatic transfer of instrument recordings, the pre-trigger and the start
// and end triggers; "Equipment addition" connects a further instrument and
// "All" copies settings between the connected ones. Every change is written
// into the node's record at once and, where it concerns them, handed at once
// to the document's connected devices, its calculation manager and its
// spectrum-analysis object. In an analysis window, and while a run goes on,
// the page only shows the settings.

#include "app/settings/DevRootRules.h"
#include "app/settings/DlgSettingsPage.h"
#include "framework/PluginRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CColorButton;
class CDevice;

class CDlgDevRoot : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 163;
    static constexpr int IDC_GROUP = 1354;
    static constexpr int IDC_ADD_EQUIPMENT = 1005;
    static constexpr int IDC_RECORD_MODE = 1251;
    static constexpr int IDC_COPY_ALL = 1248;
    static constexpr int IDC_AUTO_TRANSFER = 1249;
    static constexpr int IDC_US_NOTE = 1197;
    static constexpr int IDC_SPEED_LABEL = 1252;
    static constexpr int IDC_INTERVAL = 1501;
    static constexpr int IDC_UNIT_S = 1509;
    static constexpr int IDC_UNIT_MS = 1510;
    static constexpr int IDC_UNIT_US = 1511;
    static constexpr int IDC_SPEED_NOTE = 1198;
    static constexpr int IDC_DEST_LABEL = 1174;
    static constexpr int IDC_DESTINATION = 1128;
    static constexpr int IDC_FOLDER_LABEL = 1176;
    static constexpr int IDC_FOLDER = 1134;
    static constexpr int IDC_BROWSE = 1139;
    static constexpr int IDC_USER_FOLDER_ON = 1122;
    static constexpr int IDC_USER_FOLDER = 1142;
    static constexpr int IDC_DAY_FOLDER = 1039;
    static constexpr int IDC_DATE_IN_NAME = 1042;
    static constexpr int IDC_FILE_LABEL = 1178;
    static constexpr int IDC_FILE_NAME = 1145;
    static constexpr int IDC_SUFFIX = 1180;
    static constexpr int IDC_RING = 1250;
    static constexpr int IDC_LENGTH_LABEL = 1185;
    static constexpr int IDC_BY_COUNT = 1207;
    static constexpr int IDC_COUNT = 1148;
    static constexpr int IDC_COUNT_NOTE = 1183;
    static constexpr int IDC_BY_TIME = 1208;
    static constexpr int IDC_DAYS = 1150;
    static constexpr int IDC_DAYS_LABEL = 1189;
    static constexpr int IDC_HOURS = 1152;
    static constexpr int IDC_HOURS_LABEL = 1191;
    static constexpr int IDC_MINUTES = 1154;
    static constexpr int IDC_MINUTES_LABEL = 1193;
    static constexpr int IDC_SECONDS = 1156;
    static constexpr int IDC_SECONDS_LABEL = 1187;
    static constexpr int IDC_MS = 1210;
    static constexpr int IDC_MS_LABEL = 1211;
    static constexpr int IDC_US = 1215;
    static constexpr int IDC_US_LABEL = 1221;
    static constexpr int IDC_REPEAT_LABEL = 1195;
    static constexpr int IDC_REPEAT = 1172;
    static constexpr int IDC_REPEAT_UNIT = 1228;
    static constexpr int IDC_PICTURE_GROUP = 1264;
    static constexpr int IDC_PICTURE_LABEL = 1200;
    static constexpr int IDC_PICTURE_DEST = 1161;
    static constexpr int IDC_FRAME_RATE_LABEL = 1202;
    static constexpr int IDC_FRAME_RATE = 1266;
    static constexpr int IDC_TRIGGER_GROUP = 1328;
    static constexpr int IDC_PRE_ON = 1323;
    static constexpr int IDC_PRE_COUNT = 1164;
    static constexpr int IDC_PRE_LABEL = 1204;
    static constexpr int IDC_POST_ON = 1327;
    static constexpr int IDC_POST_COUNT = 1167;
    static constexpr int IDC_POST_LABEL = 1206;
    static constexpr int IDC_START_GROUP = 1329;
    static constexpr int IDC_START_DEVICE_LABEL = 1231;
    static constexpr int IDC_START_DEVICE = 1332;
    static constexpr int IDC_START_CHANNEL = 1333;
    static constexpr int IDC_START_RISING = 1331;
    static constexpr int IDC_START_RISING_LEVEL = 1170;
    static constexpr int IDC_START_RISING_UNIT = 1235;
    static constexpr int IDC_START_FALLING = 1338;
    static constexpr int IDC_START_FALLING_LEVEL = 1237;
    static constexpr int IDC_START_FALLING_UNIT = 1239;
    static constexpr int IDC_END_GROUP = 1330;
    static constexpr int IDC_END_DEVICE_LABEL = 1234;
    static constexpr int IDC_END_DEVICE = 1334;
    static constexpr int IDC_END_CHANNEL = 1336;
    static constexpr int IDC_END_RISING = 1340;
    static constexpr int IDC_END_RISING_LEVEL = 1241;
    static constexpr int IDC_END_RISING_UNIT = 1242;
    static constexpr int IDC_END_FALLING = 1342;
    static constexpr int IDC_END_FALLING_LEVEL = 1244;
    static constexpr int IDC_END_FALLING_UNIT = 1246;
    static constexpr int IDC_TIMER_LABEL = 1257;
    static constexpr int IDC_TIMER = 1254;
    static constexpr int IDC_TIMER_UNIT = 1256;
    static constexpr int IDC_LEVEL_ON = 1345;
    static constexpr int IDC_OK = 1259;
    static constexpr int IDC_CANCEL = 1260;
    static constexpr uintptr_t kRefreshTimer = 1;
    static constexpr uint32_t kRefreshMs = 500;

    // pane: the page in the window's settings pane (made at once); else a
    // modal dialog over parent. parent receives the page's requests.
    CDlgDevRoot(CTreeData& node, platform::MessageTarget* parent, bool pane);
    ~CDlgDevRoot() override;

    // The controls' events as the user causes them (the tests drive them too).
    void OnIntervalChange();
    void OnIntervalLeave();
    void OnUnit(int32_t unit);
    void OnLengthChange(int id);
    void OnRepeatChange();
    // A folder or file name typed (leaving: the user left the edit).
    void OnTextChange(int id, bool leaving);
    // A file or folder name without path parts (no separator, not "." or "..").
    static bool IsPlainName(const std::string& text);
    void OnBrowse();
    void OnFlag(int id);
    void OnLengthKind(bool byTime);
    void OnAutoTransfer();
    void OnRing();
    void OnRecordMode();
    void OnAddEquipment();
    // Tells the user (and true) when the connection chosen is that of a
    // device the project already has.
    bool TellAlreadyInProject(const DevConnectBlock& chosen) const;
    void OnCopySettings();
    void OnTriggerCheck(int id);
    void OnTriggerText(int id);
    void OnTriggerDevice(bool start);
    void OnTriggerChannel(bool start);
    // "OK" keeps what was done; "Cancel" (a modal page) gives the record
    // and trigger block back as they were when the page opened.
    void OnClose(bool keep);
    // Enter: every edit applied; the page stays.
    void Apply();
    // The 500 ms refresh (run state, the devices' limits and count).
    void Refresh();

    const DevRootRules::SamplingLimits& Limits() const { return m_limits; }
    bool IsPageEnabled() const { return m_enabled; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    void OnTimer(uintptr_t id) override;

private:
    bool IsAcquisition() const;
    bool IsIdle() const;
    void MarkModified();
    std::vector<CDevice*> Devices() const;
    std::vector<CDevice*> OpenedDevices() const;
    uint64_t IntervalUs() const;
    bool RefreshLimits();
    void ApplyInterval();
    void CheckInterval();
    void StoreInterval(uint32_t value);
    void ReconcileLength();
    void ReloadLength();
    void RefreshDestination();
    void GiveAutoCopyDir();
    void UpdateByMode();
    void UpdateLengthControls();
    void FillTriggerControls();
    void RefreshUnitTexts();
    void CheckPreTriggerCount();
    // Switches the input method of edit id on or off.
    void EnableInputMethod(int id, bool on);
    // Copies a text edit into its record field when it changed; false when
    // it does not fit (the edit shows the record's text again and, with
    // tell, the user is told).
    bool StoreText(int id, const std::string& text, size_t offset, size_t size, bool tell);
    std::string FieldText(size_t offset, size_t size) const;
    // The trigger block (the node's payload).
    int32_t TriggerI32(size_t offset) const;
    double TriggerF64(size_t offset) const;
    void SetTrigger(size_t offset, int32_t value);
    void SetTriggerF64(size_t offset, double value);
    void SetTriggerI64(size_t offset, int64_t value);
    void ShowUnitButton();
    // Shows the record as it is now in every control.
    void ShowRecord();

    std::vector<std::unique_ptr<CColorButton>> m_units;
    // The record and trigger block as they were when a modal page opened.
    std::vector<uint8_t> m_recordBefore;
    std::vector<uint8_t> m_triggerBefore;
    // Edited values, exchanged with the controls.
    uint32_t m_interval = 0;
    uint32_t m_count = 0;
    uint32_t m_days = 0, m_hours = 0, m_minutes = 0, m_seconds = 0, m_ms = 0, m_us = 0;
    uint32_t m_repeat = 0;
    std::string m_folder, m_fileName, m_userFolder, m_destination, m_pictureDestination;
    int64_t m_ringMinimum = 0;
    DevRootRules::SamplingLimits m_limits;
    int m_triggerDevices = -1;
    bool m_lengthTyped = false;
    // The edit the user is in and what it held when he entered it: a value
    // refused when he leaves it goes back to that, not to what the typing
    // on the way left in the record.
    int m_editId = 0;
    std::string m_editStart;
    bool m_intervalPending = false;
    bool m_enabled = true;
    bool m_filling = false;
    bool m_triggersShown = false;
    // The record as the controls show it.
    std::vector<uint8_t> m_shown;
};
