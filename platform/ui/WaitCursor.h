#pragma once
// The wait cursor over the whole program while an object of this class
// lives (a long save, a set-up). Nested ones stack. Free of Qt.

namespace platform {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Whether a wait cursor is shown now.
    static bool IsShown();

private:
    bool m_set = false;
};

} // namespace platform
