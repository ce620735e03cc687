/*
 * Draws the TIMING and WORD FX menus and turns clicks into request codes, leaving the edits
 * themselves to the caller. Both functions paint a box, place their buttons at fixed offsets from
 * its corner and return the request of the button clicked in this frame, or nothing. Grid and
 * strength are the exception: they are written straight into the caller's `choice` and make no
 * request until APPLY is clicked. The hint changes only while a button that has one is hovered.
 */
#include "keld/editor/pitchedit/pitch_edit_menus.h"

#include <array>

#include <fmt/format.h>
#include <imgui.h>

#include "keld/editor/core/fit_painters.h"
#include "keld/editor/core/palette.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/toolkit/buttons.h"

namespace keld {

namespace {

constexpr FitFont TITLE_FONT{FontFamily::Proportional, 11.0f};
constexpr FitFont CAPTION_FONT{FontFamily::Proportional, 9.5f};
constexpr FitFont NOTE_FONT{FontFamily::Proportional, 9.0f};
// The button whose percentage equals the stored strength is lit; a strength outside this list
// lights none.
constexpr std::array<std::uint8_t, 3> STRENGTHS = {50, 75, 100};
constexpr std::array<std::string_view, NUDGE_COUNT> NUDGE_CAPTIONS = {"\u25c0 10", "\u25c0 2", "2 \u25b6",
                                                                      "10 \u25b6"};

std::string selected_words(std::uint64_t n) {
    return fmt::format("{} selected word{}", n, n == 1 ? "" : "s");
}

void draw_box(const Painter& painter, const Theme& theme, const ControlRect& box) {
    ImDrawList& dl = *painter.draw_list;
    dl.AddRectFilled(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[PANELS_RAISED]), 10.0f);
    dl.AddRect(v2(box.x0, box.y0), v2(box.x1, box.y1), im_color(theme[EDGES]), 10.0f, 0, 1.5f);
}

// A button of a choice row: the row's i-th 54-point slot from x + 84.
ControlRect row_slot(const ControlRect& box, std::size_t i, float top, float bottom) {
    // Slots are 54 wide with gaps of 4, so slot 3 runs from x + 258 to x + 312. The APPLY button
    // is placed by hand on exactly that slot, after the three strengths.
    const float x = box.x0 + 84.0f + 58.0f * static_cast<float>(i);
    return {x, box.y0 + top, x + 54.0f, box.y0 + bottom};
}

}  // namespace

std::string timing_title(std::uint64_t selected) {
    return fmt::format("TIMING \u00b7 {}",
                       selected == 0 ? std::string{"all words"} : selected_words(selected));
}

std::string word_fx_title(std::uint64_t selected) {
    return selected == 0 ? std::string{"Select words first (SELECT tool)"}
                         : fmt::format("Effect for {}", selected_words(selected));
}

