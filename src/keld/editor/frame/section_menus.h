#pragma once
// The context menus of the section tabs and the copy tabs. A menu body never changes the sound:
// it edits a working copy of the tab's mixing options and fills requests, which the tab bar
// carries out after the menu (section_menu_requests.h). Also the texts both menus show for the
// options (works on, follow mode, line), usable without a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keld/editor/core/editor_state.h"
#include "keld/records/copy_opt.h"

namespace keld {

struct Ui;

// [SECTION] Options and their texts (no drawing)

// What a section or a copy works on, `CopyOpt::chan`.
enum class CopyChannel : std::uint8_t { Stereo, Mid, Side, Left, Right };
inline constexpr std::array<std::string_view, 5> COPY_CHANNEL_TEXTS{"STEREO", "MID", "SIDE", "LEFT", "RIGHT"};

// When a section or a copy acts, `CopyOpt::follow`.
enum class FollowMode : std::uint8_t {
    Always,
    LoudParts,
    QuietParts,
    HighNotes,
    LowNotes,
    OnTheBeat,
    BetweenBeats
};

enum class FollowLine : std::uint8_t { None, Level, Note };
struct FollowModeRow {
    std::string_view text;
    float line_on_pick;  // `thresh` set whenever the mode is picked
    FollowLine line;     // the line control the mode shows
};
inline constexpr std::array<FollowModeRow, 7> FOLLOW_MODES{{
    {"ALWAYS", -24.0f, FollowLine::None},
    {"LOUD PARTS", -24.0f, FollowLine::Level},
    {"QUIET PARTS", -24.0f, FollowLine::Level},
    {"HIGH NOTES", 64.0f, FollowLine::Note},
    {"LOW NOTES", 64.0f, FollowLine::Note},
    {"ON THE BEAT (kick)", -30.0f, FollowLine::Level},
    {"BETWEEN BEATS", -30.0f, FollowLine::Level},
}};

// The row of a stored follow value; anything above 6 reads as BETWEEN BEATS.
[[nodiscard]] const FollowModeRow& follow_mode_row(std::uint8_t follow) noexcept;
// Picks a follow mode: sets it and its line default, also when it was already picked.
void pick_follow_mode(CopyOpt& options, FollowMode mode) noexcept;
// "line C#4" for a note line (thresh to the nearest note, NaN as 0), "line dB" for a level line.
[[nodiscard]] std::string follow_line_label(const CopyOpt& options);

// [SECTION] The menus (drawing)

// A new copy with the settings of the main section (`from_copy` false) or of copy `slot`.
struct DuplicateRequest {
    std::uint8_t section = 0;
    bool from_copy = false;
    std::uint8_t slot = 0;  // meaningful when from_copy
    bool operator==(const DuplicateRequest&) const = default;
};

inline constexpr std::uint8_t KEEP_COPY_COLOUR = 255;
struct CopyRenameRequest {
    std::string name;
    std::uint8_t colour = KEEP_COPY_COLOUR;  // 0 theme, 1..8 the copy colours
    bool operator==(const CopyRenameRequest&) const = default;
};

struct SectionMenuOutcome {
    // In.
    std::string_view title;
    bool has_options = false;                      // all but TUNE, HARMONY, KELD ARP and PITCH EDIT
    std::optional<std::uint8_t> duplicate_target;  // copy section index of a copyable section
    bool chain_locked = false;
    // In and out: the section's working options.
    CopyOpt options;
    // Out.
    bool midi_learn = false;
    std::optional<DuplicateRequest> duplicate;
    bool toggle_lock = false;
};

struct CopyMenuOutcome {
    // In.
    std::string_view title;
    CopyView copy;
    std::size_t copy_index = 0;  // position in "section-copies"
    // In and out: the copy's working options.
    CopyOpt options;
    // Out.
    bool midi_learn = false;
    std::optional<CopyRenameRequest> rename;
    std::optional<DuplicateRequest> duplicate;
    std::optional<CopyView> reset;
    std::optional<CopyView> freeze_toggle;
    std::optional<std::size_t> remove;  // the copy index to delete
};

// The body of a section tab's context menu, inside the popup the tab bar opened; the entries
// that act close it. Hover texts go to the hint line. [editor-thread]
void section_tab_menu(const Ui& ui, EditorState& state, SectionMenuOutcome& outcome);

// The body of a copy tab's context menu; Freeze or Unfreeze as "copy-frozen" says. The name
// field's text is kept in `state` per copy, so it survives closing and reopening the menu.
// [editor-thread]
void copy_tab_menu(const Ui& ui, EditorState& state, CopyMenuOutcome& outcome);

// The options block both menus embed; `salt` keeps the widgets of two menus apart. [editor-thread]
void copy_options_editor(const Ui& ui, CopyOpt& options, std::string_view salt);

}  // namespace keld
