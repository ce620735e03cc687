#pragma once
// What the PITCH EDIT panel keeps between frames in the editor state: its view and tool, the
// note selection, the running drags, the pitch-edit undo history, the TIMING and WORD FX menus'
// choices and the VOCAL BUS lead cache. Not saved with the project; it survives closing the
// window.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keld/editor/core/pitch_roll_view.h"
#include "keld/pitchedit/pitch_edit_data.h"
#include "keld/pitchedit/pitch_edit_tools.h"
#include "keld/pitchedit/word_timing.h"

namespace keld {

inline constexpr std::size_t PITCH_TOOL_COUNT = 9;
enum PitchTool : std::uint8_t {
    TOOL_SELECT,
    TOOL_DRAW,
    TOOL_ERASE,
    TOOL_MUTE,
    TOOL_SLICE,
    TOOL_VOLUME,
    TOOL_HAND,
    TOOL_ZOOM,
    TOOL_LISTEN,
};

inline constexpr std::uint8_t TAKE_MENU_AT = 0;
inline constexpr std::uint8_t TAKE_MENU_OUT = 1;

// A Select drag that moves notes: the notes as they were and the pitch under the press.
struct NoteMoveDrag {
    std::vector<MovedNote> notes;
    float press_note = 0.0f;
};

// A Volume drag: the notes it levels, the gain it starts from and the press's height.
struct VolumeDrag {
    std::vector<NoteSegment> notes;
    float start_gain = 0.0f;
    float press_y = 0.0f;
};

// A running box selection: where it was pressed.
struct BoxSelect {
    float x = 0.0f, y = 0.0f;
};

// What the VOCAL BUS lead publication compared last, and when (input clock, s).
struct LeadWordsCache {
    std::uint64_t take_start = 0;
    std::uint64_t take_end = 0;
    std::size_t shift_count = 0;
    bool capture = false;
    double time = 0.0;
};

struct PitchEditorState {
    std::uint8_t tool = TOOL_SELECT;
    bool snap = true;
    bool follow = true;
    PitchRollView view;
    std::vector<std::uint64_t> selection;  // first steps of selected notes

    std::optional<NoteMoveDrag> move;
    std::optional<VolumeDrag> volume;
    std::optional<BoxSelect> box;
    std::optional<PanAnchor> pan;
    std::optional<float> hbar_anchor;  // view start when the horizontal scrollbar's drag began
    std::optional<float> vbar_anchor;  // centre when the vertical scrollbar's drag began
    bool tool_drag = false;            // a Draw, Erase or Mute drag runs

    PitchUndo undo;
    TimingChoice timing;
    bool timing_open = false;
    bool word_fx_open = false;
    std::string take_status;  // the take panel's status text

    // The take panel: play when the running render is done (with the LISTEN range in beats, when
    // a note asked), the output value last seen, and the AT / OUT menu.
    bool play_when_done = false;
    std::optional<std::pair<float, float>> pending_listen;
    std::uint64_t last_output = 0;
    bool take_menu_open = false;
    std::uint8_t take_menu_kind = 0;  // TAKE_MENU_AT or TAKE_MENU_OUT
    bool take_menu_just_opened = false;
    std::optional<LeadWordsCache> lead_cache;
};

}  // namespace keld
