#pragma once
// The program's message loop. While it runs, the stop signals a desktop
// session sends (SIGTERM when the session ends, SIGHUP when its terminal
// goes, SIGINT for Ctrl+C) do not kill the process in the middle of writing a
// recording: each one becomes a call of onStopSignal on the user-interface
// thread, once a dialog or menu open then has been cancelled and its command
// has returned.

#include <functional>

namespace platform {

// Runs until the application's loop is ended; returns its exit code. The
// signals get their previous handling back when it returns.
int RunMessageLoop(const std::function<void()>& onStopSignal);

// Dispatches every event waiting on the calling thread (posted messages,
// paints, input) and returns; nothing without an application object.
void ProcessPendingEvents();
// The same but for the user's input, which keeps waiting: a wait on the
// window thread keeps the windows drawn (paints, timers, posted messages)
// without a click or key starting another command inside it. Nothing on any
// other thread.
void ProcessPendingEventsExceptInput();

} // namespace platform
