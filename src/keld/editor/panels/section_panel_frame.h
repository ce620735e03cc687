#pragma once
// The frame of the open section: a header row with what every section shares (on/off switch,
// title, SOLO, width and pan, A / B versions, oversampling for TONE and FX, DRY/WET), the body of
// the open tab under it and, for a frozen copy, the FROZEN banner. A copy is drawn through the
// same frame while the editor state points at the copy's set (CopyViewSwap).
// [editor-thread], inside an ImGui window; the texts and rules below need no window.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/section_tabs.h"

namespace keld {

struct EditorState;
class HostSetter;

// What the frame needs of each tab beyond SECTION_TABS.
struct SectionFrameRow {
    std::string_view dry_wet_id;        // empty: no DRY/WET
    std::string_view width_id, pan_id;  // empty: no width and pan bars
    float visual_height;                // 0: no visual panel (the body keeps an 8-point gap)
    std::string_view preset_name;       // empty: no preset picker
    std::string_view lock_name;
    // The part before the first " · " is the step and is replaced by the live one when it starts
    // with "Step".
    std::string_view description;
};

inline constexpr float NO_VISUAL_GAP = 8.0f;

inline constexpr std::array<SectionFrameRow, TAB_COUNT> SECTION_FRAME_ROWS{{
    {"cmix", "wdcl", "pncl", 144, "CLEANUP", "CLEANUP",
     "Step 2 \u00b7 rumble cut, plosives, noise gate & leveling"},
    {"eqmix", "wdeq", "pneq", 144, "EQ", "EQ", "Step 3 \u00b7 12-band corrective EQ (before compression)"},
    {"dmix", "wddy", "pndy", 144, "DYNAMICS", "DYNAMICS",
     "Steps 4-5 \u00b7 compressor (mix = parallel), then de-esser"},
    {"tmix", "", "", 144, "TUNE", "TUNE", "Step 6 \u00b7 pitch correction, note map, formant & octaves"},
    {"hsec", "wdhm", "pnhm", 112, "HARMONY", "HARMONY",
     "7 scale-aware harmony voices, each with pan, level, formant, delay & lock"},
    {"emix", "wdto", "pnto", 144, "TONE", "TONE", "Steps 7-8 \u00b7 saturation, then additive sweetening EQ"},
    {"fmix", "wdfx", "pnfx", 144, "FX", "FX", "Distortion, lo-fi, chorus, ensemble & phaser"},
    {"rkmix", "wdrk", "pnrk", 144, "RACK", "RACK",
     "6 effect slots: pick any effect; drag a slot number to move it"},
    {"dblsec", "wddb", "pndb", 216, "DOUBLER", "DOUBLER",
     "Step 9 \u00b7 4-voice doubler: delay, detune, modulation & pan per voice"},
    {"dlysec", "wddl", "pndl", 128, "DELAY", "DELAY",
     "Step 9 \u00b7 6-tap rhythmic delay + feedback echo, synced to tempo"},
    {"revsec", "wdrv", "pnrv", 144, "REVERB", "REVERB",
     "Step 9 \u00b7 up to 3 reverbs blended (Plate, Hall, Church, Spring, 250, Gated...), with ducking"},
    {"imix", "wdim", "pnim", 282, "IMAGER", "IMAGER",
     "Studio imager \u00b7 multiband width, M/S tone & mono-safe spread"},
    {"arpmix", "wdar", "pnar", 0, "KELD ARP", "KELD ARP",
     "Your voice as an arpeggio: chord notes in time with the song"},
    {"", "", "", 0, "", "TUNE", "Capture your take, then move notes or draw pitch"},
}};

inline constexpr std::uint8_t TONE_TAB = 5;
inline constexpr std::uint8_t FX_TAB = 6;
inline constexpr std::uint8_t PITCH_EDIT_TAB = 13;

inline constexpr std::string_view SOLO_HELP =
    "Hear only this section: every other section lets the vocal pass through untouched (their settings are "
    "kept). Ctrl+click SOLO on other sections to hear several together (like a mixer's solo). Click a soloed "
    "section again to hear the full chain. Solo is never saved and ends when you close the window.";
inline constexpr std::string_view SOLO_KEYS =
    "click = only this section \u00b7 ctrl+click = add / remove \u00b7 click again = full chain";

// "Step 2 · 12-band corrective EQ (before compression)": the tab's description with the step its
// section takes in `order` (13 section bytes, normalised first); without a step when the order
// lacks the section. [thread-safe]
[[nodiscard]] std::string section_description(std::uint8_t tab, const ChainOrder& order);

// The oversampling value (clamped to 0..3) after a click: forward AUTO, OFF, 2x, 4x, AUTO;
// backward the reverse. [thread-safe]
[[nodiscard]] std::uint8_t oversampling_step(float value, bool backward) noexcept;
// "AUTO", "OFF", "2x" or "4x" for the value clamped to 0..3. [thread-safe]
[[nodiscard]] std::string_view oversampling_name(float value) noexcept;

// The frame over `rect` for the open tab, drawn in the instance or copy the state points at.
void section_panel_frame(const Ui& ui, HostSetter& setter, EditorState& state, const ControlRect& rect);

}  // namespace keld
