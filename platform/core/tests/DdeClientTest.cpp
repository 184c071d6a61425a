/*
 * Checks a DDE client on a system that offers no conversations: set-up and string handles work,
 * Connect fails with a reason that can be read back, and calls without a conversation are refused.
 */
#include "platform/core/DdeClient.h"

#include <gtest/gtest.h>

namespace {

TEST(DdeClient, ConversationsFailWithTheSystemsReason)
{
    auto dde = platform::MakeSystemDdeClient();
    std::string error;
    ASSERT_TRUE(dde->Initialize(error)) << error;
    EXPECT_EQ(dde->LastError(), platform::DMLERR_NO_ERROR);
    EXPECT_EQ(dde->LastErrorText(), "");
    const platform::DdeString service = dde->CreateString("Excel");
    const platform::DdeString topic = dde->CreateString("Sheet1");
    EXPECT_NE(service, 0u);
    EXPECT_NE(topic, service);
    EXPECT_EQ(dde->Connect(service, topic), 0u);
    EXPECT_EQ(dde->LastError(), platform::DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_NE(dde->LastErrorText().find("not available"), std::string::npos) << dde->LastErrorText();
    EXPECT_NE(dde->LastErrorText().find("Operation not supported"), std::string::npos) << dde->LastErrorText();
    // Connect gave no conversation, so 0 is passed as its handle and both calls must report
    // failure.
    EXPECT_FALSE(dde->Execute(0, "[Save]", 60000));
    EXPECT_FALSE(dde->Poke(0, topic, "1\t2", 60000));
    dde->FreeString(service);
    dde->FreeString(topic);
    dde->Uninitialize();
}

} // namespace
