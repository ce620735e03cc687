#pragma once
// What the MATCH page does, without drawing: CLOSE and a change of tab (each ends the capture the
// page started), and the BEAT POCKET tab's readings: whether a beat reaches the sidechain, the
// clarity bands' labels and how full their bars are. No Dear ImGui here.
// [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

struct EditorState;
struct SharedState;

// CLOSE: the page closes and any capture stops.
void match_close(EditorState& state);
// A click on tab `tab` (0 LISTEN & SET, 1 REFERENCE MATCH, 2 BEAT POCKET): another tab opens and
// any capture stops; the tab already open keeps its capture.
void match_select_tab(EditorState& state, std::uint8_t tab);

// The sidechain is connected and one of the first 2048 ring entries is above 1e-4; stops at the
// first such entry.
[[nodiscard]] bool sidechain_beat_heard(const SharedState& shared);

inline constexpr std::array<std::string_view, 6> POCKET_BAND_LABELS{"200",  "400",  "800",
                                                                    "1.6k", "3.2k", "6.4k"};
// How full the cover bar is: 18 dB or more fills it, the idle -60 dB leaves it empty.
[[nodiscard]] float pocket_cover_fraction(float cover_db);
// How full the lift bar is: a lift of Max Lift (read as at least 0.5 dB) fills it.
[[nodiscard]] float pocket_lift_fraction(float lift_db, float max_lift_db);
// "+2.4 dB" of the lift (never below 0), and whether it is shown in the accent (above 0.1 dB).
[[nodiscard]] std::string pocket_lift_text(float lift_db);
[[nodiscard]] bool pocket_lift_accented(float lift_db);

}  // namespace keld
