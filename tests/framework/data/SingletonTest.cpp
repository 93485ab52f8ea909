#include "framework/data/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts its constructions and destructions; only Singleton may make one.
template <int Tag>
class Counted {
public:
    static inline std::atomic<int> sMade{0};
    static inline std::atomic<int> sDestroyed{0};
    int value = 0;

private:
    friend class kv::Singleton<Counted>;
    Counted() { ++sMade; }
    ~Counted() { ++sDestroyed; }
};

TEST(SingletonTest, MadeOnFirstUseOnceAndTheSameObjectAfter) {
    using Object = Counted<1>;
    EXPECT_EQ(Object::sMade.load(), 0) << "nothing is made before it is asked for";
    Object& first = kv::Singleton<Object>::Instance();
    first.value = 42;
    Object& second = kv::Singleton<Object>::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.value, 42);
    EXPECT_EQ(Object::sMade.load(), 1);
    EXPECT_EQ(Object::sDestroyed.load(), 0);
    EXPECT_FALSE(kv::Singleton<Object>::IsDestroyed());
}

TEST(SingletonTest, ThreadsAskingAtOnceGetOneObject) {
    using Object = Counted<2>;
    std::atomic<bool> go{false};
    std::vector<Object*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = &kv::Singleton<Object>::Instance();
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Object::sMade.load(), 1);
    for (Object* p : seen)
        EXPECT_EQ(p, seen[0]);
}

// Registered with atexit before the object is made, so it runs after the
// object's destruction at exit.
using ExitObject = Counted<3>;
void CheckAfterExit() {
    if (ExitObject::sDestroyed.load() != 1) {
        std::fprintf(stderr, "not destroyed at exit\n");
        std::_Exit(2);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            kv::Singleton<ExitObject>::Instance();
            std::fprintf(stderr, "use after destruction made an object (attempt %d)\n", attempt);
            std::_Exit(3);
        } catch (const std::logic_error& e) {
            if (std::string(e.what()) != "Dead Reference Detected") {
                std::fprintf(stderr, "wrong message: %s\n", e.what());
                std::_Exit(4);
            }
        }
    }
    if (ExitObject::sMade.load() != 1 || !kv::Singleton<ExitObject>::IsDestroyed()) {
        std::fprintf(stderr, "a second object was made\n");
        std::_Exit(5);
    }
    std::fprintf(stderr, "refused after exit\n");
    std::_Exit(0);
}

TEST(SingletonTest, DestroyedAtExitAndEveryLaterUseRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&CheckAfterExit);
            kv::Singleton<ExitObject>::Instance().value = 1;
            std::exit(9);
        },
        testing::ExitedWithCode(0), "refused after exit");
}

}  // namespace
