#pragma once
// Counts heap allocations made by the calling thread, to prove that real-time code paths
// allocate nothing. Linking this file replaces the global operator new of the test program.

#include <cstddef>

namespace test {

// Counts operator new / new[] and delete / delete[] (every overload) on the constructing thread
// while it lives.
// Scopes do not nest. [test-thread]
class AllocationCounter {
  public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since construction.
    [[nodiscard]] std::size_t count() const noexcept;
    // Blocks given back (operator delete of a non-null pointer) since construction.
    [[nodiscard]] std::size_t frees() const noexcept;
};

}  // namespace test
