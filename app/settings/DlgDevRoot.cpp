/*
 * Runs the page of recording conditions and triggers. The node's record and its trigger payload
 * are the store: handlers write into them while the user types or when an edit is left, and
 * members such as m_count are the copies UpdateData puts on screen. An interval change is fitted
 * to the limits of the opened devices, handed to the calculation, the analysis and the devices,
 * and the length is worked out again from it. m_filling marks the page's own writes to its
 * controls, which the change handlers must not take for typing. A timer shows outside changes, and
 * Cancel restores what the constructor saved.
 */
#include "app/settings/DlgDevRoot.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeObject.h"
#include "app/shell/TreeRecord.h"
#include "framework/Amp.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/CopyDevSetDlg.h"
#include "framework/dialogs/FolderDialog.h"
#include "platform/core/Bytes.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>

#include <algorithm>
#include <cstring>

namespace {

using namespace DevRootRules;
using platform::ControlKind;
namespace F = DevRootField;
namespace T = TriggerField;

constexpr uint32_t kClearErrorBack = 0x00EFEFEF;
constexpr const char* kDefaultAddress = "192.168.0.1";
// Where the trigger group stands beside the recording conditions, and how it
// moves under them in the settings pane.
constexpr int kTriggerColumn = 532;
// Moves the trigger group from {532, 4, 838, 384} to {6, 454, 312, 834}: just below the recording
// conditions, which end at 452, and inside the 532 by 840 pane. A change to the layout in
// OnCreateControls has to be matched here and in kPaneSize.
constexpr platform::Size kTriggerShift{526, 450};
constexpr platform::Size kPaneSize{532, 840};
// The cap on the list OnCopySettings hands to its dialog; connected devices beyond it are left
// out.
constexpr int kMaxDocumentDevices = 16;

// The interval is applied by one page at a time: its own message box and
// control updates must not apply it again.
bool g_applyingInterval = false;

// The trigger edges with their level edits and unit texts.
struct Edge {
    // check, level and unit are control ids. flag and value are byte offsets into the trigger
    // block: a 32-bit on/off state and a double for the level.
    int check;
    int level;
    int unit;
    size_t flag;
    size_t value;
};
// OnTriggerCheck and OnTriggerText look an edge up here by its control id, so a control without a
// row changes no edge in the block.
constexpr Edge kEdges[] = {
    {CDlgDevRoot::IDC_START_RISING, CDlgDevRoot::IDC_START_RISING_LEVEL, CDlgDevRoot::IDC_START_RISING_UNIT,
     T::kStartRising, T::kStartRisingLevel},
    {CDlgDevRoot::IDC_START_FALLING, CDlgDevRoot::IDC_START_FALLING_LEVEL, CDlgDevRoot::IDC_START_FALLING_UNIT,
     T::kStartFalling, T::kStartFallingLevel},
    {CDlgDevRoot::IDC_END_RISING, CDlgDevRoot::IDC_END_RISING_LEVEL, CDlgDevRoot::IDC_END_RISING_UNIT,
     T::kEndRising, T::kEndRisingLevel},
    {CDlgDevRoot::IDC_END_FALLING, CDlgDevRoot::IDC_END_FALLING_LEVEL, CDlgDevRoot::IDC_END_FALLING_UNIT,
     T::kEndFalling, T::kEndFallingLevel},
};

// Controls shown only for PC real-time recording: the sampling speed,
// length and repeat, ring, the note, and the trigger group.
constexpr int kSpeedControls[] = {CDlgDevRoot::IDC_SPEED_LABEL, CDlgDevRoot::IDC_INTERVAL, CDlgDevRoot::IDC_UNIT_S,
                                  CDlgDevRoot::IDC_UNIT_MS, CDlgDevRoot::IDC_UNIT_US};
constexpr int kRepeatControls[] = {CDlgDevRoot::IDC_REPEAT_LABEL, CDlgDevRoot::IDC_REPEAT,
                                   CDlgDevRoot::IDC_REPEAT_UNIT};
// Unlike the lists above, these show in both recording modes and are hidden just when the record
// holds neither mode 1 nor mode 2.
constexpr int kFileControls[] = {CDlgDevRoot::IDC_DEST_LABEL,  CDlgDevRoot::IDC_DESTINATION,
                                 CDlgDevRoot::IDC_FOLDER_LABEL, CDlgDevRoot::IDC_FOLDER,
                                 CDlgDevRoot::IDC_BROWSE,      CDlgDevRoot::IDC_FILE_LABEL,
                                 CDlgDevRoot::IDC_FILE_NAME,   CDlgDevRoot::IDC_SUFFIX,
                                 CDlgDevRoot::IDC_USER_FOLDER_ON, CDlgDevRoot::IDC_USER_FOLDER,
                                 CDlgDevRoot::IDC_DAY_FOLDER,  CDlgDevRoot::IDC_DATE_IN_NAME};
// The count and the time controls are shown together in PC mode. Which kind of length is in force
// decides what is enabled, not what is seen.
constexpr int kCountControls[] = {CDlgDevRoot::IDC_BY_COUNT, CDlgDevRoot::IDC_COUNT, CDlgDevRoot::IDC_COUNT_NOTE};
constexpr int kTimeControls[] = {CDlgDevRoot::IDC_BY_TIME,        CDlgDevRoot::IDC_DAYS,
                                 CDlgDevRoot::IDC_DAYS_LABEL,     CDlgDevRoot::IDC_HOURS,
                                 CDlgDevRoot::IDC_HOURS_LABEL,    CDlgDevRoot::IDC_MINUTES,
                                 CDlgDevRoot::IDC_MINUTES_LABEL,  CDlgDevRoot::IDC_SECONDS,
                                 CDlgDevRoot::IDC_SECONDS_LABEL,  CDlgDevRoot::IDC_MS,
                                 CDlgDevRoot::IDC_MS_LABEL,       CDlgDevRoot::IDC_US,
                                 CDlgDevRoot::IDC_US_LABEL};
constexpr int kTriggerControls[] = {
    CDlgDevRoot::IDC_TRIGGER_GROUP,      CDlgDevRoot::IDC_PRE_ON,          CDlgDevRoot::IDC_PRE_COUNT,
    CDlgDevRoot::IDC_PRE_LABEL,          CDlgDevRoot::IDC_POST_ON,         CDlgDevRoot::IDC_POST_COUNT,
    CDlgDevRoot::IDC_POST_LABEL,         CDlgDevRoot::IDC_START_GROUP,     CDlgDevRoot::IDC_START_DEVICE_LABEL,
    CDlgDevRoot::IDC_START_DEVICE,       CDlgDevRoot::IDC_START_CHANNEL,   CDlgDevRoot::IDC_START_RISING,
    CDlgDevRoot::IDC_START_RISING_LEVEL, CDlgDevRoot::IDC_START_RISING_UNIT, CDlgDevRoot::IDC_START_FALLING,
    CDlgDevRoot::IDC_START_FALLING_LEVEL, CDlgDevRoot::IDC_START_FALLING_UNIT, CDlgDevRoot::IDC_END_GROUP,
    CDlgDevRoot::IDC_END_DEVICE_LABEL,   CDlgDevRoot::IDC_END_DEVICE,      CDlgDevRoot::IDC_END_CHANNEL,
    CDlgDevRoot::IDC_END_RISING,         CDlgDevRoot::IDC_END_RISING_LEVEL, CDlgDevRoot::IDC_END_RISING_UNIT,
    CDlgDevRoot::IDC_END_FALLING,        CDlgDevRoot::IDC_END_FALLING_LEVEL, CDlgDevRoot::IDC_END_FALLING_UNIT,
    CDlgDevRoot::IDC_TIMER_LABEL,        CDlgDevRoot::IDC_TIMER,           CDlgDevRoot::IDC_TIMER_UNIT,
    CDlgDevRoot::IDC_LEVEL_ON};
constexpr int kPictureControls[] = {CDlgDevRoot::IDC_PICTURE_GROUP, CDlgDevRoot::IDC_PICTURE_LABEL,
                                    CDlgDevRoot::IDC_PICTURE_DEST, CDlgDevRoot::IDC_FRAME_RATE_LABEL,
                                    CDlgDevRoot::IDC_FRAME_RATE};

// Climbs the parents until a node has none; a node without a parent is its own top.
CTreeData* TopOf(CTreeData& node)
{
    CTreeData* top = &node;
    while (top->Parent())
        top = top->Parent();
    return top;
}

// Takes the first group of that kind directly under the top node. Null when there is no such group
// or it carries no object, so callers have to test the result.
CTreeObject* ObjectOfKind(CTreeData& node, int32_t kind)
{
    CTreeData* group = TopOf(node)->FindNthChildOfKind(kind, 0);
    return group ? group->Object() : nullptr;
}

// Turns the device's integer answer into the yes or no that FillDeviceChannelCombos takes as its
// filter.
bool AcceptTriggerDevice(CDevice& device) { return device.IsTriggerDevice() != 0; }

// The device number in a device list entry: the number after its first two
// characters ("No3:..." is device 3); 0 when there is none.
int DeviceNumberOf(const std::string& entry)
{
    int n = 0;
    // "No12:..." gives 1, then 12, and stops at the colon. The test on n ends the loop after four
    // digits at the latest when the number does not begin with 0, so the value stays at 9999 or
    // less and cannot overflow.
    for (size_t i = 2; i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && n < 1000; ++i)
        n = n * 10 + (entry[i] - '0');
    return n;
}

} // namespace

// A pane creates its window at once and saves nothing, as it has no Cancel to serve. A dialog
// saves the record and the trigger payload here, before its window exists, because OnInitDialog
// may already fit the interval and the length in the record; a later copy would no longer hold
// what the user started from.
CDlgDevRoot::CDlgDevRoot(CTreeData& node, platform::MessageTarget* parent, bool pane)
    : CDlgSettingsPage(node, parent, parent,
                       node.Name().empty() ? SettingsString(IDS_SET_EQUIPMENT_SETTING) : node.Name(), pane)
{
    if (pane) {
        Create();
        return;
    }
    m_recordBefore.assign(node.Record().data(), node.Record().data() + node.Record().size());
    m_triggerBefore = node.Payload();
}

