#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <mutex>
#include <new>

namespace kv {

// Blocks mapped straight from the system, with a few of the last ones
// dropped kept for the next load: tables are loaded one after another, each
// dropped whole, and a kept block needs neither a system call nor fresh,
// zeroed pages that fault in one by one.
class CMappedBlocks {
public:
    static void* Take(size_t bytes) {
        Cache& cache = TheCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        int best = -1;
        for (int i = 0; i < kKept; ++i) {
            const Block& b = cache.blocks[i];
            // A block much larger than asked for would keep that memory
            // busy for nothing.
            if (b.p && b.bytes >= bytes && b.bytes / 2 <= bytes &&
                (best < 0 || b.bytes < cache.blocks[best].bytes))
                best = i;
        }
        // A kept block may be larger than asked for: it is lent out under
        // its own size, which Give looks up.
        int lent = -1;
        for (int i = 0; i < kLent && lent < 0; ++i)
            if (!cache.lent[i].p) lent = i;
        if (best >= 0 && lent >= 0) {
            cache.lent[lent] = cache.blocks[best];
            cache.blocks[best] = Block{};
            return cache.lent[lent].p;
        }
        // Filled right away, so the pages are populated when mapped rather
        // than one fault at a time.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }

    // `bytes` as given to Take.
    static void Give(void* p, size_t bytes) {
        Cache& cache = TheCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        for (Block& b : cache.lent) {
            if (b.p == p) {
                bytes = b.bytes;
                b = Block{};
                break;
            }
        }
        int slot = 0;
        for (int i = 0; i < kKept; ++i) {
            if (!cache.blocks[i].p) {
                slot = i;
                break;
            }
            if (cache.blocks[i].bytes < cache.blocks[slot].bytes) slot = i;
        }
        Block& b = cache.blocks[slot];
        if (bytes > kMaxKept || (b.p && b.bytes >= bytes)) {
            munmap(p, bytes);
            return;
        }
        if (b.p) munmap(b.p, b.bytes);
        b = Block{p, bytes};
    }

private:
    static constexpr int kKept = 4;
    static constexpr int kLent = 16;
    static constexpr size_t kMaxKept = size_t(64) << 20;

    struct Block {
        void* p = nullptr;
        size_t bytes = 0;
    };
    struct Cache {
        std::mutex mutex;
        Block blocks[kKept];
        Block lent[kLent];  // kept blocks in use, with their real sizes
    };
    // Never destroyed: tables that outlive static destruction may still
    // give their blocks back.
    static Cache& TheCache() {
        static Cache* cache = new Cache;
        return *cache;
    }
};

// An allocator for large blocks that are filled once and dropped whole (the
// cells of a loaded data table): blocks of a page and more are mapped
// straight from the system instead of the heap. Freeing a block of tens of
// kilobytes on the heap can make the allocator merge every small chunk freed
// before it (a parsed document's nodes) and hand the lot back to the system,
// which then faults in again, page by page, on the next load.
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
        void* p = CMappedBlocks::Take(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(p);
        else
            CMappedBlocks::Give(p, bytes);
    }

    template <typename U>
    bool operator==(const CMappedAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const CMappedAllocator<U>&) const { return false; }

private:
    static constexpr size_t kMappedBytes = 4096;
};

}  // namespace kv
