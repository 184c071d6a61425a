#include "platform/ui/KeyLocks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>

#include <array>

namespace platform {

namespace {

std::array<bool, 4> g_on{};

constexpr size_t Index(LockKey key) { return static_cast<size_t>(key); }

// X11 modifier bits of a key event's state: Lock is Caps Lock, Mod2 is where
// every common keymap puts Num Lock.
constexpr quint32 kX11LockMask = 0x02;
constexpr quint32 kX11Mod2Mask = 0x10;

class KeyLockFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        // A key event reaches the window first and then each widget it
        // propagates to: counting it at the window alone counts it once.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && receiver->isWindowType())
            Follow(*static_cast<QKeyEvent*>(e));
        return false;
    }

private:
    static bool IsLockKey(int key)
    {
        return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock
            || key == Qt::Key_Kana_Lock;
    }

    static void Follow(const QKeyEvent& key)
    {
        const bool press = key.type() == QEvent::KeyPress;
        // The state carried is the one before this event; the release of a
        // lock key that unlocks still carries the lock, so it is passed over.
        if ((press || !IsLockKey(key.key())) && QGuiApplication::platformName() == QLatin1String("xcb")) {
            g_on[Index(LockKey::Caps)] = (key.nativeModifiers() & kX11LockMask) != 0;
            g_on[Index(LockKey::Num)] = (key.nativeModifiers() & kX11Mod2Mask) != 0;
        }
        if (!press || key.isAutoRepeat())
            return;
        switch (key.key()) {
        case Qt::Key_CapsLock: g_on[Index(LockKey::Caps)] = !g_on[Index(LockKey::Caps)]; break;
        case Qt::Key_NumLock: g_on[Index(LockKey::Num)] = !g_on[Index(LockKey::Num)]; break;
        case Qt::Key_ScrollLock: g_on[Index(LockKey::Scroll)] = !g_on[Index(LockKey::Scroll)]; break;
        case Qt::Key_Kana_Lock: g_on[Index(LockKey::Kana)] = !g_on[Index(LockKey::Kana)]; break;
        default: break;
        }
    }
};

} // namespace

void KeyLocks::Install()
{
    static KeyLockFilter* filter = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new KeyLockFilter(app);
    app->installEventFilter(filter);
}

bool KeyLocks::IsOn(LockKey key)
{
    return g_on[Index(key)];
}

void KeyLocks::Reset()
{
    g_on.fill(false);
}

} // namespace platform
