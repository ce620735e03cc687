#pragma once
// Kernels built twice, for the x86-64 baseline and for AVX2, and the choice between the builds.
// A kernel is written once, as an always-inline body, and each build is that body compiled for
// its set. Both do the same operations per lane (AVX2 brings no fused multiply-add), so they give
// the same bits; the tests run both on one machine to hold them to it.

#include <atomic>
#include <cstdint>

namespace keld {

enum class InstructionSet : std::uint8_t { BASELINE, AVX2 };

// Whether this processor (and its operating system) runs AVX2. [thread-safe]
inline bool processor_has_avx2() noexcept {
    __builtin_cpu_init();  // may run before the constructor that would do it
    return __builtin_cpu_supports("avx2") != 0;
}

namespace kernel_detail {
// Chosen once at load, as an ifunc would be; zero (BASELINE) until then, which runs anywhere.
inline std::atomic<InstructionSet> chosen{processor_has_avx2() ? InstructionSet::AVX2
                                                               : InstructionSet::BASELINE};
}  // namespace kernel_detail

// The build the kernels run: AVX2 where the processor has it, unless a test chose. [thread-safe]
inline InstructionSet kernel_set() noexcept {
    return kernel_detail::chosen.load(std::memory_order_relaxed);
}

// For tests: the kernels run the `set` build from now on. False, with no change, where the
// processor lacks it. [main-thread, while no kernel runs]
inline bool kernel_set_choose(InstructionSet set) noexcept {
    if (set == InstructionSet::AVX2 && !processor_has_avx2()) return false;
    kernel_detail::chosen.store(set, std::memory_order_relaxed);
    return true;
}

// The two builds of the always-inline function BODY and the call of the chosen one. Each build
// stays out of line: compiled on its own, a kernel is vectorised knowing that its arguments cannot
// point into its locals.
template <auto BODY>
struct Kernel;

template <class R, class... A, R (*BODY)(A...) noexcept>
struct Kernel<BODY> {
    [[gnu::noinline]] static R baseline(A... a) noexcept { return BODY(a...); }
    [[gnu::noinline, gnu::target("avx2")]] static R avx2(A... a) noexcept { return BODY(a...); }
    [[gnu::always_inline]] static R run(A... a) noexcept {
        return kernel_set() == InstructionSet::AVX2 ? avx2(a...) : baseline(a...);
    }
};

}  // namespace keld