// Done here and not left to the base class: once the base destructor runs, a virtual call no
// longer reaches this class's OnDestroy.
CDlgDevRoot::~CDlgDevRoot() { DestroyWindow(); }

// ---- building -------------------------------------------------------------------------

void CDlgDevRoot::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_GROUP, K::GroupBox, S(IDS_SET_RECORDING_CONDITIONS), {6, 4, 526, 448}},
        {IDC_RECORD_MODE, K::DropList, {}, {16, 24, 226, 48}},
        {IDC_ADD_EQUIPMENT, K::Button, S(IDS_SET_EQUIPMENT_ADDITION), {232, 24, 412, 48}},
        {IDC_COPY_ALL, K::Button, S(IDS_SET_ALL), {418, 24, 516, 48}},
        {IDC_AUTO_TRANSFER, K::CheckBox, S(IDS_SET_AUTO_TRANSFER), {16, 54, 516, 74}},
        {IDC_SPEED_LABEL, K::Static, S(IDS_SET_SAMPLING_SPEED), {16, 82, 160, 102}},
        {IDC_INTERVAL, K::Edit, {}, {164, 80, 234, 102}},
        {IDC_UNIT_S, K::Button, S(IDS_SET_UNIT_S), {240, 79, 280, 103}, kGroup},
        {IDC_UNIT_MS, K::Button, S(IDS_SET_UNIT_MS), {284, 79, 324, 103}},
        {IDC_UNIT_US, K::Button, S(IDS_SET_UNIT_US), {328, 79, 368, 103}},
        {IDC_US_NOTE, K::Static, S(IDS_SET_US_NOTE), {16, 108, 516, 142}, kHidden},
        {IDC_SPEED_NOTE, K::Static, S(IDS_SET_SAME_SPEED_NOTE), {16, 108, 516, 142}},
        {IDC_DEST_LABEL, K::Static, S(IDS_SET_DESTINATION), {16, 150, 200, 170}},
        {IDC_DESTINATION, K::Edit, {}, {204, 148, 516, 170}, kReadOnly},
        {IDC_FOLDER_LABEL, K::Static, S(IDS_SET_OUTPUT_PATH), {16, 178, 200, 198}},
        {IDC_FOLDER, K::Edit, {}, {204, 176, 420, 198}},
        {IDC_BROWSE, K::Button, S(IDS_SET_REFERENCE), {424, 175, 516, 199}},
        {IDC_USER_FOLDER_ON, K::CheckBox, S(IDS_SET_USER_FOLDER), {16, 205, 200, 225}},
        {IDC_USER_FOLDER, K::Edit, {}, {204, 204, 516, 226}},
        {IDC_DAY_FOLDER, K::CheckBox, S(IDS_SET_DAY_FOLDER), {16, 231, 400, 251}},
        {IDC_DATE_IN_NAME, K::CheckBox, S(IDS_SET_DATE_IN_NAME), {16, 256, 400, 276}},
        {IDC_FILE_LABEL, K::Static, S(IDS_SET_FILE_NAME), {16, 284, 200, 304}},
        {IDC_FILE_NAME, K::Edit, {}, {204, 282, 330, 304}},
        {IDC_SUFFIX, K::Static, ".smf", {334, 284, 516, 304}},
        {IDC_RING, K::CheckBox, {}, {16, 311, 516, 331}},
        {IDC_LENGTH_LABEL, K::Static, S(IDS_SET_DATA_LENGTH), {16, 338, 200, 358}},
        {IDC_BY_COUNT, K::Radio, {}, {16, 362, 36, 384}, kGroup},
        {IDC_COUNT, K::Edit, {}, {40, 362, 140, 384}},
        {IDC_COUNT_NOTE, K::Static, S(IDS_SET_COUNT_NOTE), {146, 364, 516, 384}},
        {IDC_BY_TIME, K::Radio, {}, {16, 390, 36, 412}},
        {IDC_DAYS, K::Edit, {}, {40, 390, 80, 412}},
        {IDC_DAYS_LABEL, K::Static, S(IDS_SET_DAY), {83, 392, 113, 412}},
        {IDC_HOURS, K::Edit, {}, {116, 390, 156, 412}},
        {IDC_HOURS_LABEL, K::Static, S(IDS_SET_HOUR), {159, 392, 195, 412}},
        {IDC_MINUTES, K::Edit, {}, {198, 390, 238, 412}},
        {IDC_MINUTES_LABEL, K::Static, S(IDS_SET_MIN_UNIT), {241, 392, 271, 412}},
        {IDC_SECONDS, K::Edit, {}, {274, 390, 314, 412}},
        {IDC_SECONDS_LABEL, K::Static, S(IDS_SET_SEC), {317, 392, 345, 412}},
        {IDC_MS, K::Edit, {}, {348, 390, 388, 412}},
        {IDC_MS_LABEL, K::Static, S(IDS_SET_MS), {391, 392, 417, 412}},
        {IDC_US, K::Edit, {}, {420, 390, 460, 412}},
        {IDC_US_LABEL, K::Static, S(IDS_SET_US), {463, 392, 489, 412}},
        {IDC_REPEAT_LABEL, K::Static, S(IDS_SET_REPEAT_COUNT), {16, 420, 200, 440}},
        {IDC_REPEAT, K::Edit, {}, {204, 418, 264, 440}},
        {IDC_REPEAT_UNIT, K::Static, S(IDS_SET_COUNT), {268, 420, 340, 440}},
        {IDC_PICTURE_GROUP, K::GroupBox, {}, {6, 454, 526, 480}, kHidden},
        {IDC_PICTURE_LABEL, K::Static, {}, {16, 458, 100, 476}, kHidden},
        {IDC_PICTURE_DEST, K::Edit, {}, {104, 456, 400, 476}, kReadOnly | kHidden},
        {IDC_FRAME_RATE_LABEL, K::Static, {}, {404, 458, 440, 476}, kHidden},
        {IDC_FRAME_RATE, K::DropList, {}, {444, 456, 516, 476}, kHidden},
        {IDC_TRIGGER_GROUP, K::GroupBox, S(IDS_SET_TRIGGER), {532, 4, 838, 384}},
        {IDC_PRE_ON, K::CheckBox, S(IDS_SET_PRE_TRIGGER), {542, 24, 662, 44}},
        {IDC_PRE_COUNT, K::Edit, {}, {666, 23, 762, 45}},
        {IDC_PRE_LABEL, K::Static, S(IDS_SET_DATA), {766, 25, 828, 45}},
        {IDC_POST_ON, K::CheckBox, S(IDS_SET_POST_TRIGGER), {542, 51, 662, 71}},
        {IDC_POST_COUNT, K::Edit, {}, {666, 50, 762, 72}},
        {IDC_POST_LABEL, K::Static, S(IDS_SET_DATA), {766, 52, 828, 72}},
        {IDC_START_GROUP, K::GroupBox, S(IDS_SET_START_TRIGGER), {542, 80, 828, 212}},
        {IDC_START_DEVICE_LABEL, K::Static, S(IDS_SET_INPUT_DEVICE), {552, 100, 818, 118}},
        {IDC_START_DEVICE, K::DropList, {}, {552, 120, 682, 144}},
        {IDC_START_CHANNEL, K::DropList, {}, {686, 120, 818, 144}},
        {IDC_START_RISING, K::CheckBox, S(IDS_SET_RISING_EDGE), {552, 152, 666, 172}},
        {IDC_START_RISING_LEVEL, K::Edit, {}, {670, 151, 760, 173}},
        {IDC_START_RISING_UNIT, K::Static, "[V]", {764, 153, 818, 173}},
        {IDC_START_FALLING, K::CheckBox, S(IDS_SET_FALLING_EDGE), {552, 180, 666, 200}},
        {IDC_START_FALLING_LEVEL, K::Edit, {}, {670, 179, 760, 201}},
        {IDC_START_FALLING_UNIT, K::Static, "[V]", {764, 181, 818, 201}},
        {IDC_END_GROUP, K::GroupBox, S(IDS_SET_END_TRIGGER), {542, 218, 828, 350}},
        {IDC_END_DEVICE_LABEL, K::Static, S(IDS_SET_INPUT_DEVICE), {552, 238, 818, 256}},
        {IDC_END_DEVICE, K::DropList, {}, {552, 258, 682, 282}},
        {IDC_END_CHANNEL, K::DropList, {}, {686, 258, 818, 282}},
        {IDC_END_RISING, K::CheckBox, S(IDS_SET_RISING_EDGE), {552, 290, 666, 310}},
        {IDC_END_RISING_LEVEL, K::Edit, {}, {670, 289, 760, 311}},
        {IDC_END_RISING_UNIT, K::Static, "[V]", {764, 291, 818, 311}},
        {IDC_END_FALLING, K::CheckBox, S(IDS_SET_FALLING_EDGE), {552, 318, 666, 338}},
        {IDC_END_FALLING_LEVEL, K::Edit, {}, {670, 317, 760, 339}},
        {IDC_END_FALLING_UNIT, K::Static, "[V]", {764, 319, 818, 339}},
        {IDC_TIMER_LABEL, K::Static, S(IDS_SET_TIMER), {542, 358, 600, 378}},
        {IDC_TIMER, K::Edit, {}, {604, 356, 680, 378}},
        {IDC_TIMER_UNIT, K::Static, S(IDS_SET_SEC), {684, 358, 714, 378}},
        {IDC_LEVEL_ON, K::CheckBox, S(IDS_SET_LEVEL), {724, 358, 828, 378}},
        {IDC_OK, K::Button, S(IDS_SET_OK), {650, 416, 740, 442}},
        {IDC_CANCEL, K::Button, S(IDS_SET_CANCEL), {746, 416, 836, 442}},
    }, {844, 454});
    // In the settings pane the trigger group stands under the recording
    // conditions: the pane scrolls down, never across.
    if (IsChildPage()) {
        // The move goes by position, not by a list of ids: whatever starts at x 532 or further
        // right is shifted. OK and Cancel lie there too and move along, but OnInitDialog hides
        // them in a pane.
        for (int id : ControlIds()) {
            platform::Rect rc = GetControlRect(id);
            if (rc.left < kTriggerColumn)
                continue;
            rc.left -= kTriggerShift.cx;
            rc.right -= kTriggerShift.cx;
            rc.top += kTriggerShift.cy;
            rc.bottom += kTriggerShift.cy;
            MoveControl(id, rc);
        }
        if (QWidget* w = Widget())
            w->setFixedSize(kPaneSize.cx, kPaneSize.cy);
    }
    // The long notes break into lines inside their places.
    for (int id : {IDC_SPEED_NOTE, IDC_US_NOTE})
        if (auto* label = qobject_cast<QLabel*>(Control(id)))
            label->setWordWrap(true);

    // The interval is handled in two steps. Typing just stores the value and notes that it is
    // pending; leaving the edit fits it to the devices, which may bring up a message box that
    // would disturb the typing.
    On(IDC_INTERVAL, platform::Notify::Change, [this] { OnIntervalChange(); });
    On(IDC_INTERVAL, platform::Notify::KillFocus, [this] { OnIntervalLeave(); });
    On(IDC_UNIT_S, platform::Notify::Clicked, [this] { OnUnit(kUnitSecond); });
    On(IDC_UNIT_MS, platform::Notify::Clicked, [this] { OnUnit(kUnitMilli); });
    On(IDC_UNIT_US, platform::Notify::Clicked, [this] { OnUnit(kUnitMicro); });
    for (int id : {IDC_COUNT, IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_MS, IDC_US})
        On(id, platform::Notify::Change, [this, id] { OnLengthChange(id); });
    On(IDC_REPEAT, platform::Notify::Change, [this] { OnRepeatChange(); });
    for (int id : {IDC_COUNT, IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_REPEAT})
        On(id, platform::Notify::KillFocus, [this] { Apply(); });
    // Remembers which edit was entered and with what text. Apply and StoreText go back to this
    // text when they refuse a value, since the record may by then hold something typed halfway.
    for (int id : {IDC_COUNT, IDC_DAYS, IDC_HOURS, IDC_MINUTES, IDC_SECONDS, IDC_MS, IDC_US, IDC_REPEAT, IDC_FOLDER,
                   IDC_USER_FOLDER, IDC_FILE_NAME})
        On(id, platform::Notify::SetFocus, [this, id] {
            m_editId = id;
            m_editStart = GetText(id);
        });
    for (int id : {IDC_FOLDER, IDC_USER_FOLDER, IDC_FILE_NAME}) {
        // While typing, a text that cannot be stored is passed over silently; the same check on
        // leaving tells the user and puts a stored text back.
        On(id, platform::Notify::Change, [this, id] { OnTextChange(id, false); });
        On(id, platform::Notify::KillFocus, [this, id] { OnTextChange(id, true); });
    }
    On(IDC_BROWSE, platform::Notify::Clicked, [this] { OnBrowse(); });
    for (int id : {IDC_USER_FOLDER_ON, IDC_DAY_FOLDER, IDC_DATE_IN_NAME})
        On(id, platform::Notify::Clicked, [this, id] { OnFlag(id); });
    On(IDC_BY_COUNT, platform::Notify::Clicked, [this] { OnLengthKind(false); });
    On(IDC_BY_TIME, platform::Notify::Clicked, [this] { OnLengthKind(true); });
    On(IDC_AUTO_TRANSFER, platform::Notify::Clicked, [this] { OnAutoTransfer(); });
    On(IDC_RING, platform::Notify::Clicked, [this] { OnRing(); });
    On(IDC_RECORD_MODE, platform::Notify::SelChange, [this] { OnRecordMode(); });
    On(IDC_ADD_EQUIPMENT, platform::Notify::Clicked, [this] { OnAddEquipment(); });
    On(IDC_COPY_ALL, platform::Notify::Clicked, [this] { OnCopySettings(); });
    for (int id : {IDC_PRE_ON, IDC_POST_ON, IDC_START_RISING, IDC_START_FALLING, IDC_END_RISING, IDC_END_FALLING,
                   IDC_LEVEL_ON})
        On(id, platform::Notify::Clicked, [this, id] { OnTriggerCheck(id); });
    for (int id : {IDC_PRE_COUNT, IDC_POST_COUNT, IDC_START_RISING_LEVEL, IDC_START_FALLING_LEVEL,
                   IDC_END_RISING_LEVEL, IDC_END_FALLING_LEVEL, IDC_TIMER})
        On(id, platform::Notify::Change, [this, id] { OnTriggerText(id); });
    // A sample count is digits: no input method composes into it while it
    // has the focus; the other fields have theirs again once it leaves.
    On(IDC_PRE_COUNT, platform::Notify::SetFocus, [this] { EnableInputMethod(IDC_PRE_COUNT, false); });
    On(IDC_PRE_COUNT, platform::Notify::KillFocus, [this] { EnableInputMethod(IDC_PRE_COUNT, true); });
    On(IDC_START_DEVICE, platform::Notify::SelChange, [this] { OnTriggerDevice(true); });
    On(IDC_END_DEVICE, platform::Notify::SelChange, [this] { OnTriggerDevice(false); });
    On(IDC_START_CHANNEL, platform::Notify::SelChange, [this] { OnTriggerChannel(true); });
    On(IDC_END_CHANNEL, platform::Notify::SelChange, [this] { OnTriggerChannel(false); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnClose(true); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnClose(false); });
}

