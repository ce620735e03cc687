#pragma once
// The frame history of one section copy, shared with the editor, which reads it without locks and
// tolerates frames mixed from neighbouring blocks.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace keld {

inline constexpr std::size_t HISTORY_FRAMES = 1024;
inline constexpr std::size_t HISTORY_FRAME_VALUES = 54;
inline constexpr std::size_t HISTORY_RING = 4096;

// Every value is an atomic (relaxed) because the audio thread writes while the editor reads.
struct PitchHistory {
    std::vector<std::atomic<float>> frames;  // HISTORY_FRAMES x HISTORY_FRAME_VALUES, NaN = not written
    std::vector<std::atomic<float>> ring;    // HISTORY_RING samples
    std::atomic<std::uint64_t> frame_writes{0};
    std::atomic<std::uint64_t> ring_writes{0};
    std::atomic<std::uint8_t> active{0};  // cleared by the plug-in core while the editor is closed
};

// Frames all NaN, ring zero, counters 0, shared with the editor. Allocates. [main-thread]
std::shared_ptr<PitchHistory> pitch_history_new();

}  // namespace keld
