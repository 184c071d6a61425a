// The framework's module services: its own string table by module, and the
// pump that runs waiting messages.
#include "framework/ModuleServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "framework/GaugeworksStrings.h"
#include "framework/Texts.h"

TEST(ModuleServices, TheModuleInstanceNamesTheFrameworksStringTable)
{
    EXPECT_EQ(GetModuleInstance(), kGaugeworksModule);
    EXPECT_EQ(LoadStringEx(GetModuleInstance(), IDS_UNIT_VOLT), "V");
}

TEST(ModuleServices, DoEventsRunsWhatWaitsAndAnswersZero)
{
    int ran = 0;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(DoEvents(nullptr), 0);
    EXPECT_EQ(ran, 2);
}
