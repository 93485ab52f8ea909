#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace kv {

// An allocator for large blocks that are filled once and dropped whole (the
// cells of a loaded data table): blocks of a page and more are mapped
// straight from the system instead of the heap. Freeing a block of tens of
// kilobytes on the heap can make the allocator merge every small chunk freed
// before it (a parsed document's nodes) and hand the lot back to the system,
// which then faults in again, page by page, on the next load. The block is filled right away,
// so its pages are populated when it is mapped rather than one fault at a
// time.
template <typename T>
class CMappedAllocator {
public:
    using value_type = T;

    CMappedAllocator() = default;
    template <typename U>
    CMappedAllocator(const CMappedAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes) return static_cast<T*>(::operator new(bytes));
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(p);
        else
            munmap(p, bytes);
    }

    template <typename U>
    bool operator==(const CMappedAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const CMappedAllocator<U>&) const { return false; }

private:
    static constexpr size_t kMappedBytes = 4096;
};

}  // namespace kv
