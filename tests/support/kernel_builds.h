#pragma once
// The kernels built for two instruction sets (keld/engine/instruction_set.h): a test of a kernel
// runs once in each build this processor has, so the build a machine without AVX2 takes is
// checked on one with it too.

#include <vector>

#include "keld/dsp/instruction_set.h"

namespace test {

// The baseline build, then the AVX2 build where the processor runs it. [test-thread]
inline std::vector<keld::InstructionSet> kernel_builds() {
    if (!keld::processor_has_avx2()) return {keld::InstructionSet::BASELINE};
    return {keld::InstructionSet::BASELINE, keld::InstructionSet::AVX2};
}

inline const char* build_name(keld::InstructionSet set) {
    return set == keld::InstructionSet::AVX2 ? "AVX2 build" : "baseline build";
}

// The kernels run the `set` build while this lives, then the one they ran before. [test-thread]
class KernelBuild {
  public:
    explicit KernelBuild(keld::InstructionSet set) noexcept : before_(keld::kernel_set()) {
        keld::kernel_set_choose(set);
    }
    ~KernelBuild() { keld::kernel_set_choose(before_); }
    KernelBuild(const KernelBuild&) = delete;
    KernelBuild& operator=(const KernelBuild&) = delete;

  private:
    keld::InstructionSet before_;
};

}  // namespace test