bool CDlgDevRoot::OnInitDialog()
{
    // Stays set to the end of this method, because filling the controls below sets off the change
    // handlers, which would otherwise store half-filled values.
    m_filling = true;
    m_folder = FieldText(F::kFolder, F::kFolderSize);
    m_fileName = FieldText(F::kFileName, F::kFileNameSize);
    m_userFolder = FieldText(F::kUserFolder, F::kUserFolderSize);
    m_repeat = 1;
    RefreshLimits();
    m_units.clear();
    for (int id : {IDC_UNIT_S, IDC_UNIT_MS, IDC_UNIT_US}) {
        // m_units owns these button objects. ShowUnitButton reaches them again through their
        // dialog item, so they have to live as long as the controls they are attached to.
        auto button = std::make_unique<CColorButton>();
        button->SubclassDlgItem(id, *this);
        button->SetButtonType(CColorButton::kRadio);
        button->SetOnColor(kToggleOn);
        m_units.push_back(std::move(button));
    }
    SetCheck(IDC_AUTO_TRANSFER, Rec().I32(F::kAutoTransfer) != 0);
    SetCheck(IDC_RING, Rec().I32(F::kRing) != 0);
    FillCombo(IDC_RECORD_MODE, {IDS_SET_INSTRUMENT_RECORDING, IDS_SET_PC_RECORDING});
    for (int id : kPictureControls)
        Show(id, false);
    ApplyInterval();
    ShowUnitButton();
    // Read after ApplyInterval, which may have replaced value and unit together. The clamp is
    // still needed, because ApplyInterval returns at once when the document is not an acquisition.
    const int32_t unit = Rec().I32(F::kIntervalUnit);
    StoreInterval(ClampInterval(Rec().U32(F::kInterval), unit));
    m_interval = Rec().U32(F::kInterval);
    m_lengthTyped = false;
    ReconcileLength();
    RefreshDestination();
    UpdateData(false);
    const std::string name = PageNode().Name();
    SetTitle(name.empty() ? SettingsString(IDS_SET_EQUIPMENT_SETTING) : name);
    // In the settings pane the page stays: it has nothing to close.
    if (IsChildPage())
        for (int id : {IDC_OK, IDC_CANCEL})
            Show(id, false);
    // The first pass decides the enabled state from scratch.
    m_enabled = !(IsIdle() && IsAcquisition());
    // m_enabled was just set to the opposite of the real state, so this call finds a difference
    // and enables or disables the whole page.
    UpdateByMode();
    SetTimer(kRefreshTimer, kRefreshMs);
    m_filling = false;
    // Taken last, since the steps above may have changed the interval and the length in the
    // record. An earlier copy would make the first Refresh take those changes for someone else's.
    m_shown.assign(Rec().data(), Rec().data() + Rec().size());
    return true;
}

// This class calls UpdateData with false, from the members to the controls. The other way goes
// through ReadCount in Apply, which can refuse one edit and still take the rest. The limits here
// match those in Apply and have to change with them.
void CDlgDevRoot::DoDataExchange(platform::DataExchange& dx)
{
    dx.Text(IDC_INTERVAL, m_interval);
    dx.MinMax(m_interval, 1u, 3600u);
    dx.Text(IDC_COUNT, m_count);
    dx.Text(IDC_DAYS, m_days);
    dx.MinMax(m_days, 0u, 999u);
    dx.Text(IDC_HOURS, m_hours);
    dx.MinMax(m_hours, 0u, 23u);
    dx.Text(IDC_MINUTES, m_minutes);
    dx.MinMax(m_minutes, 0u, 59u);
    dx.Text(IDC_SECONDS, m_seconds);
    dx.MinMax(m_seconds, 0u, 59u);
    dx.Text(IDC_MS, m_ms);
    dx.MinMax(m_ms, 0u, 999u);
    dx.Text(IDC_US, m_us);
    dx.MinMax(m_us, 0u, 999u);
    dx.Text(IDC_REPEAT, m_repeat);
    dx.MinMax(m_repeat, 1u, 999u);
    dx.Text(IDC_FOLDER, m_folder);
    dx.Text(IDC_FILE_NAME, m_fileName);
    dx.Text(IDC_USER_FOLDER, m_userFolder);
    dx.Text(IDC_DESTINATION, m_destination);
    dx.MaxChars(m_destination, 260);
    dx.Text(IDC_PICTURE_DEST, m_pictureDestination);
    dx.MaxChars(m_pictureDestination, 260);
}

// ---- document --------------------------------------------------------------------------

bool CDlgDevRoot::IsAcquisition() const { return PageNode().Document() && PageNode().DocumentType() == 0; }

