#pragma once
// Requests waiting for the reception loop (initial balances): three words
// each, oldest first. When full, a new request drops the oldest.

#include <cstdint>
#include <mutex>
#include <vector>

struct PENDING_REQUEST {
    int32_t code = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

class CPendingRequestList {
public:
    static constexpr int32_t kCapacity = 65535;

    void Append(const PENDING_REQUEST& request);
    // Takes the oldest request; false when none waits.
    bool TakeFirst(PENDING_REQUEST& out);
    int32_t GetCount() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<PENDING_REQUEST> m_requests;
};