std::optional<int> timing_panel(const Ui& ui, const ControlRect& box, std::uint64_t selected,
                                std::string& hint, TimingChoice& choice, bool lead_shared) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_box(painter, theme, box);
    const float x = box.x0, y = box.y0;
    // Each button below may set this; at most one is clicked in a frame, so the assignments don't
    // compete.
    std::optional<int> request;
    painter_fit_text_owned(painter, x + 12.0f, y + 14.0f, {0, 1}, timing_title(selected), TITLE_FONT,
                           theme[TEXT]);

    painter_fit_text(painter, x + 12.0f, y + 36.0f, {0, 1}, "TIGHTEN TO", CAPTION_FONT, theme[TEXT_DIM]);
    for (std::size_t i = 0; i < TIMING_GRID_COUNT; ++i) {
        const ControlResponse r =
            button_at(ui, row_slot(box, i, 26, 48), TIMING_GRID_NAMES[i], choice.grid == i, theme[ACCENT_3]);
        // Only remembered here. The words move when APPLY sends TIMING_TIGHTEN and the caller
        // reads `choice`.
        if (r.clicked) choice.grid = static_cast<std::uint8_t>(i);
    }

    painter_fit_text(painter, x + 12.0f, y + 64.0f, {0, 1}, "STRENGTH", CAPTION_FONT, theme[TEXT_DIM]);
    for (std::size_t i = 0; i < STRENGTHS.size(); ++i) {
        const ControlResponse r = button_at(ui, row_slot(box, i, 54, 76), fmt::format("{}%", STRENGTHS[i]),
                                            choice.strength == STRENGTHS[i], theme[ACCENT_3]);
        if (r.hovered)
            hint = "How far each word moves toward the grid: 50% keeps some feel, 100% lands exactly on it.";
        if (r.clicked) choice.strength = STRENGTHS[i];
    }
    const ControlResponse apply =
        button_at(ui, {x + 258.0f, y + 54.0f, x + 312.0f, y + 76.0f}, "APPLY", false, theme[ACCENT_1]);
    if (apply.hovered)
        hint = "Tighten: move the words' starts toward the grid (it measures where each word really starts).";
    if (apply.clicked) request = TIMING_TIGHTEN;

    painter_fit_text(painter, x + 12.0f, y + 98.0f, {0, 1}, "NUDGE", CAPTION_FONT, theme[TEXT_DIM]);
    for (std::size_t i = 0; i < NUDGE_COUNT; ++i) {
        const ControlResponse r = button_at(ui, row_slot(box, i, 88, 110),
                                            fmt::format("{} ms", NUDGE_CAPTIONS[i]), false, theme[ACCENT_1]);
        if (r.hovered)
            hint = "Nudge: move the selected words earlier (\u25c0) or later (\u25b6) by a few milliseconds.";
        if (r.clicked) request = TIMING_NUDGE + static_cast<int>(i);
    }

    // Drawn with or without a shared lead, so that its hint can explain how to get one; the
    // caption tells the two states apart.
    const ControlResponse align =
        button_at(ui, {x + 8.0f, y + 122.0f, box.x1 - 8.0f, y + 148.0f},
                  lead_shared ? "ALIGN TO LEAD (VOCAL BUS)" : "ALIGN TO LEAD \u00b7 no lead take shared yet",
                  false, theme[ACCENT_1]);
    if (align.hovered)
        hint =
            "Align to lead: moves each word of this take onto the lead's matching word (within 80 ms). Set "
            "your "
            "lead's ZT KELD to LEAD on the VOCAL BUS and capture it first.";
    // Without a shared lead the click is dropped, so the caller gets TIMING_ALIGN only when there
    // are lead words to align to.
    if (align.clicked && lead_shared) request = TIMING_ALIGN;

    const ControlResponse reset = button_at(ui, {x + 8.0f, y + 154.0f, box.x1 - 8.0f, y + 178.0f},
                                            "RESET TIMING", false, theme[ACCENT_1]);
    // Sent with or without a selection; the caller decides which words it covers.
    if (reset.clicked) request = TIMING_RESET;

    painter_fit_text(painter, x + 12.0f, y + 196.0f, {0, 1},
                     "Heard in PREVIEW and the WAV. Live stays at 0 ms.", NOTE_FONT, theme[TEXT_DIM]);
    return request;
}

std::optional<int> word_fx_menu(const Ui& ui, const ControlRect& box, std::string& hint,
                                std::uint64_t selected) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    draw_box(painter, theme, box);
    const float x = box.x0, y = box.y0;
    std::optional<int> request;
    painter_fit_text_owned(painter, x + 12.0f, y + 16.0f, {0, 1}, word_fx_title(selected), TITLE_FONT,
                           selected == 0 ? theme[TEXT_DIM] : theme[TEXT]);
    for (std::size_t k = 0; k < WORD_FX_COUNT; ++k) {
        // Rows are 30 apart and 27 high: effect 0 spans y + 30 to y + 57 and effect 8 y + 270 to y
        // + 297. NO EFFECT follows at y + 300, so a longer effect list needs that button and
        // WORD_FX_BOX_H moved as well.
        const float top = y + 30.0f + 30.0f * static_cast<float>(k);
        const ControlResponse r =
            button_at(ui, {x + 6.0f, top, x + 294.0f, top + 27.0f}, WORD_FX[k].name, false, theme[ACCENT_1]);
        if (r.hovered)
            hint = fmt::format("{}: {}. Click again on words that already have it to take it off.",
                               WORD_FX[k].name, WORD_FX[k].description);
        // With nothing selected the buttons still show their hints, but clicks make no request.
        // The index k is the effect's code, so the order of WORD_FX matters to the caller.
        if (r.clicked && selected > 0) request = static_cast<int>(k);
    }
    const ControlResponse none =
        button_at(ui, {x + 6.0f, y + 300.0f, x + 294.0f, y + 327.0f}, "NO EFFECT", false, theme[ACCENT_1]);
    // WORD_FX_CLEAR shares the return value with the effect indices and has to differ from all of
    // them.
    if (none.clicked && selected > 0) request = WORD_FX_CLEAR;
    return request;
}

}  // namespace keld
