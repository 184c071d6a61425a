#include "framework/ModuleServices.h"

#include "framework/GaugeworksStrings.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PostTarget.h"

std::string_view GetModuleInstance()
{
    RegisterGaugeworksStrings();
    return kGaugeworksModule;
}

int DoEvents(platform::MessageTarget* window)
{
    // A window of ours delivers its own posts first, then everything else
    // waiting, as the classic pump did; any other target has no queue here.
    if (auto* target = dynamic_cast<platform::PostTarget*>(window))
        target->PumpPendingMessages();
    else
        platform::ProcessPendingEvents();
    return 0;
}

int DoEventsExceptInput()
{
    platform::ProcessPendingEventsExceptInput();
    return 0;
}
