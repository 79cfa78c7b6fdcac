#pragma once
// A byte vector that does not zero what it grows into: member data is read or
// compressed straight into it, so clearing it first would only cost time and
// make untouched pages resident.

#include <cstdint>
#include <memory>
#include <vector>

namespace kavo::zipwrite {

template <typename T> struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U> UninitializedAllocator(const UninitializedAllocator<U> &) {}
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

} // namespace kavo::zipwrite
