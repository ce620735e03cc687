/*
 * Computes the numbers behind the effect waves and the rack's level bars. Effect parameters and
 * the tempo become rows, and a row's rate and depth then give the wave's offset at a point and
 * time. Rack levels pass through peak holds that the caller keeps between frames, and a hold
 * becomes a bar height. Nothing is stored here.
 */
#include "keld/editor/visuals/fx_rack_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "keld/editor/core/rack_actions.h"
#include "keld/editor/visuals/visual_params.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

namespace {

constexpr float PHASER_DEPTH = 0.8f;
constexpr float WAVE_MIN_DEPTH = 0.15f, WAVE_REACH = 0.45f;
constexpr float HOLD_DECAY = 0.85f;
constexpr float BAR_RANGE_DB = 48.0f;
constexpr float HOLD_FLOOR = 1e-6f;

struct ModulatedFx {
    std::string_view name, amount, rate, sync, division, depth;
};
constexpr std::array<ModulatedFx, 3> MODULATED{{
    {"Chorus", "cho", "chorate", "chosync", "chodiv", "chodep"},
    {"Ensemble", "ens", "ensrate", "enssync", "ensdiv", ""},
    {"Phaser", "pha", "pharate", "phasync", "phadiv", ""},
}};

}  // namespace

float fx_synced_rate(float tempo, float division) noexcept {
    // A division that is not finite falls back to row 0, since it could not be turned into an
    // index. At 120 BPM a row of 4 beats gives 120 / 60 / 4 = 0.5 Hz.
    const float d = std::isfinite(division) ? std::round(division) : 0.0f;
    const auto row =
        static_cast<std::size_t>(std::clamp(d, 0.0f, static_cast<float>(BAR_DIVISIONS.size() - 1)));
    return std::clamp(tempo, static_cast<float>(SYNC_BPM_MIN), static_cast<float>(SYNC_BPM_MAX)) / 60.0f /
           BAR_DIVISIONS[row].beats;
}

std::array<FxRow, FX_ROW_COUNT> whats_moving_rows(const EditorState& state, float tempo) {
    std::array<FxRow, FX_ROW_COUNT> rows{FxRow{"Distortion", visual_value(state, "dist") / 100.0f},
                                         FxRow{"Lo-Fi", visual_value(state, "lofi") / 100.0f}};
    for (std::size_t k = 0; k < MODULATED.size(); ++k) {
        const ModulatedFx& fx = MODULATED[k];
        // The order of MODULATED fixes rows 2 to 4, and the depths below are assigned by those row
        // numbers, so both must change together.
        FxRow& row = rows[2 + k];
        row.name = fx.name;
        row.amount = visual_value(state, fx.amount) / 100.0f;
        row.rate = visual_on(state, fx.sync) ? fx_synced_rate(tempo, visual_value(state, fx.division))
                                             : visual_value(state, fx.rate);
    }
    rows[2].depth = visual_value(state, "chodep") / 100.0f;
    rows[3].depth = visual_value(state, "ensdep") / 100.0f;
    rows[4].depth = PHASER_DEPTH;
    return rows;
}

float fx_wave_offset(const FxRow& row, std::size_t i, double t, float band_height) noexcept {
    // The phase is taken modulo one cycle in double, so a long-running clock keeps its precision.
    const double cycles = 2.0 * static_cast<double>(i) / 60.0 - t * static_cast<double>(row.rate);
    const double phase = cycles - std::floor(cycles);
    // The minimum depth keeps a wave visible at depth 0. A depth of 0.8 in a band 40 high swings
    // 14.4 to either side.
    return band_height * std::max(row.depth, WAVE_MIN_DEPTH) * WAVE_REACH *
           static_cast<float>(std::sin(-2.0 * std::numbers::pi * phase));
}

void rack_hold_update(std::vector<float>& hold, std::span<const float, RACK_SLOTS> levels) {
    if (hold.size() != RACK_SLOTS) hold.assign(RACK_SLOTS, 0.0f);
    for (std::size_t k = 0; k < RACK_SLOTS; ++k) {
        const float decayed = hold[k] * HOLD_DECAY;
        // The NaN test comes first so that a missing level never enters the maximum; a hold of 1.0
        // then falls to 0.85 and 0.7225.
        hold[k] = std::isnan(levels[k]) ? decayed : std::max(decayed, levels[k]);
    }
}

float rack_bar_fill(float hold) noexcept {
    const float db = 20.0f * std::log10(std::max(hold, HOLD_FLOOR));
    return std::clamp((db + BAR_RANGE_DB) / BAR_RANGE_DB, 0.0f, 1.0f);
}

std::uint64_t rack_visual_kind(const EditorState& state, std::size_t slot) {
    const float k = visual_value(state, rack_slot_id("rkk", slot));
    // Written as a negation so that NaN also reads as empty; a value of 0.4 passes but rounds to 0
    // below.
    if (!(k > 0.0f)) return 0;
    return std::min(static_cast<std::uint64_t>(std::lround(k)), RACK_KIND_MAX);
}

bool rack_slot_active(const EditorState& state, std::size_t slot) {
    return visual_on(state, "rk_on") && visual_on(state, rack_slot_id("rko", slot)) &&
           rack_visual_kind(state, slot) != 0;
}

}  // namespace keld
