#pragma once
// What the HISTORY page says about the undo history: one text per kept step, the summary of the
// live sound against the newest step, and the rows of the list, newest first. No Dear ImGui here.
//
// A step is a value vector (every parameter's normalised value in host order, then the chain
// order); the change from one step to the next is named by the newer step's predecessor's name
// when it has one, else by the parameters that changed. [editor-thread] for everything below.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

struct EditorState;

// Values closer than this count as unchanged.
inline constexpr float HISTORY_VALUE_TOLERANCE = 0.00001f;

inline constexpr std::string_view HISTORY_EMPTY_TEXT = "No changes yet.";
inline constexpr std::string_view HISTORY_LIVE_EMPTY_TEXT = "NOW (current sound)";
inline constexpr std::string_view HISTORY_HERE_MARK = "   \u25C0 you are here";

// The changes from `older` to `newer` by name: "section order" first when the chain order
// differs, then the display names of the changed parameters in host order; "no change" for none,
// one name alone, two or three joined by ", ", four or more as "a, b +n more".
[[nodiscard]] std::string changed_param_ids(const EditorState& state, std::span<const float> older,
                                            std::span<const float> newer);

// The change from `older` to `newer` under the name of that change: with a name, "name · n
// change(s)" (n changed parameters, plus one for a changed chain order); else changed_param_ids.
[[nodiscard]] std::string change_count_text(const EditorState& state, std::span<const float> older,
                                            std::span<const float> newer, std::string_view name);

// The text of kept step `index`: "the first step kept" for the oldest, else the change into it.
[[nodiscard]] std::string history_step_caption(const EditorState& state, std::size_t index);

// One row of the list. `snapshot` is the step a click jumps to; none for the live row.
struct HistoryRow {
    std::string text;
    bool selected = false;
    std::optional<std::size_t> snapshot;
};

// The rows, top to bottom: the live row while no step is being browsed, then every kept step,
// newest first, numbered from 1 for the oldest.
[[nodiscard]] std::vector<HistoryRow> history_row_list(const EditorState& state);

// The step a click on `row` jumps to: none for the live row and the selected row.
[[nodiscard]] std::optional<std::size_t> history_row_target(const HistoryRow& row) noexcept;

}  // namespace keld
