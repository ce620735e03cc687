/*
 * Draws one scrolling pitch plot in two forms, chosen by the harmony flag. The history columns are
 * read and cleaned first, their values then set the note window through pitch_view_range, and the
 * grid and the traces are all placed by that one window, so a line and the note behind it agree.
 * Each form keeps its own window state in the editor state, so one tab does not move the other's
 * view. The readings at the right take the newest stored frame and not the cleaned series, so they
 * can differ from a line's end.
 */
#include "keld/editor/visuals/harmony_notes_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "keld/editor/core/editor_note_map.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/pitch_strip_range.h"
#include "keld/editor/core/pitch_trace.h"
#include "keld/editor/core/vec2.h"
#include "keld/editor/visuals/harmony_notes_model.h"
#include "keld/editor/visuals/history_series.h"
#include "keld/editor/visuals/plot_painters.h"
#include "keld/editor/visuals/visual_params.h"
#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr std::array<Rgba, HARMONY_VOICES> VOICE_COLORS{{{255, 120, 200, 255},
                                                         {120, 220, 255, 255},
                                                         {255, 200, 80, 255},
                                                         {170, 140, 255, 255},
                                                         {120, 255, 170, 255},
                                                         {255, 150, 110, 255},
                                                         {230, 230, 240, 255}}};
constexpr std::array<std::string_view, HARMONY_VOICES> VOICE_NAMES{"V1", "V2", "V3", "V4", "V5", "V6", "V7"};
constexpr float MIN_HALF = 6.0f, MAX_HALF = 18.0f, PAD = 2.0f;
constexpr float MAX_DT = 0.1f;

// An id that visual_param does not find gives empty text, so the Key row is still drawn.
std::string value_text_of(const EditorState& state, std::string_view id) {
    const auto p = visual_param(state, id);
    return p ? value_text(*p, p->param->normalized(), false) : std::string{};
}

// The newest frame's value, with a missing one turned into 0, which pitch_correction_text reads as
// nothing sung.
float stored(const HistorySource& source, std::size_t column) {
    const float v = source.value(column, 0);
    return std::isnan(v) ? 0.0f : v;
}

// Divides by high - low, so the caller has to make sure that high is above low. In a plot 240
// points tall with a window from 48 to 72 a note is 10 points high, each note gets a label, and
// note 60 lies 120 points above the bottom.
void note_grid(const Painter& painter, const Theme& theme, const EditorState& state, const ControlRect& plot,
               float left, float low, float high) {
    ImDrawList& dl = *painter.draw_list;
    const float r = plot.height() / (high - low);
    const int stride = note_label_stride(r);
    const std::uint8_t band = scale_band_alpha(r);
    const NoteMap map = editor_note_map(state);
    // Only whole notes inside the window are visited: 47.4 to 60.6 runs from 48 to 60.
    for (int m = static_cast<int>(std::ceil(low)); m <= static_cast<int>(std::floor(high)); ++m) {
        const float y = plot.y1 - (static_cast<float>(m) - low) / (high - low) * plot.height();
        // The remainder keeps the sign of m in C++, so 12 is added and the remainder taken again
        // to keep the index in 0..11: note -1 becomes 11 and not -1.
        const bool in_scale = map[static_cast<std::size_t>(((m % 12) + 12) % 12)] == NOTE_SNAP;
        // The band is one row tall and centred on its note, so at the window's ends it is cut off
        // at the plot's edge.
        if (in_scale && band > 0)
            dl.AddRectFilled(v2(plot.x0, std::max(y - r / 2, plot.y0)),
                             v2(plot.x1, std::min(y + r / 2, plot.y1)),
                             im_color(with_alpha(theme[ACCENT_1], band)));
        dl.AddLine(v2(plot.x0, y), v2(plot.x1, y), im_color(with_alpha(theme[EDGES], in_scale ? 50 : 20)),
                   1.0f);
        // Labels are counted from note 0 and not from the window's lowest note, so they stay on
        // the same notes while the window moves: a stride of 3 labels 60, 63 and 66.
        if (((m % stride) + stride) % stride == 0)
            painter_fit_text_owned(painter, left + 8, y, {0, 1}, midi_note_name(m),
                                   {FontFamily::Monospace, 8.0f}, in_scale ? theme[TEXT] : theme[TEXT_DIM]);
    }
}

}  // namespace

