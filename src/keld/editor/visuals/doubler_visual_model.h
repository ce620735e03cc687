#pragma once
// What the DOUBLE VOICES view computes before drawing: each double voice's settings, its dot on
// the stage (placed by pan, delay and gain, wobbling by detune), the dots' brightness from the
// lead's level and the list rows' texts. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct EditorState;

inline constexpr std::size_t DOUBLER_VOICES = 4;

struct DoublerVoice {
    bool on = false;
    float gain_db = 0.0f, pan = 0.0f, delay_ms = 0.0f, detune_cents = 0.0f, depth_pct = 0.0f, rate_hz = 0.0f;
    float octave = 0.0f;
};
// Voice `k` (0..3) of the main section.
[[nodiscard]] DoublerVoice doubler_voice(const EditorState& state, std::size_t k);

// The stage as the dots use it: the lead at (x0, y0), pan +-100 reaching +-h, 60 ms reaching u up.
struct DoublerStage {
    float x0 = 0.0f, y0 = 0.0f, h = 0.0f, u = 0.0f;
};
struct VoiceDot {
    float x = 0.0f, y = 0.0f, radius = 0.0f;
};
// Where voice k's dot is at time t (s). [thread-safe]
[[nodiscard]] VoiceDot doubler_voice_dot(const DoublerVoice& voice, std::size_t k, const DoublerStage& stage,
                                         double t) noexcept;
// The dots' alpha from the lead's level (linear): 110 at -50 dB or with no reading, 250 from -10
// dB. [thread-safe]
[[nodiscard]] std::uint8_t doubler_dot_alpha(float lead_level) noexcept;
// " 15mb", " 8vb", "", " 8va" or " 15ma" for the octave offset. [thread-safe]
[[nodiscard]] std::string_view doubler_octave_suffix(float octave) noexcept;
// "+30 12ms -8c": pan, delay and detune. [thread-safe]
[[nodiscard]] std::string doubler_row_value(const DoublerVoice& voice);

}  // namespace keld
