#pragma once
// What the DELAY and REVERB TAILS views compute before drawing: the echo time and window, the
// echoes' heights with ping-pong, the reverb layers and `reverb_tail_level`, the view's model of
// each reverb kind's tail, and the value texts. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

struct EditorState;

// [SECTION] Echoes

// The echo time in seconds: "echot" ms with "echoms" on; else 0.095 for "Slap" (division 0) and
// otherwise the division (rounded, clamped to 19) at the tempo clamped to 30..300, at most 4 s.
// [thread-safe]
[[nodiscard]] float echo_time_s(bool in_ms, float echo_ms, float division, float tempo) noexcept;
// The echo line's length: 8 echoes, within 1..6 s. [thread-safe]
[[nodiscard]] float echo_window_s(float echo_time) noexcept;

struct EchoBar {
    float t = 0.0f;     // s
    float gain = 0.0f;  // 1 for the first echo
};
// The echoes drawn in a window of `window` s at feedback q (0..1): from t = E on, until t passes
// the window, the gain falls under 0.03, 63 were drawn or (after the first) q is under 0.01.
[[nodiscard]] std::vector<EchoBar> echo_bars(float echo_time, float window, float feedback);
// The echoes a listener hears: those louder than 0.1. [thread-safe]
[[nodiscard]] std::size_t audible_echoes(const std::vector<EchoBar>& bars) noexcept;

// "Echo every": "ms" (free time) or the division's value text, and the echo time in whole ms
// ("Slap · 95 ms"); no reading for a time that is not a finite number.
[[nodiscard]] std::string echo_every_text(bool in_ms, std::string_view division_text, float echo_time);

// "Ducking now": "0.0 dB" below 0.05 dB (and for no reading), else "-<dB with one decimal> dB".
[[nodiscard]] std::string ducking_text(float depth_db);

// [SECTION] Reverb tails

inline constexpr std::size_t REVERB_KIND_COUNT = 16;
inline constexpr std::size_t REVERB_LAYER_MAX = 3;

// The level 0..1 of a kind's tail t seconds after the voice stops (size 0..1, pre-delay in s,
// reverse amount 0..1). [thread-safe]
[[nodiscard]] float reverb_tail_level(std::uint64_t kind, float size, float pre_delay, float t, bool frozen,
                                      float reverse) noexcept;
// The time to fall by about 60 dB: (0.4 + 4.6 size^1.5) x the kind's decay factor. [thread-safe]
[[nodiscard]] float reverb_decay_time(std::uint64_t kind, float size) noexcept;

struct ReverbLayer {
    char letter = 'A';
    std::uint64_t kind = 0;
    float size = 0.0f;       // 0..1
    float pre_delay = 0.0f;  // s
    float blend = 1.0f;      // 0..1
};
// Layer A always, B and C while switched on, from the main section's parameters.
[[nodiscard]] std::vector<ReverbLayer> reverb_layers(const EditorState& state);
// The plot's length: the longest 1.15 x decay + pre-delay of the layers, within 1..9 s.
[[nodiscard]] float reverb_window_s(const std::vector<ReverbLayer>& layers) noexcept;
// A layer's reading: "frozen", else "~<decay time with one decimal> s".
[[nodiscard]] std::string reverb_layer_text(const ReverbLayer& layer, bool frozen);
// "off", "vocal + beat", "beat" or "vocal". [thread-safe]
[[nodiscard]] std::string_view duck_source_text(bool off, bool sidechain, bool both) noexcept;

}  // namespace keld
