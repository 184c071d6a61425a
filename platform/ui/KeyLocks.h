#pragma once
// The lock keys' states as the status bar's indicator panes show them. There
// is no portable way to ask the system, so the states follow the key events
// the program receives: each press of a lock key toggles its state, and on X11
// every key event also carries the true Caps Lock and Num Lock states, which
// put right whatever changed while another program had the keyboard. All
// states start off. Free of Qt.

namespace platform {

enum class LockKey { Kana, Caps, Num, Scroll };

class KeyLocks {
public:
    // Starts following the application's key events (once; GUI thread).
    static void Install();
    static bool IsOn(LockKey key);
    // All off again (tests).
    static void Reset();
};

} // namespace platform
