#include "framework/rw_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/persisted.h"

namespace {

TEST(RwLock, TryPathsRespectHolders) {
    fw::RwLock lock;
    {
        auto r1 = lock.try_read();
        auto r2 = lock.try_read();
        EXPECT_TRUE(r1 && r2);
        EXPECT_FALSE(lock.try_write());
    }
    {
        auto w = lock.try_write();
        ASSERT_TRUE(w);
        EXPECT_FALSE(lock.try_read());
        EXPECT_FALSE(lock.try_write());
    }
    EXPECT_TRUE(lock.try_write());
}

// Writers keep a pair equal under the lock; readers that get in must never see it torn, and
// the try paths must make progress under contention.
TEST(RwLock, TryLocksUnderContention) {
    fw::RwLock lock;
    long a = 0, b = 0;
    std::atomic<bool> stop{false};
    std::atomic<long> torn{0}, reads{0}, writes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                if (auto w = lock.try_write()) {
                    ++a;
                    ++b;
                    ++writes;
                }
            }
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                if (auto r = lock.try_read()) {
                    if (a != b) ++torn;
                    ++reads;
                }
            }
        });
    // The main thread's blocking paths get through too; it goes on until every thread got in.
    for (int i = 0; i < 200 || reads == 0 || writes == 0; ++i) {
        if (auto w = lock.write()) {
            ++a;
            ++b;
        }
        if (auto r = lock.read())
            if (a != b) ++torn;
    }
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(reads, 0);
    EXPECT_GT(writes, 0);
    EXPECT_EQ(a, b);
}

TEST(RwLock, WriterUnwindingBreaksTheLock) {
    fw::RwLock lock;
    try {
        auto w = lock.write();
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.broken());
    EXPECT_FALSE(lock.try_read());
    EXPECT_FALSE(lock.try_write());
    EXPECT_FALSE(lock.read());
    EXPECT_FALSE(lock.write());
}

fw::Persisted<int> int_field() {
    return fw::Persisted<int>{"count", 7, [](const int& v) { return std::to_string(v); },
                              [](std::string_view text) -> std::expected<int, std::string> {
                                  if (text == "x") return std::unexpected("expected a number");
                                  return std::stoi(std::string(text));
                              }};
}

TEST(Persisted, LoadRefusesBadTextAndKeepsValue) {
    auto field = int_field();
    EXPECT_EQ(field.key(), "count");
    EXPECT_EQ(field.save(), "7");
    const auto bad = field.load("x");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), "count: expected a number");
    EXPECT_EQ(*field.read(), 7);
    EXPECT_TRUE(field.load("12").has_value());
    EXPECT_EQ(*field.try_read(), 12);
    {
        auto w = field.try_write();
        ASSERT_TRUE(w);
        EXPECT_FALSE(field.try_read());
        *w = 3;
    }
    EXPECT_EQ(field.save(), "3");
    field.lock().mark_broken();
    EXPECT_FALSE(field.save().has_value());
    EXPECT_FALSE(field.load("5").has_value());
}

}  // namespace
