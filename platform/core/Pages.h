#pragma once
// Memory for buffers and tables that are written soon after they are had,
// with its pages made present at once, zero-filled. A page the process has
// never used costs a fault of its own when first touched; on a virtual
// machine such a fault costs several microseconds, many times what making
// the pages of a whole buffer present in one call costs per page, and a
// paint that fills a few megabytes of new tables pays it for every page.
// Very large buffers are left to fault page by page: making them present
// would take memory that may never be used.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// Zero-filled, page-aligned bytes. Throws std::bad_alloc when the memory
// cannot be had; 0 bytes hold nothing.
class PageBuffer {
public:
    // Buffers up to this size have their pages made present at once when
    // asked to be.
    static constexpr size_t kPresentLimit = size_t(64) << 20;

    PageBuffer() = default;
    // present false: pages come as they are touched, or with MakePresent
    // (a large table written a part at a time).
    explicit PageBuffer(size_t bytes, bool present = true);
    // The pages holding [offset, offset + bytes) made present, where the
    // system can (else they come as they are touched).
    void MakePresent(size_t offset, size_t bytes);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    void* Data() const { return m_data; }
    size_t Size() const { return m_bytes; }
    void Reset();

private:
    void* m_data = nullptr;
    size_t m_bytes = 0;
};

// Bytes that the system copies file data into or out of over and over (a
// conversion reads its source and writes its output through one each);
// not filled with anything. From a quarter of a large page up they are
// held on large pages where the system keeps them, their size rounded up
// to whole ones: the copies and the code between them meet one page where
// they met hundreds, and a conversion ran up to a tenth faster. They come
// from the heap, which keeps them for the next conversion: pages made
// large afresh each time cost more than they saved.
class CopyBuffer {
public:
    CopyBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit CopyBuffer(size_t bytes);
    CopyBuffer(CopyBuffer&& other) noexcept
        : m_data(std::move(other.m_data)), m_bytes(std::exchange(other.m_bytes, 0))
    {
    }
    CopyBuffer& operator=(CopyBuffer&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_bytes = std::exchange(other.m_bytes, 0);
        return *this;
    }

    uint8_t* Data() const { return m_data.get(); }
    // At least the size asked.
    size_t Size() const { return m_bytes; }

private:
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], Free> m_data;
    size_t m_bytes = 0;
};

// count values of a type that lives in plain bytes (numbers, and structs of
// them), value-initialised: zero, or what the type's member initialisers say.
template <typename T>
class PageArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    PageArray() = default;
    explicit PageArray(size_t count, bool present = true) : m_pages(count * sizeof(T), present), m_count(count)
    {
        // The pages are zero already; a type with member initialisers is
        // constructed on them, unless its initial value is all zero bytes:
        // writing every page again would cost what making them present saved.
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            if (!InitialValueIsZero())
                std::uninitialized_value_construct_n(get(), count);
    }
    PageArray(PageArray&& other) noexcept : m_pages(std::move(other.m_pages)), m_count(std::exchange(other.m_count, 0))
    {
    }
    PageArray& operator=(PageArray&& other) noexcept
    {
        m_pages = std::move(other.m_pages);
        m_count = std::exchange(other.m_count, 0);
        return *this;
    }

    T* get() const { return static_cast<T*>(m_pages.Data()); }
    size_t size() const { return m_count; }
    T* begin() const { return get(); }
    T* end() const { return get() + m_count; }
    T& operator[](size_t i) const { return get()[i]; }
    explicit operator bool() const { return m_pages.Data() != nullptr; }
    // Values [first, first + count) (clipped to the array) about to be written.
    void MakePresent(size_t first, size_t count)
    {
        if (first < m_count)
            m_pages.MakePresent(first * sizeof(T), std::min(count, m_count - first) * sizeof(T));
    }
    void reset()
    {
        m_pages.Reset();
        m_count = 0;
    }

private:
    static bool InitialValueIsZero()
    {
        static const bool zero = [] {
            alignas(T) unsigned char bytes[sizeof(T)] = {};
            ::new (static_cast<void*>(bytes)) T();
            constexpr unsigned char none[sizeof(T)] = {};
            return std::memcmp(bytes, none, sizeof(T)) == 0;
        }();
        return zero;
    }

    PageBuffer m_pages;
    size_t m_count = 0;
};

} // namespace platform
