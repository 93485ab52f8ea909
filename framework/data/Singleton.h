#pragma once
// One process-wide object of a class, made on first use and destroyed at exit.

#include <atomic>
#include <stdexcept>

namespace kv {

// Singleton<T>::Instance() makes the object on first use (safely, also when
// several threads ask at once) and hands out the same object after that; it
// is destroyed at exit, in reverse order of creation with the other statics.
// From the moment its destruction begins, every Instance() throws
// std::logic_error "Dead Reference Detected" instead of touching a dead
// object or silently making a second one.
//
// A class that only exists this way keeps its constructor and destructor
// private and declares `friend class kv::Singleton<T>;`.
//
// (Loki's SingletonHolder refuses only the first use after destruction and
// then makes a new object that is never destroyed, and reads its pointer
// without a lock; hence this small one.)
template <class T>
class Singleton {
public:
    static T& Instance() {
        if (sDestroyed.load(std::memory_order_acquire))
            throw std::logic_error("Dead Reference Detected");
        static Holder holder;
        return holder.object;
    }

    // True once destruction at exit has begun.
    static bool IsDestroyed() { return sDestroyed.load(std::memory_order_acquire); }

    Singleton() = delete;

private:
    struct Holder {
        T object;
        // The flag goes up before T's destructor runs, so that code run from
        // it sees the object as gone.
        ~Holder() { sDestroyed.store(true, std::memory_order_release); }
    };

    // Constant-initialised: readable while other statics are destroyed.
    static inline std::atomic<bool> sDestroyed{false};
};

}  // namespace kv
