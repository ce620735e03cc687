#pragma once
// The vocal sample ring the spectrum views read: the shown copy's ring while a copy is shown,
// else the main voice's. [editor-thread]

#include <atomic>
#include <cstdint>
#include <span>

namespace keld {

struct EditorState;

// The ring, and into `pos` its write position (the running index of the next sample).
[[nodiscard]] std::span<const std::atomic<float>> voice_ring(const EditorState& state, std::uint64_t& pos);

}  // namespace keld