// Together with IsAcquisition this decides whether the page can be edited; UpdateByMode and
// Refresh both test the pair.
bool CDlgDevRoot::IsIdle() const { return SysData().m_nRunState == RUNSTATE_IDLE; }

void CDlgDevRoot::MarkModified()
{
    if (CTreeDocument* doc = PageNode().Document())
        doc->SetModifiedFlag();
}

// Slots without a node or a device are skipped, so a position in this list need not be the
// device's index in the document. Code that needs the index, such as RefreshUnitTexts, asks the
// document for the node. Empty when the page has no channel document.
std::vector<CDevice*> CDlgDevRoot::Devices() const
{
    std::vector<CDevice*> devices;
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode()))
        for (int d = 0; d < doc->GetDeviceCount(); ++d)
            if (CTreeData* n = doc->GetDeviceNode(d); n && n->Device())
                devices.push_back(n->Device());
    return devices;
}

// A nonzero opened state is enough to be counted here, while Refresh waits for the state to be
// exactly 2 before it fills the trigger lists again.
std::vector<CDevice*> CDlgDevRoot::OpenedDevices() const
{
    std::vector<CDevice*> devices;
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode()))
        for (int d = 0; d < doc->GetDeviceCount(); ++d)
            if (CTreeData* n = doc->GetDeviceNode(d); n && n->Device() && n->Record().I32(CTreeRecord::kOpened) != 0)
                devices.push_back(n->Device());
    return devices;
}

uint64_t CDlgDevRoot::IntervalUs() const
{
    return DevRootRules::IntervalUs(Rec().U32(F::kInterval), Rec().I32(F::kIntervalUnit));
}

// ---- interval -----------------------------------------------------------------------------

bool CDlgDevRoot::RefreshLimits()
{
    // Devices not opened put no limit on the interval, so the limits can move when a device opens
    // or closes. The result tells Refresh whether the controls that depend on them need another
    // look.
    const SamplingLimits limits = LimitsOf(OpenedDevices());
    const bool changed = !(limits == m_limits);
    m_limits = limits;
    return changed;
}

// Writes the record alone: clamping, m_interval, the edit and the modified mark are the caller's
// part.
void CDlgDevRoot::StoreInterval(uint32_t value)
{
    Rec().SetU32(F::kInterval, value);
}

// Fits the recorded interval to the current limits, then hands it to the calculation and analysis
// groups and to the devices. If the fit changed it, the record, the member, the edit and the unit
// button follow, and the user is told the range. Nothing happens outside an acquisition document
// or while another call is under way.
void CDlgDevRoot::ApplyInterval()
{
    if (!IsAcquisition() || g_applyingInterval)
        return;
    // Cleared again at the very end. A return added in between has to clear it too, or no page
    // could apply an interval any more.
    g_applyingInterval = true;
    const uint64_t requested = IntervalUs();
    RefreshLimits();
    const uint32_t fitted = FitInterval(requested, m_limits);
    if (fitted != requested) {
        uint32_t value = 0;
        int32_t unit = 0;
        // The fit works in microseconds; this turns its result back into the value and unit pair
        // the record holds. Both have to be written, since the value means nothing without its
        // unit.
        SplitInterval(fitted, value, unit);
        Rec().SetU32(F::kInterval, value);
        Rec().SetI32(F::kIntervalUnit, unit);
        m_interval = value;
        if (IsCreated()) {
            SetText(IDC_INTERVAL, std::to_string(value));
            ShowUnitButton();
        }
        platform::GetUi().MessageBox(
            SettingsFormat(IDS_SET_SAMPLING_RANGE, {IntervalText(m_limits.lower), IntervalText(m_limits.upper)}), {},
            platform::MB_OK | platform::MB_ICONINFORMATION);
        // The recorded length belonged to the interval asked for, so count and time are brought in
        // line with the fitted one.
        ReconcileLength();
    }
    // The longest interval the page takes, 3600 s, is 3,600,000,000 µs and still fits in 32 bits.
    // The cap keeps a larger product from wrapping round to a short interval.
    const uint32_t us = uint32_t(std::min<uint64_t>(IntervalUs(), UINT32_MAX));
    if (CTreeObject* calc = ObjectOfKind(PageNode(), TreeKind::kCalcGroup))
        calc->SetSamplingRate(us);
    if (CTreeObject* analysis = ObjectOfKind(PageNode(), TreeKind::kAnalysisGroup))
        analysis->SetSamplingRate(us);
    // A device that is recording keeps its rate, and one that is not connected is passed over.
    for (CDevice* device : Devices())
        if (device->IsConnect() && device->IsRecording() == 0)
            device->SetSamplingRate(us);
    g_applyingInterval = false;
}