void harmony_notes_view(const Ui& ui, EditorState& state, const ControlRect& rect, bool harmony) {
    const Theme theme = current_palette();
    const Painter painter = ui_painter(ui);
    std::vector<PlotLegendEntry> legend;
    if (harmony) {
        legend.push_back({"LEAD", theme[ACCENT_2]});
        for (std::size_t k = 0; k < HARMONY_VOICES; ++k) legend.push_back({VOICE_NAMES[k], VOICE_COLORS[k]});
    } else {
        legend = {{"SUNG", with_alpha(theme[TEXT], 140)}, {"TUNED", theme[ACCENT_2]}};
    }
    draw_plot_card(painter, rect, harmony ? "HARMONY NOTES" : "PITCH", legend);

    // Leaves 34 points at the left for the note names and 190 at the right for the readings
    // column.
    const ControlRect plot{rect.x0 + 34, rect.y0 + 20, rect.x1 - 190, rect.y1 - 8};
    // One series point per horizontal point. The lower limit of 1 also keeps a negative width away
    // from the unsigned cast.
    const auto n = static_cast<std::size_t>(std::max(std::floor(plot.width()), 1.0f));
    // One source serves all the columns, so they share one frame count and the same index means
    // the same frame in each line.
    const HistorySource source = history_source(state);
    const std::vector<float> sung = clean_pitch_series(source, SUNG_COLUMN, n);
    const std::vector<float> tuned = clean_pitch_series(source, TUNED_COLUMN, n);
    std::array<std::vector<float>, HARMONY_VOICES> voices;
    // In the PITCH form these vectors stay empty, and the range loop below adds nothing for them.
    if (harmony) voices = voice_pitch_series(source, n);

    // The sung series counts towards the window in both forms, although the HARMONY form does not
    // draw it.
    std::vector<float> all = sung;
    all.insert(all.end(), tuned.begin(), tuned.end());
    for (const auto& v : voices) all.insert(all.end(), v.begin(), v.end());
    // A long pause between frames counts as at most 0.1 s, which limits the time step handed to
    // the window.
    const float dt = std::clamp(ImGui::GetIO().DeltaTime, 0.0f, MAX_DT);
    // Has to be a reference: the window state is carried from one drawn frame to the next.
    PitchRangeState& range = harmony ? state.harmony_view_window : state.pitch_view_window;
    const PitchWindow window = pitch_view_range(range, all, dt, MIN_HALF, MAX_HALF, PAD);
    const float low = window.centre - window.half, high = window.centre + window.half;
    // Guards the divisions in note_grid, by the window's span and through the row height.
    if (plot.height() > 0.0f && high > low) note_grid(painter, theme, state, plot, rect.x0, low, high);

    const TraceLayout layout = plot_trace_layout({plot.x0, plot.y0, plot.x1, plot.y1});
    if (!harmony)
        draw_pitch_trace(painter, sung, layout, window.centre, window.half, with_alpha(theme[TEXT], 130),
                         1.2f);
    // Drawn after the sung line and before the voices, so it lies above the one and beneath the
    // others.
    draw_pitch_trace(painter, tuned, layout, window.centre, window.half, theme[ACCENT_2], 2.0f);
    if (harmony)
        for (std::size_t k = 0; k < HARMONY_VOICES; ++k)
            draw_pitch_trace(painter, voices[k], layout, window.centre, window.half, VOICE_COLORS[k], 1.8f);

    const float lx = rect.x1 - 180;
    if (!harmony) {
        const float sang = stored(source, SUNG_COLUMN), out = stored(source, TUNED_COLUMN);
        const float ly = rect.y0 + 28;
        draw_info_row(painter, lx, ly, 0, "You sang", pitch_note_text(sang), theme[TEXT]);
        draw_info_row(painter, lx, ly, 1, "Comes out as", pitch_note_text(out), theme[ACCENT_2]);
        draw_info_row(painter, lx, ly, 2, "Correction", pitch_correction_text(sang, out), theme[HIGHLIGHT]);
        draw_info_row(painter, lx, ly, 3, "Key",
                      fmt::format("{} {}", value_text_of(state, "key"), value_text_of(state, "scale")),
                      theme[ACCENT_1]);
        if (!visual_on(state, "t_on"))
            painter_fit_text(painter, lx, rect.y0 + 96, {0, 1}, "Tune is off: lines will match",
                             {FontFamily::Proportional, 9.0f}, theme[TEXT_DIM]);
        return;
    }
    std::array<float, HARMONY_VOICES> newest{};
    // Filled for every voice, on or off, because harmony_rows picks from it by voice index.
    for (std::size_t k = 0; k < HARMONY_VOICES; ++k) newest[k] = stored(source, harmony_voice_column(k));
    const auto rows = harmony_rows(active_harmony_voices(state), newest, rect.height());
    // The "all off" and "+N more" rows carry voice -1. The sign is tested before the cast, as -1
    // would turn into a huge index into VOICE_COLORS.
    for (std::size_t i = 0; i < rows.size(); ++i)
        draw_info_row(
            painter, lx, rect.y0 + 22, static_cast<int>(i), rows[i].label, rows[i].value,
            rows[i].voice < 0 ? theme[TEXT_DIM] : VOICE_COLORS[static_cast<std::size_t>(rows[i].voice)]);
}

void pitch_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    harmony_notes_view(ui, state, rect, false);
}

void harmony_visual_view(const Ui& ui, HostSetter&, EditorState& state, const ControlRect& rect) {
    harmony_notes_view(ui, state, rect, true);
}

}  // namespace keld
