#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/thread.h"

namespace {

constexpr std::size_t PARAMS_STACK_BYTES = 64u << 20;  // 64 MiB

struct SeenOnThread {
    std::string name;
    std::size_t stack_bytes = 0;
    pthread_t self{};
};

SeenOnThread look_around() {
    SeenOnThread seen;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &seen.stack_bytes);
        pthread_attr_destroy(&attr);
    }
    seen.self = pthread_self();
    return seen;
}

TEST(NamedThread, HasItsNameAndStack) {
    struct Case {
        std::string name, shown;
    };
    const std::array cases{
        Case{"ztkeld-params", "ztkeld-params"}, Case{"a-name-longer-than-15", "a-name-longer-t"},
        Case{"fourteen-bytes\xC3\xA9", "fourteen-bytes"},  // a 2-byte character would straddle the cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenOnThread seen;
        auto thread = platform::NamedThread::start(c.name, PARAMS_STACK_BYTES, [&] { seen = look_around(); });
        ASSERT_TRUE(thread);
        EXPECT_TRUE(thread->joinable());
        thread->join();
        EXPECT_FALSE(thread->joinable());
        EXPECT_EQ(seen.name, c.shown);
        EXPECT_GE(seen.stack_bytes, PARAMS_STACK_BYTES);
    }
}

TEST(NamedThread, RefusesAStackBelowTheMinimum) {
    bool ran = false;
    EXPECT_FALSE(platform::NamedThread::start("tiny", 1, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

// A move-only result, as the parameter set comes back as a shared object.
TEST(RunOnThreadOrHere, RunsOnTheNamedThread) {
    auto seen = platform::run_on_thread_or_here("ztkeld-params", PARAMS_STACK_BYTES,
                                                [] { return std::make_unique<SeenOnThread>(look_around()); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "ztkeld-params");
    EXPECT_GE(seen->stack_bytes, PARAMS_STACK_BYTES);
    EXPECT_FALSE(pthread_equal(seen->self, pthread_self()));
}

TEST(RunOnThreadOrHere, FallsBackToTheCallerWhenTheThreadFails) {
    struct Case {
        const char* label;
        std::size_t stack_bytes;
        bool throw_on_thread;
        int want_calls;
    };
    const std::array cases{
        Case{"cannot start", 1, false, 1},
        Case{"throws on the thread", PARAMS_STACK_BYTES, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const pthread_t caller = pthread_self();
        int calls = 0;
        auto result = platform::run_on_thread_or_here("ztkeld-params", c.stack_bytes, [&] {
            ++calls;
            if (c.throw_on_thread && !pthread_equal(pthread_self(), caller))
                throw std::runtime_error("no stack");
            return std::make_shared<pthread_t>(pthread_self());
        });
        ASSERT_TRUE(result);
        EXPECT_TRUE(pthread_equal(*result, caller));
        EXPECT_EQ(calls, c.want_calls);

        int void_calls = 0;
        platform::run_on_thread_or_here("ztkeld-params", c.stack_bytes, [&] {
            ++void_calls;
            if (c.throw_on_thread && !pthread_equal(pthread_self(), caller)) throw 1;
        });
        EXPECT_EQ(void_calls, c.want_calls);
    }
}

TEST(RunOnThreadOrHere, SecondFailureReachesTheCaller) {
    EXPECT_THROW(platform::run_on_thread_or_here("t", PARAMS_STACK_BYTES,
                                                 []() -> int { throw std::runtime_error("always"); }),
                 std::runtime_error);
}

}  // namespace
