/*
 * Applies a note feel in two parts: six numbers go out as host parameters, and two per-step flags
 * are rewritten in the stored arp grid. The table holds the values, and the paging function
 * derives its page count from the table's size. One undo step is pushed before either part
 * changes.
 */
#include "keld/editor/perform/note_feels.h"

#include <algorithm>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

using enum FeelSlides;

// clang-format off
constexpr std::array<NoteFeel, 15> NOTE_FEELS{{
    {"Natural", "The arp's own feel: medium notes, no slides", 60, 60, 2, 200, 100, 12, None, false},
    {"Tight Staccato", "Very short, clipped notes", 22, 1, 1, 80, 60, 8, None, true},
    {"Short Hits", "Short notes with a little space", 40, 1, 2, 150, 90, 15, None, true},
    {"Even Legato", "Each note held right up to the next", 95, 1, 3, 200, 100, 40, None, false},
    {"Long Hold", "Notes held and ringing over each other", 100, 1, 5, 300, 100, 250, Keep, false},
    {"Soft Slide", "Every other note slides gently into place", 90, 45, 4, 200, 100, 40, EveryOther, false},
    {"Smooth Slide", "Every note slides into the next, smooth and vocal", 100, 90, 4, 200, 100, 60, All, false},
    {"Long Slide", "Slow slides between every note, like a singer bending", 100, 220, 5, 200, 100, 80, All, false},
    {"Rubber Band", "Big, bouncy slides on every other note", 85, 150, 2, 200, 100, 40, EveryOther, false},
    {"Scoop Into Notes", "Quick scoop up into each note, then held", 60, 35, 10, 200, 100, 30, All, false},
    {"Plucked", "Every note hits and dies away fast", 100, 1, 1, 90, 0, 30, None, true},
    {"Bell Ring", "Short strike that rings out", 50, 1, 1, 450, 0, 450, None, true},
    {"Swell In", "Each note fades in and rings", 100, 1, 150, 300, 100, 200, Keep, false},
    {"Pad Hold", "Slow, soft, overlapping notes that drift together", 100, 120, 250, 400, 90, 600, EveryOther, false},
    {"Gated Stutter", "Tiny chopped blips", 12, 1, 1, 40, 50, 5, None, true},
}};
// clang-format on

}  // namespace

// The span views a constant with static storage, so it and references to its feels stay valid for
// the whole run.
std::span<const NoteFeel> note_feels() noexcept {
    return NOTE_FEELS;
}

void apply_feel_flags(std::span<ArpStep> grid, FeelSlides slides, bool clear_holds) noexcept {
    // Counts on steps only, so gaps in the pattern don't upset the alternation. With steps 0, 2, 3
    // and 5 on, EveryOther slides steps 2 and 5 and clears the slide of 0 and 3.
    std::size_t on_before = 0;
    for (ArpStep& step : grid) {
        // Must come before the skip below, because off steps lose their hold too.
        if (clear_holds) step.tie = false;
        if (!step.on) continue;
        switch (slides) {
            case Keep:
                break;
            case All:
                step.glide = true;
                break;
            case EveryOther:
                step.glide = on_before % 2 == 1;
                break;
            case None:
                step.glide = false;
                break;
        }
        ++on_before;
    }
}

void apply_note_feel(HostSetter& setter, EditorState& state, const NoteFeel& feel) {
    push_undo_step(state);
    // The order must match NOTE_FEEL_PARAMS, since the loop pairs the two arrays by index.
    const std::array<float, 6> values{feel.gate,  feel.glide,   feel.attack,
                                      feel.decay, feel.sustain, feel.release};
    for (std::size_t i = 0; i < values.size(); ++i)
        set_param_plain(setter, state, NOTE_FEEL_PARAMS[i], values[i]);
    // The lock is held only for the walk over the grid and is released before the log line is
    // built.
    if (auto grid = instance_fields(state).arp_grid.write())
        apply_feel_flags(*grid, feel.slides, feel.clear_holds);
    state.assist_log.push_back(
        AssistLine{false, fmt::format("KELD ARP note feel: \"{}\" ({}).", feel.name, feel.description)});
}

FeelPages note_feel_pages(std::size_t columns, std::size_t rows) noexcept {
    // A window too small for any button gives 0 places; raising that to 1 keeps the division below
    // valid.
    const std::size_t per_page = std::max<std::size_t>(columns * rows, 1);
    // Rounds up: 4 x 3 places give (15 + 11) / 12 = 2 pages, the second holding three feels.
    return {per_page, (NOTE_FEELS.size() + per_page - 1) / per_page};
}

}  // namespace keld
