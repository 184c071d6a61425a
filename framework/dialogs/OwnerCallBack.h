#pragma once
// OwnerCallBack: how a settings dialog tells the object it edits of a change,
// (code, data) with the user value the object gave. 0 without a function.

#include <cstdint>

class OwnerCallBack {
public:
    using Fn = int (*)(uint32_t code, intptr_t data, void* user);

    // Replaces the function and its user value.
    void Set(Fn fn, void* user)
    {
        m_fn = fn;
        m_user = user;
    }
    int operator()(uint32_t code, intptr_t data) const { return m_fn ? m_fn(code, data, m_user) : 0; }

private:
    Fn m_fn = nullptr;
    void* m_user = nullptr;
};
