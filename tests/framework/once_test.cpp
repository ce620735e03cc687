#include "framework/once.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A value holding an atomic can be neither copied nor moved: the cell must build it in place.
struct Pinned {
    explicit Pinned(int v) : value(v) {}
    std::atomic<int> value;
};

TEST(OnceCell, MakesOnceAndRetriesAfterThrow) {
    fw::OnceCell<Pinned> cell;
    EXPECT_EQ(cell.get(), nullptr);
    EXPECT_THROW(cell.get_or_init([]() -> Pinned { throw 1; }), int);
    EXPECT_EQ(cell.get(), nullptr);
    int made = 0;
    Pinned& first = cell.get_or_init([&] { return Pinned{++made}; });
    Pinned& again = cell.get_or_init([&] { return Pinned{++made}; });
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(cell.get(), &first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first.value.load(), 1);
}

TEST(OnceCell, RacingThreadsShareOneValue) {
    fw::OnceCell<int> cell;
    std::atomic<int> made{0};
    std::array<const int*, 8> seen{};
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&] { slot = &cell.get_or_init([&] { return ++made; }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    for (const int* p : seen) EXPECT_EQ(p, cell.get());
}

}  // namespace
