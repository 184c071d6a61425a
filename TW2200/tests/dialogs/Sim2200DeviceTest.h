#pragma once
// What the TW2200 family's window tests share: a device of the family
// opened over TCP on the simulated instrument with ten voltage channels,
// its initial read done, the instrument's log of received lines cleared,
// and message boxes and modal windows scripted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

class Sim2200DeviceTest : public ::testing::Test {
protected:
    Sim2200DeviceTest() : m_sim(kxsim::SimDialect::Tw2200()) {}
    // What the instrument is set to before the device reads it.
    virtual void PrepareInstrument() {}
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.AddFamilyStorages();
        // Ten voltage channels.
        m_sim.SetSetting("SCA", {0}, tw8400test::TwoVoltInputs());
        PrepareInstrument();
        m_dev.reset(new CDev2200());
        tw8400test::OpenOnLan(*m_dev, m_lan, m_ini, m_owner, CDevice::kNoticeMessage);
        m_owner.Clear();
        m_sim.ClearReceived();
        m_ui = dialogtest::Script();
    }
    void TearDown() override
    {
        if (m_dev)
            m_dev->Close();
    }
    CDev2200& Dev() { return *m_dev; }

    tw8400test::TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    platform::QueueTarget m_owner;
    std::unique_ptr<CDev2200, tw8400test::DeviceDeleter> m_dev;
    std::unique_ptr<platform::ScriptedUi> m_ui;
};
