#pragma once
// Module services the other libraries ask of the device framework: the
// framework's own module, whose string table its dialogs read, and a pump
// that lets waiting window messages run inside a long operation.

#include <string_view>

namespace platform { class MessageTarget; }

// The framework library's own module: the name its string table is
// registered under ("Gaugeworks"), the source of its dialogs' texts.
std::string_view GetModuleInstance();

// Dispatches the window messages waiting for window (all waiting on the
// calling thread when it is null or not one of the program's windows) and
// returns 0.
int DoEvents(platform::MessageTarget* window);
// Dispatches what waits on the calling thread except the user's input, and
// returns 0: a bounded wait on the window thread stays drawn and its timers
// run, but no command of the user's starts inside it. Nothing on other threads.
int DoEventsExceptInput();
