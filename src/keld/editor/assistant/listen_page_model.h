#pragma once
// LISTEN TO YOUR VOICE without drawing: the page's layout numbers (the start chips and where
// the rows below them go, the voice graph's axes), its texts, the listen run (LISTEN, STOP and the
// end after 10 s of voice), SET IT UP and its cached preview. The page draws what these give.
//
// Shared data: the live analysis through the capture operations (live_capture.h); the "scenes"
// field locked alone for one store, never across a host call; the scene-switch request as
// `apply_param_values` posts it. No Dear ImGui here. [editor-thread] for everything below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keld/editor/core/control_response.h"
#include "keld/records/voice_profile.h"

namespace keld {

struct EditorState;
class HostSetter;

struct ListenScene {
    std::string_view name, description;
};
inline constexpr std::array<ListenScene, 4> LISTEN_SCENES{
    ListenScene{"Verse", "upfront and intimate: the clearest, most natural version"},
    ListenScene{"Hook", "bigger and wider: more doubles, wider, more reverb and echo, a bit more air"},
    ListenScene{"Bridge", "a change of space: longer reverb and echoes, a little darker, fewer doubles"},
    ListenScene{"Ad-Lib",
                "thin, forward and bouncy: higher low cut, more presence, 1/8 echo throws, a little grit, no "
                "doubles"}};

// The run stops by itself at this much voice; STOP keeps a run from the lower figure on.
inline constexpr float LISTEN_PAGE_SECONDS = 10.0f;
inline constexpr float LISTEN_STOP_MIN_SECONDS = 3.0f;

// The left column's share of the page width.
inline constexpr float LISTEN_COLUMN_SHARE = 0.56f;

// [SECTION] Layout

// A start chip for a label of n bytes: 7 n + 18 wide, 26 high. [thread-safe]
[[nodiscard]] constexpr float style_chip_width(std::string_view label) noexcept {
    return 7.0f * static_cast<float>(label.size()) + 18.0f;
}

// CLEAN START, KEEP MY SOUND, then the 17 style groups' names. [thread-safe]
[[nodiscard]] std::vector<std::string_view> listen_chip_labels();

// The chips flowing from (x0, y0 + 190), a new row 30 points down whenever the next chip would
// pass `xc`; `last_row_top` is the top of the last row. [thread-safe]
struct ChipFlow {
    std::vector<ControlRect> chips;
    float last_row_top = 0.0f;
};
[[nodiscard]] ChipFlow listen_chip_flow(float x0, float y0, float xc);

// Whether chip k of `listen_chip_labels` is the start chosen now, and choosing it (which also
// empties the status).
[[nodiscard]] bool listen_chip_selected(const EditorState& state, std::size_t k);
void listen_pick_chip(EditorState& state, std::size_t k);
// Choosing scene j (0..3), which also empties the status.
void listen_pick_scene(EditorState& state, std::uint8_t j);

// The voice graph: x of a frequency (50 Hz .. 16 kHz across the graph less 40 points, from 30 in)
// and y of a level (±20 dB around -3 over half the height less 18). [thread-safe]
[[nodiscard]] float voice_graph_x(float xg, float width, float hz) noexcept;
[[nodiscard]] float voice_graph_y(float middle, float half_height, float db) noexcept;
// The frequency of point j of n + 1 points from 50 Hz to 16 kHz. [thread-safe]
[[nodiscard]] float voice_graph_hz(std::size_t j, std::size_t n) noexcept;

// [SECTION] Texts

// Under the chips: what the chosen start does.
[[nodiscard]] std::string listen_start_description(const EditorState& state);
// The hover text of scene button j, and of SET IT UP with and without a result.
[[nodiscard]] std::string listen_scene_hint(std::uint8_t j);
[[nodiscard]] std::string_view listen_set_hint(bool has_result) noexcept;
// "silent" under -95 dB, else the floor in whole dB. [thread-safe]
[[nodiscard]] std::string room_text(float noise_db);
// "level -18 dB · soft-to-loud 12 dB · room -70 dB · S at 7.0 kHz"; none for a profile with 0.5 s
// of voice or less. [thread-safe]
[[nodiscard]] std::optional<std::string> measurement_line(const Profile& profile);
// The style group chosen, empty for CLEAN START and KEEP MY SOUND: whose target curve the graph
// shows.
[[nodiscard]] std::string_view listen_target_name(const EditorState& state);

// [SECTION] Listen run

// A LISTEN TO YOUR VOICE run is going: the raw input is captured and no LISTEN & DIAGNOSE owns it.
[[nodiscard]] bool listen_page_listening(const EditorState& state);
// At the start of every frame: a run with 10 s of voice ends with its result.
void listen_page_frame(EditorState& state);
// LISTEN (a run starts, replacing any other capture) or STOP (the result kept from 3 s of voice,
// else the old one stays and the status says why).
void listen_page_toggle(EditorState& state);
// The profile the page shows: the live one while listening (none until it is ready), else the
// last result.
[[nodiscard]] std::optional<Profile> listen_shown_profile(const EditorState& state);

// [SECTION] SET IT UP

// With a result: the chain set up for the voice and the chosen start in one undo step labelled
// "Listen & Set (<scene>)" (a press right after the last one replaces it), the scene slot stored
// and switched to, the report in the log and the status. Without a result, nothing.
void listen_set_it_up(EditorState& state, HostSetter& setter);

// The preview's key: the result, the scene, the start and the undo history's length.
[[nodiscard]] std::uint64_t listen_preview_key(const EditorState& state, const Profile& result);
// Rebuilds the cached preview when its key changed (true then); nothing without a result.
bool refresh_listen_preview(EditorState& state);

}  // namespace keld
