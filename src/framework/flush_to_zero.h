#pragma once
// Scoped flush-to-zero around reset and process: denormal arithmetic in feedback loops
// (reverb tails, filters decaying to silence) costs up to a hundred times a normal operation.

namespace fw {

// Sets FTZ in the SSE control word when it is clear, and clears it again on destruction;
// DAZ is left as the host set it. [any thread; the scope lives on one thread]
class ScopedFlushToZero {
  public:
    ScopedFlushToZero() noexcept;
    ~ScopedFlushToZero();
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

  private:
    bool set_here_ = false;
};

}  // namespace fw
