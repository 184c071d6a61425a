#pragma once
// An interval-statistics dialog for tests: it keeps its sheet, its shown
// state, its calculation state and how often its button was updated.

#include "app/shell/GlblSysData.h"

#include <cstdint>

class FakeStatDialog : public IntervalStatDialog {
public:
    void SetTarget(CTreeData* node) override
    {
        target = node;
        show = node ? 5 : 0;
    }
    CTreeData* GetTarget() const override { return target; }
    int GetShowState() const override { return show; }
    uint32_t SyncCursorRange() override { return mask; }
    void UpdateCalcButton() override { ++buttonUpdates; }
    int GetCalcState() const override { return calcState; }
    void SetCalcState(int state) override { calcState = state; }
    CTreeData* target = nullptr;
    int show = 0;
    uint32_t mask = 0x21;
    int calcState = 0;
    int buttonUpdates = 0;
};
