#pragma once
// Per-sample carries of one chunk: ControlLanes hold a sample's record between segments, AuxLanes
// hand each sample from the last segment to the block's epilogue, SidechainLanes hold the checked
// sidechain. Their length bounds a chunk.

#include <array>
#include <cstdint>

namespace keld {

inline constexpr std::size_t MAX_CHUNK = 2048;

template <class T>
using Lane = std::array<T, MAX_CHUNK>;

struct ControlLanes {
    Lane<float> left{}, right{};
    Lane<std::uint8_t> stereo{};
    Lane<float> capture{}, mono_at_tap{};
    Lane<float> space_l{}, space_r{};
    Lane<std::uint8_t> space_active{};
    Lane<float> space_send{}, duck_level{};
    Lane<std::uint8_t> harmony_pending{};
    Lane<float> harmony_l{}, harmony_r{};
    Lane<double> beat{}, fx_beat{};
    Lane<std::int32_t> step, step_aligned;  // -1: no grid step
    ControlLanes() noexcept { step.fill(-1), step_aligned.fill(-1); }
};

// The chunk's sidechain pair as the chain reads it: the host's samples, a non-finite one as 0.
struct SidechainLanes {
    Lane<float> left{}, right{};
};

struct AuxLanes {
    Lane<float> left{};
    Lane<float> right{};
    Lane<float> scope_before{};  // taps of the frame history
    Lane<float> scope_after{};
    Lane<double> fx_beat{};
    Lane<float> input{};      // the input mono sample
    Lane<std::int32_t> note;  // -1: none
    AuxLanes() noexcept { note.fill(-1); }
};

}  // namespace keld