// Informs the user and changes nothing. The PC interval is held against the rate of the document's
// first device alone; an interval equal to it brings no message, and neither does a document
// without a device there.
void CDlgDevRoot::CheckInterval()
{
    const std::vector<CDevice*> devices = Devices();
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    CTreeData* first = doc && doc->GetDeviceCount() > 0 ? doc->GetDeviceNode(0) : nullptr;
    CDevice* device = first ? first->Device() : nullptr;
    if (device && IntervalUs() < device->GetSamplingRate())
        platform::GetUi().MessageBox(SettingsString(IDS_SET_PC_INTERVAL_SHORT), {},
                                     platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CDlgDevRoot::ShowUnitButton()
{
    const int32_t unit = Rec().I32(F::kIntervalUnit);
    // A unit that is neither second nor millisecond is shown as microsecond.
    const int id = unit == kUnitSecond ? IDC_UNIT_S : unit == kUnitMilli ? IDC_UNIT_MS : IDC_UNIT_US;
    if (CColorButton* b = CColorButton::FromDialogItem(this, id))
        b->SetCheck(1);
}

void CDlgDevRoot::OnIntervalChange()
{
    if (m_filling || !IsCreated())
        return;
    uint32_t value = 0;
    // While the user types, a text that is not (yet) a number changes
    // nothing; leaving the edit refuses it.
    if (!ParseCount(GetText(IDC_INTERVAL), value))
        return;
    if (value == Rec().U32(F::kInterval))
        return;
    // The record takes the clamped value at once, while the edit goes on showing what was typed;
    // OnIntervalLeave then writes the stored value back into it.
    value = ClampInterval(value, Rec().I32(F::kIntervalUnit));
    StoreInterval(value);
    m_interval = value;
    MarkModified();
    ReconcileLength();
    // The devices are not told yet. Typing 25 stores 2 and then 25, and just the 25 is handed on
    // when the edit is left or Apply runs.
    m_intervalPending = true;
}

// Finishes what OnIntervalChange began: refuses a text that is no number, stores a value not yet
// taken, and applies the interval if a change is pending. Leaving the edit without a change thus
// sends nothing to the devices.
void CDlgDevRoot::OnIntervalLeave()
{
    if (m_filling || !IsCreated() || !IsAcquisition())
        return;
    uint32_t value = 0;
    if (!ReadCount(IDC_INTERVAL, value, std::to_string(Rec().U32(F::kInterval))))
        return;
    value = ClampInterval(value, Rec().I32(F::kIntervalUnit));
    if (value != Rec().U32(F::kInterval)) {
        StoreInterval(value);
        MarkModified();
        ReconcileLength();
        m_intervalPending = true;
    }
    m_interval = Rec().U32(F::kInterval);
    if (m_intervalPending) {
        ApplyInterval();
        m_intervalPending = false;
    }
    // Read again, because ApplyInterval may have put a fitted value into the record. The edit then
    // shows what is in force, not what was typed.
    m_interval = Rec().U32(F::kInterval);
    SetText(IDC_INTERVAL, std::to_string(m_interval));
    // With the focus on OK or Cancel the page is about to close, and OnClose makes the same check;
    // the user would get the message twice.
    const int focus = GetFocusId();
    if (focus != IDC_OK && focus != IDC_CANCEL)
        CheckInterval();
}

void CDlgDevRoot::OnUnit(int32_t unit)
{
    if (!IsCreated())
        return;
    if (Rec().I32(F::kIntervalUnit) != unit) {
        // The number is kept and just its unit changes, so a value allowed in seconds may be too
        // large for the smaller units: 3600 s becomes 999 ms, not 3,600,000 ms. Going to seconds
        // needs no cut.
        if (unit != kUnitSecond) {
            const uint32_t cut = std::min<uint32_t>(Rec().U32(F::kInterval), 999);
            StoreInterval(cut);
        }
        Rec().SetI32(F::kIntervalUnit, unit);
        MarkModified();
        // Before the length and the pre-trigger count, as the fit may change the interval again
        // and the length is worked out from it.
        ApplyInterval();
        ReconcileLength();
        CheckPreTriggerCount();
        m_interval = Rec().U32(F::kInterval);
        UpdateData(false);
    }
    ShowUnitButton();
    CheckInterval();
}

// ---- length -------------------------------------------------------------------------------

void CDlgDevRoot::ReconcileLength()
{
    // Passes count and time from the record through the rule function, with the interval, the ring
    // setting and whether the user typed the length, and writes both results back. The members are
    // reloaded too, but the edits keep their old text until the next UpdateData.
    Length length;
    length.byTime = Rec().I32(F::kLengthByTime) != 0;
    length.count = Rec().I64(F::kLengthCount);
    length.timeUs = Rec().I64(F::kLengthTime);
    const bool ring = Rec().I32(F::kRing) != 0;
    // Depends on the interval, so it is renewed here together with the caption that names it.
    // Apply uses the kept value as the floor for a count that was not typed.
    m_ringMinimum = RingMinimum(IntervalUs());
    SetText(IDC_RING, SettingsFormat(IDS_SET_RING_CAPTION, {int64_t(m_ringMinimum)}));
    DevRootRules::ReconcileLength(length, IntervalUs(), ring, m_lengthTyped);
    Rec().SetI64(F::kLengthCount, length.count);
    Rec().SetI64(F::kLengthTime, length.timeUs);
    ReloadLength();
}

void CDlgDevRoot::ReloadLength()
{
    // The record holds the count in 64 bits and the member in 32, so it is clamped before the
    // cast; a negative count shows as 0.
    m_count = uint32_t(std::clamp<int64_t>(Rec().I64(F::kLengthCount), 0, kMaxCount));
    const TimeParts t = SplitTime(Rec().I64(F::kLengthTime));
    m_days = t.days;
    m_hours = t.hours;
    m_minutes = t.minutes;
    m_seconds = t.seconds;
    m_ms = t.ms;
    m_us = t.us;
    // A repeat count of 0 in the record shows as 1, and the next Apply then stores the 1.
    m_repeat = std::clamp<uint32_t>(Rec().U32(F::kRepeatCount), 1, 999);
}

void CDlgDevRoot::OnLengthChange(int id)
{
    if (m_filling || !IsCreated())
        return;
    uint32_t value = 0;
    if (!ParseCount(GetText(id), value))
        return;
    // The largest value of the edit that changed: 999 days, 23 hours, 59 minutes or seconds, the
    // full 32 bits for the count, and 999 for milliseconds and microseconds.
    const uint32_t maximum = id == IDC_DAYS ? 999 : id == IDC_HOURS ? 23 : id == IDC_MINUTES || id == IDC_SECONDS ? 59
                             : id == IDC_COUNT                       ? UINT32_MAX
                                                                     : 999;
    // A value out of range is not taken, nor silently moved into it: the
    // user hears of it when leaving the edit.
    if (value > maximum)
        return;
    // A count of 0 does not pass for a typed length, so with the ring on Apply still raises it to
    // the ring minimum.
    if (id != IDC_COUNT || value != 0)
        m_lengthTyped = true;
    Apply();
}

void CDlgDevRoot::OnRepeatChange()
{
    if (m_filling || !IsCreated())
        return;
    uint32_t value = 0;
    if (!ParseCount(GetText(IDC_REPEAT), value) || value < 1 || value > 999)
        return; // refused, saying the range, when the user leaves the edit
    Apply();
}

void CDlgDevRoot::OnLengthKind(bool byTime)
{
    // Count and time both stay in the record, so switching back and forth loses neither. Choosing
    // the kind already in force does not mark the document.
    if (Rec().I32(F::kLengthByTime) != (byTime ? 1 : 0)) {
        Rec().SetI32(F::kLengthByTime, byTime ? 1 : 0);
        MarkModified();
    }
    UpdateLengthControls();
}

// Reads the edits into the members and writes to the record what differs from it. It runs on
// typing, on leaving an edit and from OnOK, so it has to bear being called again with nothing new;
// changed collects the real differences, and the document is marked just for those.
void CDlgDevRoot::Apply()
{
    if (m_filling || !IsCreated())
        return;
    // Apply can be reached with the focus still in the interval edit, for instance from OnOK. The
    // focus is moved off and the leaving step run here, so the length below is worked out with the
    // interval finally in force.
    if (GetFocusId() == IDC_INTERVAL) {
        SetFocus(IDC_SPEED_NOTE);
        OnIntervalLeave();
    }
    if (!IsAcquisition())
        return;
    // Each edit that is not a number is refused by itself; the rest go on.
    struct Part {
        // One edit with the member it fills and the range it accepts, both ends included.
        int id;
        uint32_t* value;
        uint32_t low, high;
    };
    const Part parts[] = {{IDC_COUNT, &m_count, 0, UINT32_MAX}, {IDC_DAYS, &m_days, 0, 999},
                          {IDC_HOURS, &m_hours, 0, 23},        {IDC_MINUTES, &m_minutes, 0, 59},
                          {IDC_SECONDS, &m_seconds, 0, 59},    {IDC_MS, &m_ms, 0, 999},
                          {IDC_US, &m_us, 0, 999},             {IDC_REPEAT, &m_repeat, 1, 999}};
    for (const Part& p : parts) {
        uint32_t v = 0;
        // A value refused goes back to what the edit held when the user
        // entered it (the typing on the way may have changed it).
        const bool typedHere = m_editId == p.id;
        const std::string shown = typedHere ? m_editStart : std::to_string(*p.value);
        // Example: seconds held 30 and the user types 75. The 7 was in range and got stored on the
        // way, the 75 is refused. Since this edit was entered with 30, both the edit and m_seconds
        // go back to 30 and not to the 7.
        if (!ReadCount(p.id, v, shown, p.low, p.high)) {
            if (uint32_t start = 0; typedHere && ParseCount(m_editStart, start) && start >= p.low && start <= p.high)
                *p.value = start;
            continue;
        }
        *p.value = v;
    }
    bool changed = false;
    uint32_t typed = 0;
    // Compared after clamping, because the record holds the clamped value: an edit that still
    // shows a number beyond the range is then no new change.
    if (ParseCount(GetText(IDC_INTERVAL), typed) && ClampInterval(typed, Rec().I32(F::kIntervalUnit)) != Rec().U32(F::kInterval)) {
        StoreInterval(ClampInterval(typed, Rec().I32(F::kIntervalUnit)));
        m_intervalPending = true;
        changed = true;
    }
    // Ahead of the length, which is worked out from the interval that ApplyInterval leaves in the
    // record.
    if (m_intervalPending) {
        ApplyInterval();
        m_intervalPending = false;
    }
    // StoreText has to run for all three names, even when an earlier one has changed. The |= sees
    // to that, where || would stop at the first true.
    changed |= StoreText(IDC_FOLDER, GetText(IDC_FOLDER), F::kFolder, F::kFolderSize, true);
    changed |= StoreText(IDC_USER_FOLDER, GetText(IDC_USER_FOLDER), F::kUserFolder, F::kUserFolderSize, true);
    changed |= StoreText(IDC_FILE_NAME, GetText(IDC_FILE_NAME), F::kFileName, F::kFileNameSize, true);
    const bool ring = Rec().I32(F::kRing) != 0;
    // With a ring minimum of 600, a count of 100 that the user did not type becomes 600. A typed
    // count is left to ReconcileLength, which is told about it.
    if (!m_lengthTyped && ring)
        m_count = uint32_t(std::max<int64_t>(m_count, m_ringMinimum));
    // Count goes before time: when it differs, ReconcileLength reloads the time members from the
    // record as well. The time compared below is then the one from the record, not the one read
    // from the edits.
    if (int64_t(m_count) != Rec().I64(F::kLengthCount)) {
        Rec().SetI64(F::kLengthCount, int64_t(m_count));
        ReconcileLength();
        changed = true;
    }
    const int64_t time = JoinTime({m_days, m_hours, m_minutes, m_seconds, m_ms, m_us});
    if (time != Rec().I64(F::kLengthTime)) {
        Rec().SetI64(F::kLengthTime, time);
        ReconcileLength();
        changed = true;
    }
    // The repeat count has a part in the file name's suffix, so the destination has to be built
    // again.
    if (m_repeat != Rec().U32(F::kRepeatCount)) {
        Rec().SetU32(F::kRepeatCount, m_repeat);
        ReloadLength();
        RefreshDestination();
        changed = true;
    }
    if (changed)
        MarkModified();
    CheckPreTriggerCount();
    // The mark holds for one pass; the next typing sets it again.
    m_lengthTyped = false;
    m_interval = Rec().U32(F::kInterval);
    // UpdateData writes into the same edits whose change handlers call Apply. Without the flag
    // each of these writes would start it again.
    m_filling = true;
    UpdateData(false);
    m_filling = false;
}

// ---- files -----------------------------------------------------------------------------------

std::string CDlgDevRoot::FieldText(size_t offset, size_t size) const
{
    // The record keeps its texts in fixed-size fields in code page 932, while the page and its
    // members work in UTF-8. Reading through here keeps the two apart.
    return platform::GetCp932Field(Rec().data() + offset, size);
}

// "run1" passes and so does an empty text; "a/b", "a\\b", "." and ".." do not. Two dots inside a
// longer name, as in "a..b", are allowed.
bool CDlgDevRoot::IsPlainName(const std::string& text)
{
    return text.find_first_of("/\\") == std::string::npos && text != "." && text != "..";
}

// The common way of folder, user folder and file name into the record. tell is false while the
// user types, when a bad text is simply not taken, and true on leaving, when it is refused with a
// message. The result is true if the given text was stored; the modified mark is left to the
// caller.
bool CDlgDevRoot::StoreText(int id, const std::string& text, size_t offset, size_t size, bool tell)
{
    if (text == FieldText(offset, size))
        return false;
    // A name is one name in the folder shown: path parts would put the
    // recording elsewhere ("../../x"), so they are refused as a whole.
    if (id != IDC_FOLDER && !IsPlainName(text)) {
        if (!tell)
            return false;
        // Back to the name the edit held when the user entered it.
        if (m_editId == id && IsPlainName(m_editStart) && m_editStart != FieldText(offset, size) &&
            platform::Utf8ToCp932(m_editStart).size() <= size - 1) {
            // Example: the edit held "test" and the user typed "a/b". The "a" was a good name and
            // is already in the record, so the entry text "test" is written back and not just left
            // alone.
            platform::PutCp932Field(Rec().data() + offset, size, m_editStart);
            RefreshDestination();
        }
        SetText(id, FieldText(offset, size));
        platform::GetUi().MessageBox(SettingsFormat(IDS_SET_NAME_WITH_PATH, {text}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    const std::string cp932 = platform::Utf8ToCp932(text);
    // Measured in code page 932 bytes, with one byte kept for the end of the text. Three kanji
    // count as 6 bytes here, though they take 9 in UTF-8, so the length of text itself would be
    // the wrong measure.
    if (cp932.size() > size - 1) {
        // Never a silently shortened path: the record keeps its text, and
        // the user hears of it when leaving the edit.
        if (!tell)
            return false;
        SetText(id, FieldText(offset, size));
        platform::GetUi().MessageBox(SettingsFormat(IDS_SET_TEXT_TOO_LONG, {int64_t(size - 1)}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    platform::PutCp932Field(Rec().data() + offset, size, text);
    RefreshDestination();
    return true;
}

void CDlgDevRoot::OnTextChange(int id, bool leaving)
{
    if (m_filling || !IsCreated() || !IsAcquisition() || PageNode().Kind() != TreeKind::kDeviceRoot)
        return;
    // Offset and size are chosen by the same test and have to stay a pair: a size from another
    // field would let the text run into its neighbour.
    const size_t offset = id == IDC_FOLDER ? F::kFolder : id == IDC_USER_FOLDER ? F::kUserFolder : F::kFileName;
    const size_t size = id == IDC_FOLDER ? F::kFolderSize : id == IDC_USER_FOLDER ? F::kUserFolderSize : F::kFileNameSize;
    if (StoreText(id, GetText(id), offset, size, leaving))
        MarkModified();
    // Reloaded from the record whether or not the text was taken, so a refused text does not stay
    // in the members and come back with the next UpdateData.
    m_folder = FieldText(F::kFolder, F::kFolderSize);
    m_userFolder = FieldText(F::kUserFolder, F::kUserFolderSize);
    m_fileName = FieldText(F::kFileName, F::kFileNameSize);
    SetText(IDC_DESTINATION, m_destination);
}

void CDlgDevRoot::OnBrowse()
{
    CFolderDialog dialog(ParentWnd());
    dialog.m_title = SettingsString(IDS_SET_SELECT_OUTPUT_FOLDER);
    dialog.m_path = FieldText(F::kFolder, F::kFolderSize);
    if (dialog.DoModal() != platform::IDOK)
        return;
    const std::string chosen = dialog.GetPathName();
    if (chosen == FieldText(F::kFolder, F::kFolderSize))
        return;
    // A chosen folder goes the same way as a typed one: a path too long for the field is refused
    // with a message, not cut.
    if (StoreText(IDC_FOLDER, chosen, F::kFolder, F::kFolderSize, true)) {
        MarkModified();
        m_folder = chosen;
        UpdateData(false);
    }
}

void CDlgDevRoot::OnFlag(int id)
{
    const size_t offset = id == IDC_USER_FOLDER_ON ? F::kUserFolderFlag
                          : id == IDC_DAY_FOLDER   ? F::kDayFolderFlag
                                                   : F::kDateInName;
    // The record's flag is flipped, and the check box follows it: RefreshDestination sets the
    // three boxes from the record, so box and record cannot drift apart.
    Rec().SetI32(offset, Rec().I32(offset) != 0 ? 0 : 1);
    MarkModified();
    // The flag alone is not enough: on a page shown for reading the edit stays disabled.
    if (id == IDC_USER_FOLDER_ON)
        Enable(IDC_USER_FOLDER, m_enabled && Rec().I32(F::kUserFolderFlag) != 0);
    RefreshDestination();
    UpdateData(false);
}

void CDlgDevRoot::GiveAutoCopyDir()
{
    if (!IsAcquisition())
        return;
    // Uses m_destination, so RefreshDestination has to have built it first. With automatic
    // transfer off the devices are given an empty text.
    const std::string dir = Rec().I32(F::kAutoTransfer) != 0 ? m_destination : std::string();
    for (CDevice* device : Devices())
        device->SetAutoCopyDir(platform::Utf8ToCp932(dir).c_str());
}

// The one place where the destination is built: folder, user folder and day folder if switched on,
// file name, suffix. It has to run after a change to any of these, to the repeat count, to the
// ring or to the date flag. It also works before the window exists; the controls are then left
// out.
void CDlgDevRoot::RefreshDestination()
{
    const CTreeRecord& r = Rec();
    std::string destination =
        DestinationFolder(FieldText(F::kFolder, F::kFolderSize), r.I32(F::kUserFolderFlag) != 0,
                          FieldText(F::kUserFolder, F::kUserFolderSize), r.I32(F::kDayFolderFlag) != 0,
                          SysData().m_strToday);
    if (IsCreated()) {
        SetCheck(IDC_USER_FOLDER_ON, r.I32(F::kUserFolderFlag) != 0);
        SetCheck(IDC_DAY_FOLDER, r.I32(F::kDayFolderFlag) != 0);
        SetCheck(IDC_DATE_IN_NAME, r.I32(F::kDateInName) != 0);
    }
    // A repeat count of 0 is treated as 1, as ReloadLength does for the edit.
    const Suffixes suffix = SuffixOf(std::max<uint32_t>(r.U32(F::kRepeatCount), 1), r.I32(F::kRing) != 0,
                                     r.I32(F::kDateInName) != 0);
    destination += FieldText(F::kFileName, F::kFileNameSize);
    m_destination = destination + suffix.data;
    m_pictureDestination = destination + suffix.picture;
    // Instrument recording is the mode that uses the transfer, and it needs the path just built;
    // in PC mode the devices are not given it from here.
    if (r.I32(F::kRecordMode) == 1)
        GiveAutoCopyDir();
    if (IsCreated()) {
        SetText(IDC_SUFFIX, suffix.data);
        SetText(IDC_DESTINATION, m_destination);
        SetText(IDC_PICTURE_DEST, m_pictureDestination);
    }
    // Devices get the new name just while nothing runs, so a running recording keeps the one it
    // started with.
    if (IsAcquisition() && IsIdle())
        for (CDevice* device : Devices())
            device->SetFileName(platform::Utf8ToCp932(m_destination).c_str());
}

void CDlgDevRoot::OnAutoTransfer()
{
    Rec().SetI32(F::kAutoTransfer, GetCheck(IDC_AUTO_TRANSFER) != 0 ? 1 : 0);
    GiveAutoCopyDir();
    MarkModified();
}

void CDlgDevRoot::OnRing()
{
    Rec().SetI32(F::kRing, GetCheck(IDC_RING) != 0 ? 1 : 0);
    MarkModified();
    // Comes first because it disables the repeat edit while the ring is on and builds the suffix
    // for it. The length is then worked out under the new ring setting.
    UpdateByMode();
    ReconcileLength();
    // The values just worked out have to be in the edits before Apply runs, as Apply reads the
    // edits back. Otherwise it would take the old texts for a change by the user.
    m_filling = true;
    UpdateData(false);
    m_filling = false;
    Apply();
}

// ---- mode and enabling -------------------------------------------------------------------------

void CDlgDevRoot::OnRecordMode()
{
    const int32_t state = SysData().m_nRunState;
    // While a device or PC recording runs the mode stays as it is, and UpdateByMode below sets the
    // list back to the record's mode.
    if (state != RUNSTATE_DEV_RECORD && state != RUNSTATE_PC_RECORD) {
        // The second row is mode 2, PC recording; the first row, or no selection, is mode 1,
        // instrument recording.
        const int32_t mode = GetCurSel(IDC_RECORD_MODE) == 1 ? 2 : 1;
        Rec().SetI32(F::kRecordMode, mode);
        PageNode().SetName(SettingsString(mode == 2 ? IDS_SET_PC_RECORDING : IDS_SET_INSTRUMENT_RECORDING));
        PageNode().FixNameDbcsTail();
        PageNode().MarkDocumentModified();
        if (IsAcquisition())
            for (CDevice* device : Devices())
                if (device->IsConnect() && device->IsRecording() == 0)
                    device->SetRecordMode(mode);
    }
    UpdateByMode();
    m_filling = true;
    UpdateData(false);
    m_filling = false;
}

// Brings the page in line with the recording mode and the run state: first what is shown, then the
// trigger values and the destination, last what is enabled. It reads the record and not the list
// box, so it can be called whenever either may have changed.
void CDlgDevRoot::UpdateByMode()
{
    const int32_t mode = Rec().I32(F::kRecordMode);
    const bool pc = mode == 2;
    const bool any = mode == 1 || mode == 2;
    // A mode other than 1 or 2 leaves the list without a selection, and the controls shown for
    // either mode are hidden.
    SetCurSel(IDC_RECORD_MODE, mode == 1 ? 0 : mode == 2 ? 1 : -1);
    for (int id : kSpeedControls)
        Show(id, pc);
    Show(IDC_LENGTH_LABEL, pc);
    Show(IDC_US_NOTE, false);
    for (int id : kRepeatControls)
        Show(id, pc);
    Show(IDC_RING, pc);
    Show(IDC_SPEED_NOTE, pc);
    for (int id : kFileControls)
        Show(id, any);
    Show(IDC_AUTO_TRANSFER, mode == 1);
    for (int id : kTriggerControls)
        Show(id, pc);
    // The trigger controls are filled when they come into view.
    if (pc && !m_triggersShown)
        FillTriggerControls();
    // Leaving PC mode clears this, so a return to it fills the triggers with fresh values.
    m_triggersShown = pc;
    RefreshDestination();
    UpdateLengthControls();
    const bool enabled = IsIdle() && IsAcquisition();
    // The sweep over the whole page is made just when the state flips. It also runs when the page
    // turns read-only, and then nothing below enables a control again.
    if (enabled != m_enabled) {
        m_enabled = enabled;
        for (int id : ControlIds())
            Enable(id, enabled);
        // A page shown for reading only still closes.
        Enable(IDC_CANCEL, true);
    }
    // Has to follow the sweep, which has switched everything on; these are the exceptions that
    // depend on single settings.
    if (m_enabled) {
        Enable(IDC_USER_FOLDER, Rec().I32(F::kUserFolderFlag) != 0);
        // Microseconds are offered if the shortest interval the devices allow is below 1000 µs,
        // that is 1 ms.
        Enable(IDC_UNIT_US, m_limits.lower < 1000);
        // The ring and a repeat count exclude each other.
        Enable(IDC_REPEAT, !Rec().I32(F::kRing));
        for (const Edge& e : kEdges) {
            Enable(e.level, TriggerI32(e.flag) != 0);
            Enable(e.unit, TriggerI32(e.flag) != 0);
        }
        Enable(IDC_PRE_COUNT, TriggerI32(T::kPreOn) != 0);
        Enable(IDC_PRE_LABEL, TriggerI32(T::kPreOn) != 0);
        // The call further up ran before the sweep, which may have enabled both kinds of length.
        // This one disables the kind not chosen again.
        UpdateLengthControls();
    }
}

void CDlgDevRoot::UpdateLengthControls()
{
    const bool pc = Rec().I32(F::kRecordMode) == 2;
    const bool byTime = Rec().I32(F::kLengthByTime) != 0;
    CheckRadioButton(IDC_BY_COUNT, IDC_BY_TIME, byTime ? IDC_BY_TIME : IDC_BY_COUNT);
    for (int id : kCountControls)
        Show(id, pc);
    for (int id : kTimeControls)
        Show(id, pc);
    // On a disabled page just the visibility and the radio mark are updated; enabling the edits
    // here would open a read-only page.
    if (!m_enabled)
        return;
    Enable(IDC_COUNT, !byTime);
    Enable(IDC_COUNT_NOTE, !byTime);
    // The radio button itself is left out, or a page set to a count could not be switched to a
    // time.
    for (int id : kTimeControls)
        if (id != IDC_BY_TIME)
            Enable(id, byTime);
    const bool micro = m_limits.lower < 1000;
    // After the loop on purpose: it has just enabled these two with the other time controls,
    // though a microsecond part makes sense just with devices that go below 1 ms.
    Enable(IDC_US, byTime && micro);
    Enable(IDC_US_LABEL, byTime && micro);
}

void CDlgDevRoot::ShowRecord()
{
    // The earlier state is put back at the end and not simply cleared, so a caller that is itself
    // filling the page keeps its protection.
    const bool filling = m_filling;
    m_filling = true;
    m_folder = FieldText(F::kFolder, F::kFolderSize);
    m_fileName = FieldText(F::kFileName, F::kFileNameSize);
    m_userFolder = FieldText(F::kUserFolder, F::kUserFolderSize);
    m_interval = Rec().U32(F::kInterval);
    ReloadLength();
    SetCheck(IDC_AUTO_TRANSFER, Rec().I32(F::kAutoTransfer) != 0);
    SetCheck(IDC_RING, Rec().I32(F::kRing) != 0);
    ShowUnitButton();
    m_triggersShown = false; // the trigger controls are filled again
    UpdateByMode();
    UpdateData(false);
    m_filling = filling;
    m_shown.assign(Rec().data(), Rec().data() + Rec().size());
}

void CDlgDevRoot::Refresh()
{
    // What another window or command changed in the record is shown, unless
    // the user is typing into the page.
    const bool typing = HasControl(GetFocusId()) && KindOf(GetFocusId()) == platform::ControlKind::Edit;
    // The comparison also finds a different length. The page's own edits differ from m_shown as
    // well, so they lead to one ShowRecord once the focus is outside an edit, and that takes a new
    // copy.
    if (!typing && !std::equal(m_shown.begin(), m_shown.end(), Rec().data(), Rec().data() + Rec().size()))
        ShowRecord();
    const bool enabled = IsIdle() && IsAcquisition();
    // Notices the start and end of a run, which no control of this page reports.
    if (enabled != m_enabled)
        UpdateByMode();
    if (RefreshLimits()) {
        if (m_enabled)
            Enable(IDC_UNIT_US, m_limits.lower < 1000);
        UpdateLengthControls();
    }
    // The triggers show in PC mode alone, so their lists need no care in the other one.
    if (Rec().I32(F::kRecordMode) != 2)
        return;
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    const int count = doc ? doc->GetDeviceCount() : 0;
    // m_triggerDevices is the device count when the lists were last filled. A different count
    // means that a device came or went.
    if (count == m_triggerDevices)
        return;
    // Until each device has reached the opened state 2 the lists stay as they are. The count is
    // not noted when this gives up, so the next timer tick tries again.
    for (int d = 0; d < count; ++d) {
        CTreeData* n = doc->GetDeviceNode(d);
        if (!n || n->Record().I32(CTreeRecord::kOpened) != 2)
            return;
    }
    FillTriggerControls();
}

void CDlgDevRoot::OnTimer(uintptr_t id)
{
    if (id == kRefreshTimer)
        Refresh();
}

// ---- triggers ----------------------------------------------------------------------------------

int32_t CDlgDevRoot::TriggerI32(size_t offset) const
{
    // The payload may be empty or shorter than a full block, for a node whose triggers were not
    // set yet. A field beyond its end reads as 0, which the page shows as switched off.
    const std::vector<uint8_t>& block = PageNode().Payload();
    return offset + 4 <= block.size() ? platform::GetI32LE(block.data() + offset) : 0;
}

double CDlgDevRoot::TriggerF64(size_t offset) const
{
    const std::vector<uint8_t>& block = PageNode().Payload();
    return offset + 8 <= block.size() ? platform::GetF64LE(block.data() + offset) : 0.0;
}

namespace {
// The node's trigger block with one field changed.
template <typename Put>
void EditTrigger(CTreeData& node, size_t offset, size_t width, Put put)
{
    // Works on a copy and hands the whole block back. A missing or short payload first grows to
    // full size with zeros, so the first setting creates the block, while a longer one keeps its
    // tail. A field that would not fit is not written.
    std::vector<uint8_t> block = node.Payload();
    if (block.size() < TriggerField::kSize)
        block.resize(TriggerField::kSize, 0);
    if (offset + width <= block.size())
        put(block.data() + offset);
    node.SetPayload(std::move(block));
}
} // namespace

void CDlgDevRoot::SetTrigger(size_t offset, int32_t value)
{
    EditTrigger(PageNode(), offset, 4, [value](uint8_t* p) { platform::PutI32LE(p, value); });
}

void CDlgDevRoot::SetTriggerF64(size_t offset, double value)
{
    EditTrigger(PageNode(), offset, 8, [value](uint8_t* p) { platform::PutF64LE(p, value); });
}

void CDlgDevRoot::SetTriggerI64(size_t offset, int64_t value)
{
    EditTrigger(PageNode(), offset, 8, [value](uint8_t* p) { platform::PutI64LE(p, value); });
}

void CDlgDevRoot::FillTriggerControls()
{
    const bool filling = m_filling;
    m_filling = true;
    // Refresh comes here when the devices have changed, so the interval is fitted to the new
    // limits and passed to the devices that just came in.
    ApplyInterval();
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    // Lets Refresh see later that the number of devices has changed.
    m_triggerDevices = doc ? doc->GetDeviceCount() : 0;
    SetCheck(IDC_PRE_ON, TriggerI32(T::kPreOn) != 0);
    SetText(IDC_PRE_COUNT, std::to_string(TriggerI32(T::kPreCount)));
    SetCheck(IDC_POST_ON, TriggerI32(T::kPostOn) != 0);
    SetText(IDC_POST_COUNT, std::to_string(TriggerI32(T::kPostCount)));
    for (const Edge& e : kEdges) {
        SetCheck(e.check, TriggerI32(e.flag) != 0);
        ShowNumber(e.level, TriggerF64(e.value), "%.4f");
    }
    {
        const std::vector<uint8_t>& block = PageNode().Payload();
        // The timer is a 64-bit field, read here with the same test against the block's end as in
        // TriggerI32.
        const int64_t timer = T::kTimerSeconds + 8 <= block.size() ? platform::GetI64LE(block.data() + T::kTimerSeconds) : 0;
        SetText(IDC_TIMER, std::to_string(timer));
    }
    SetCheck(IDC_LEVEL_ON, TriggerI32(T::kLevelOn) != 0);
    if (doc) {
        // d and c are copies: whatever the call does to them, the block keeps its stored device
        // and channel until the user picks another.
        int d = TriggerI32(T::kStartDevice), c = TriggerI32(T::kStartChannel);
        FillDeviceChannelCombos(*doc, *this, IDC_START_DEVICE, IDC_START_CHANNEL, d, c, AcceptTriggerDevice);
        d = TriggerI32(T::kEndDevice);
        c = TriggerI32(T::kEndChannel);
        FillDeviceChannelCombos(*doc, *this, IDC_END_DEVICE, IDC_END_CHANNEL, d, c, AcceptTriggerDevice);
    }
    // UpdateByMode does this too, but Refresh calls this method directly, without it.
    if (m_enabled)
        for (const Edge& e : kEdges) {
            Enable(e.level, TriggerI32(e.flag) != 0);
            Enable(e.unit, TriggerI32(e.flag) != 0);
        }
    RefreshUnitTexts();
    m_filling = filling;
}

void CDlgDevRoot::RefreshUnitTexts()
{
    const std::vector<CDevice*> devices = Devices();
    // Gives the unit in brackets, such as "[V]", for a device and channel counted from 0. An index
    // outside the document, a device without amplifiers or one that gives no range yields "[]", so
    // a stored trigger may point at a device that is gone.
    auto unitOf = [&](int32_t d, int32_t c) {
        ChannelDocument* doc = ChannelDocumentOf(PageNode());
        CTreeData* n = doc && d >= 0 && d < doc->GetDeviceCount() ? doc->GetDeviceNode(d) : nullptr;
        CDevice* device = n ? n->Device() : nullptr;
        if (!device || device->GetAmpNum() <= 0)
            return std::string("[]");
        DISP_RANGE range;
        // The block counts channels from 0 and this call from 1: stored channel 0 asks for 1.
        if (!device->GetAmpDispInf(c + 1, range))
            return std::string("[]");
        return "[" + range.unit + "]";
    };
    const std::string start = unitOf(TriggerI32(T::kStartDevice), TriggerI32(T::kStartChannel));
    const std::string end = unitOf(TriggerI32(T::kEndDevice), TriggerI32(T::kEndChannel));
    // The rising and falling edge of a trigger watch the same channel, so they share its unit.
    for (int id : {IDC_START_RISING_UNIT, IDC_START_FALLING_UNIT})
        SetText(id, start);
    for (int id : {IDC_END_RISING_UNIT, IDC_END_FALLING_UNIT})
        SetText(id, end);
}

void CDlgDevRoot::CheckPreTriggerCount()
{
    if (!IsAcquisition())
        return;
    int32_t largest = 0;
    const std::vector<uint8_t>& block = PageNode().Payload();
    // The call below receives a bare pointer without a length, so a block that is too short must
    // not reach it.
    if (block.size() < 128)
        return;
    // An answer other than 0 means the requested count cannot be kept; the largest possible one
    // replaces it in the block and in the edit. IsAcquisition above has already made sure that
    // there is a document.
    if (PageNode().Document()->CheckPreTriggerRequest(block.data(), &largest) != 0) {
        SetTrigger(T::kPreCount, largest);
        if (IsCreated())
            SetText(IDC_PRE_COUNT, std::to_string(largest));
    }
}

void CDlgDevRoot::OnTriggerCheck(int id)
{
    const int state = GetCheck(id) != 0 ? 1 : 0;
    switch (id) {
    case IDC_PRE_ON:
        SetTrigger(T::kPreOn, state);
        Enable(IDC_PRE_COUNT, state != 0);
        Enable(IDC_PRE_LABEL, state != 0);
        break;
    case IDC_POST_ON: SetTrigger(T::kPostOn, state); break;
    case IDC_LEVEL_ON: SetTrigger(T::kLevelOn, state); break;
    default:
        // Switching an edge off disables its level and unit but leaves the level in the block, so
        // it is there again when the edge is switched back on.
        for (const Edge& e : kEdges)
            if (e.check == id) {
                SetTrigger(e.flag, state);
                Enable(e.level, state != 0);
                Enable(e.unit, state != 0);
            }
        break;
    }
    MarkModified();
}

// Stores a count, the timer or a level as it is typed. A text that is not yet a number changes
// nothing, and the block keeps the last good value.
void CDlgDevRoot::OnTriggerText(int id)
{
    if (m_filling || !IsCreated())
        return;
    const std::string text = GetText(id);
    if (id == IDC_PRE_COUNT || id == IDC_POST_COUNT) {
        uint32_t value = 0;
        // The counts are stored as signed 32-bit numbers, so anything above 2,147,483,647 is not
        // taken; the cast would turn it negative.
        if (!ParseCount(text, value) || value > uint32_t(INT32_MAX))
            return;
        SetTrigger(id == IDC_PRE_COUNT ? T::kPreCount : T::kPostCount, int32_t(value));
        // The pre-trigger count has an upper limit that depends on the document, so it may be
        // lowered right after it is stored.
        if (id == IDC_PRE_COUNT)
            CheckPreTriggerCount();
    } else if (id == IDC_TIMER) {
        uint32_t value = 0;
        if (!ParseCount(text, value))
            return;
        SetTriggerI64(T::kTimerSeconds, int64_t(value));
    } else {
        double value = 0;
        if (!ParseNumber(text, value))
            return;
        for (const Edge& e : kEdges)
            if (e.level == id)
                SetTriggerF64(e.value, value);
    }
    MarkModified();
}

void CDlgDevRoot::OnTriggerDevice(bool start)
{
    const int list = start ? IDC_START_DEVICE : IDC_END_DEVICE;
    const int sel = GetCurSel(list);
    if (sel < 0)
        return;
    // The list holds just the devices AcceptTriggerDevice lets through, so its row is not the
    // device's index. The number is taken from the entry's text instead: "No3:..." is stored as 2.
    const int number = DeviceNumberOf(GetItemText(list, sel));
    if (number < 1)
        return;
    SetTrigger(start ? T::kStartDevice : T::kEndDevice, number - 1);
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode())) {
        int d = number - 1;
        int c = TriggerI32(start ? T::kStartChannel : T::kEndChannel);
        // The channel list belongs to the device, so it is filled again for the new one, starting
        // from the channel stored so far.
        FillDeviceChannelCombos(*doc, *this, list, start ? IDC_START_CHANNEL : IDC_END_CHANNEL, d, c,
                                AcceptTriggerDevice);
    }
    RefreshUnitTexts();
    MarkModified();
}

void CDlgDevRoot::OnTriggerChannel(bool start)
{
    const int list = start ? IDC_START_CHANNEL : IDC_END_CHANNEL;
    const int row = GetCurSel(list);
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    if (row < 0 || !doc)
        return;
    // A row of the channel list can be translated just together with the device it was filled for,
    // which is why the stored device is read first.
    const int d = TriggerI32(start ? T::kStartDevice : T::kEndDevice);
    SetTrigger(start ? T::kStartChannel : T::kEndChannel, ChannelFromListPosition(row, d, *doc));
    RefreshUnitTexts();
    MarkModified();
}

// ---- devices -----------------------------------------------------------------------------------

void CDlgDevRoot::OnAddEquipment()
{
    // The message line starts empty for what the connection may report.
    SysData().SetLastErrorText("", kClearErrorBack);
    uint8_t* block = Rec().data() + F::kConnectBlock;
    // Fills in a default connection the first time. The address is copied without its ending zero,
    // so the 16 bytes are cleared beforehand and the rest of them ends the text.
    if (platform::GetU16LE(block + 8) == 0) {
        platform::PutU16LE(block + 8, 1);
        std::memset(block + 12, 0, 16);
        std::memcpy(block + 12, kDefaultAddress, std::strlen(kDefaultAddress));
    }
    // The dialog gets a copy. The record's block changes after OK and after the check for a
    // duplicate, so a cancelled or refused choice leaves it as it was.
    DevConnectBlock connect;
    std::memcpy(connect.data(), block, F::kConnectBlockSize);
    CConnectDevDlg dialog(ParentWnd());
    dialog.SetConnectInf(connect);
    if (dialog.DoModal() != platform::IDOK)
        return;
    DevConnectBlock chosen;
    if (!dialog.GetConnectInf(chosen))
        return;
    if (TellAlreadyInProject(chosen))
        return;
    std::memcpy(block, chosen.data(), F::kConnectBlockSize);
    MarkModified();
    // What is passed on is a pointer into this node's record, not a copy; the record has to stay
    // alive, with the block unchanged, until the request has been handled.
    PostRequest(ParentWnd(), kAddObject, reinterpret_cast<intptr_t>(block));
}

bool CDlgDevRoot::TellAlreadyInProject(const DevConnectBlock& chosen) const
{
    // One instrument is one device: a second device on the same connection
    // would take its answers from the first's.
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    if (!doc)
        return false;
    tConnectInf wanted;
    wanted.SetBytes(0, chosen.data() + CTreeRecord::kBlockConnectInf, CTreeRecord::kBlockConnectInfSize);
    const int32_t series = platform::GetI32LE(chosen.data() + CTreeRecord::kBlockSeries);
    for (int d = 0; d < doc->GetDeviceCount(); ++d) {
        CTreeData* node = doc->GetDeviceNode(d);
        if (!node || !node->Device())
            continue;
        const uint8_t* block = node->Record().data() + CTreeRecord::kConnectBlock;
        tConnectInf held;
        held.SetBytes(0, block + CTreeRecord::kBlockConnectInf, CTreeRecord::kBlockConnectInfSize);
        // Two connections are the same if series and kind agree and then the USB number or, for
        // the other kinds, the text. The same text under another series thus counts as a different
        // instrument.
        if (platform::GetI32LE(block + CTreeRecord::kBlockSeries) != series || held.GetKind() != wanted.GetKind())
            continue;
        const bool same = wanted.GetKind() == tConnectInf::kUsb ? held.GetUsbDeviceNo() == wanted.GetUsbDeviceNo()
                                                                : held.GetText() == wanted.GetText();
        if (!same)
            continue;
        const std::string where = wanted.GetKind() == tConnectInf::kUsb
                                      ? "USB " + std::to_string(wanted.GetUsbDeviceNo())
                                      : wanted.GetText();
        // Devices are numbered from 1 for the user, so index 0 is named as device 1. The text goes
        // to the message line and to a box, and the result tells OnAddEquipment to stop.
        const std::string text =
            SettingsFormat(IDS_SET_ALREADY_IN_PROJECT, {where, int64_t(d + 1), node->Name()});
        SysData().SetLastErrorText(text, kMessageErrorBack);
        platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return true;
    }
    return false;
}

void CDlgDevRoot::OnCopySettings()
{
    if (!IsAcquisition())
        return;
    std::vector<CDevice*> connected;
    // The dialog receives pointers to the document's own devices, so these have to stay in place
    // until DoModal returns.
    for (CDevice* device : Devices())
        if (device->IsConnect() && int(connected.size()) < kMaxDocumentDevices)
            connected.push_back(device);
    if (connected.empty())
        return;
    CCopyDevSetDlg dialog(nullptr);
    dialog.SetData(connected.data(), int(connected.size()));
    dialog.DoModal();
}

// ---- ending ------------------------------------------------------------------------------------

void CDlgDevRoot::OnOK() { Apply(); }

// A pane stays where it is, whatever asks it to cancel.
void CDlgDevRoot::OnCancel()
{
    if (IsChildPage())
        return;
    OnClose(false);
}

// On OK there is nothing left to copy, since the edits went into the record while they were typed
// or left. On Cancel the saved record and trigger block go back, if either has changed.
void CDlgDevRoot::OnClose(bool keep)
{
    CheckInterval();
    // Stopped before the record is put back, so that no Refresh works on the page while it closes.
    KillTimer(kRefreshTimer);
    if (IsChildPage())
        return;
    if (!keep && !m_recordBefore.empty()) {
        CTreeRecord& r = Rec();
        // Compares over the saved length, which relies on the record still being at least as long
        // as when the page was made.
        const bool changed = !std::equal(m_recordBefore.begin(), m_recordBefore.end(), r.data()) ||
                             m_triggerBefore != PageNode().Payload();
        if (changed) {
            std::copy(m_recordBefore.begin(), m_recordBefore.end(), r.data());
            PageNode().SetPayload(m_triggerBefore);
            // The devices and objects take the conditions back too.
            ApplyInterval();
            RefreshDestination();
            PageNode().MarkDocumentModified();
        }
    }
    EndDialog(keep ? platform::IDOK : platform::IDCANCEL);
}

// Covers a window that goes away without OnClose, for example from the destructor.
void CDlgDevRoot::OnDestroy() { KillTimer(kRefreshTimer); }

void CDlgDevRoot::EnableInputMethod(int id, bool on)
{
    QWidget* edit = Control(id);
    if (!edit)
        return;
    edit->setAttribute(Qt::WA_InputMethodEnabled, on);
    // With the focus already in the edit, the input method has to be told to ask again whether it
    // is enabled here; otherwise it learns of it when the focus next comes in.
    if (edit->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}
