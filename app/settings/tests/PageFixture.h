#pragma once
// What the settings pages' tests share: devices that record what a page
// hands them, calculation and analysis objects that record their interval, a
// document presenting the devices, a project tree with a display window, a
// window that carries out the pages' requests as the program's frames do,
// the user's hands (typing, clicking, leaving an edit) and a check that a
// page's controls neither overlap nor cut their texts.

#include <gtest/gtest.h>

#include "app/draw/tests/DrawKitFakes.h"
#include "app/settings/DlgSettingsPage.h"
#include "app/settings/LiveShownRange.h"
#include "app/settings/tests/PageInput.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeMapObject.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/ScriptedUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// A device as the settings pages see it: its sampling limits and what the
// pages give it.
class PageDevice : public KitDevice {
public:
    PageDevice(int channels, FakeAlarmTimers* timers) : KitDevice(channels, timers) {}
    int IsConnect() override { return connected; }
    int IsRecording() override { return recording; }
    int IsTriggerDevice() override { return trigger; }
    uint32_t GetMaxSamplingRate() override { return shortest; }
    uint32_t GetMinSamplingRate() override { return longest; }
    uint32_t GetSamplingRatePitch() override { return step; }
    uint32_t GetSamplingRate() override { return own; }
    int SetSamplingRate(uint32_t us) override
    {
        intervals.push_back(us);
        return 1;
    }
    void SetFileName(const char* path) override { fileName = path ? path : ""; }
    int SetAutoCopyDir(const char* dir) override
    {
        copyDir = dir ? dir : "";
        return 1;
    }
    int SetRecordMode(int mode) override
    {
        modes.push_back(mode);
        return 1;
    }

    int connected = 1;
    int recording = 0;
    int trigger = 1;
    uint32_t shortest = 1000;
    uint32_t longest = 3'600'000'000u;
    uint32_t step = 1000;
    uint32_t own = 1000;
    std::vector<uint32_t> intervals;
    std::string fileName;
    std::string copyDir = "<unset>";
    std::vector<int> modes;
};

// A calculation manager or spectrum-analysis object: the intervals it was given.
class IntervalObject : public CTreeObject {
public:
    IntervalObject(std::vector<uint32_t>& log, const int& channels) : m_log(log), m_channels(channels) {}
    void Destroy() override { delete this; }
    void SetSamplingRate(uint32_t us) override { m_log.push_back(us); }
    int GetChannelCount() override { return m_channels; }

private:
    std::vector<uint32_t>& m_log;
    const int& m_channels;
};

// Hands the prepared devices to the device nodes (KitHost) and makes the
// calculation and analysis objects that note their interval.
class PageHost : public KitHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        if (init.kind == TreeKind::kCalcGroup)
            return new IntervalObject(calcIntervals, calcChannels);
        if (init.kind == TreeKind::kAnalysisGroup)
            return new IntervalObject(analysisIntervals, noChannels);
        if (init.kind == TreeKind::kMapSheet)
            return new CTreeMapObject(init.owner, init.noticeMessage, nullptr, init.runningNumber);
        return nullptr;
    }
    int MaxChannelCount() override { return channelSlots; }
    std::vector<uint32_t> calcIntervals;
    std::vector<uint32_t> analysisIntervals;
    int calcChannels = 0;
    int noChannels = 0;
    int channelSlots = 32;
};

class PageDocument : public KitDocument, public LiveShownRange {
public:
    // The samples an acquisition window holds and the first one it shows.
    bool HeldSamples(int64_t& first, int64_t& count) const override
    {
        first = heldFirst;
        count = held;
        return held > 0;
    }
    int64_t ShownFirst() const override { return shownFirst; }
    void SetShownFirst(int64_t first) override { shownFirst = first; }
    int64_t heldFirst = 0;
    int64_t held = 0;
    int64_t shownFirst = kFollowNewest;

    // "CH<n>:D<d>", the form the channel list reads its channel number from.
    std::string GetChannelNodeName(int d, int c) const override
    {
        return "CH" + std::to_string(c + 1) + ":D" + std::to_string(d + 1);
    }
    void SetModifiedFlag() override { ++modified; }
    void UpdateAllViews() override { ++updates; }
    int CheckPreTriggerRequest(const uint8_t* block, int32_t* largest) override
    {
        int32_t count = 0;
        std::memcpy(&count, block + 4, 4);
        if (count <= preTriggerLimit)
            return 0;
        *largest = preTriggerLimit;
        return -1;
    }
    int modified = 0;
    int updates = 0;
    int32_t preTriggerLimit = 1'000'000;
};

// A window that carries out the pages' requests at once, as the program's
// frames do: adds under a node, deletes a node, notes the rest.
class RequestWindow : public platform::MessageTarget {
public:
    struct Request {
        uintptr_t code;
        intptr_t lParam;
    };
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    std::vector<Request> requests;
    std::vector<CTreeData*> opened; // nodes whose advanced page was asked for
    int previews = 0;
    // How many children an add request may still make (-1: no limit).
    int addBudget = -1;
};

// A project tree: device root, devices, calculation and analysis groups, a
// window root with one display window whose sheet group holds the sheets.
struct PageTree {
    FakeAlarmTimers timers;
    PageHost host;
    PageDocument doc;
    std::unique_ptr<CTreeData> root;
    CTreeData* deviceRoot = nullptr;
    CTreeData* calcGroup = nullptr;
    CTreeData* analysisGroup = nullptr;
    CTreeData* windowRoot = nullptr;
    CTreeData* window = nullptr;
    CTreeData* sheetGroup = nullptr;

    explicit PageTree(int type = 0);
    ~PageTree();
    PageDevice* AddDevice(int channels, const std::string& name);
    CTreeData* Add(CTreeData* parent, int32_t kind, const std::string& name = {});
    CTreeData* AddSheet(int32_t kind, const std::string& name, int items);
};

// The record bytes of node.
std::vector<uint8_t> Bytes(const CTreeData& node);

// Controls that are shown and overlap (group boxes aside, which frame
// others), leave the page, or whose caption or items do not fit; empty
// when the page is clean.
std::vector<std::string> LayoutFaults(platform::Dialog& page);

// The answers of the user to modal questions, checked at the end.
class ScriptedUser : public platform::ScriptedUi {
public:
    ScriptedUser();
    ~ScriptedUser() override;
};

} // namespace pagetest
