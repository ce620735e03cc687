/*
 * Computes the mixer page's geometry, meter readings and texts from its arguments alone, keeping
 * no state. Strips share the page's width evenly, and the rows inside a strip hang from its top or
 * bottom edge, so the meter and fader take the height left between. For a meter, meter_level_db
 * gives the level, meter_segment_count the number of lit segments and meter_segment_color the
 * colour of each; the last two have to be given the same height.
 */
#include "keld/editor/visuals/mixer_model.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/editor/core/meter_levels.h"
#include "keld/editor/visuals/history_series.h"

namespace keld {

namespace {

constexpr float BAND_MARGIN = 14.0f;
constexpr float SILENT_LEVEL = 0.0001f;
constexpr float PEAK_FLOOR = 1e-6f;

}  // namespace

float mixer_strip_width(const ControlRect& page, std::size_t count) noexcept {
    const float n = static_cast<float>(std::max<std::size_t>(count, 1));
    // A page 1000 wide with 16 strips gives (1000 - 28 - 60) / 16 = 57 points each. A count of 0
    // is taken as 1, which avoids a division by zero.
    return ((page.x1 - BAND_MARGIN) - (page.x0 + BAND_MARGIN) - MIXER_STRIP_GAP * (n - 1.0f)) / n;
}

ControlRect mixer_strip_rect(const ControlRect& page, std::size_t k, std::size_t count) noexcept {
    const float w = mixer_strip_width(page, count);
    // The last strip is placed from the right margin, so rounding added up over the strips cannot
    // shift its edge.
    const float x = k + 1 == count ? page.x1 - BAND_MARGIN - w
                                   : page.x0 + BAND_MARGIN + static_cast<float>(k) * (w + MIXER_STRIP_GAP);
    return {x, page.y0 + MIXER_STRIP_TOP, x + w, page.y0 + MIXER_STRIP_BOTTOM};
}

StripRows strip_rows(const ControlRect& s) noexcept {
    const float t = s.y0, b = s.y1, cx = s.cx();
    return {.name = {s.x0, t, s.x1, t + 24},
            .power = {cx - 13, t + 28, cx + 13, t + 54},
            .meter = {s.x0 + 4, t + 60, cx - 2, b - 106},
            .fader = {cx + 1, t + 60, s.x1 - 4, b - 106},
            .width = {s.x0 + 4, b - 68, s.x1 - 4, b - 50},
            .pan = {s.x0 + 4, b - 46, s.x1 - 4, b - 28},
            .solo = {s.x0 + 4, b - 24, s.x1 - 4, b - 4},
            .readout_y = b - 106};
}

ControlRect mixer_card_rect(const ControlRect& page) noexcept {
    return {page.x0 + 18, page.y0 + 388, page.x1 - 18, page.y1 - 18};
}

float meter_level_db(const HistorySource& source, std::size_t column) noexcept {
    float peak = 0.0f;
    for (std::uint64_t age = 0; age < METER_FRAMES; ++age) {
        const float v = source.value(column, age);
        if (v > peak) peak = v;  // NaN never is
    }
    // The floor keeps the logarithm away from 0. A peak of 0.5 reads about -6 dB.
    return 20.0f * std::log10(std::max(peak, PEAK_FLOOR));
}

std::size_t meter_segment_count(float level_db, float height) noexcept {
    // The fraction is 0 at METER_FLOOR_DB and 1 at 0 dB. Halfway on a 158-point meter is 79
    // points, or 19 whole segments; a started segment stays dark. A NaN level survives the clamp
    // and is caught by the finite test before the cast.
    const float fraction = std::clamp((level_db - METER_FLOOR_DB) / -METER_FLOOR_DB, 0.0f, 1.0f);
    const float count = std::floor(fraction * std::max(height, 0.0f) / METER_SEGMENT_PITCH);
    return std::isfinite(count) ? static_cast<std::size_t>(count) : 0;
}

SegmentColor meter_segment_color(std::size_t j, float height) noexcept {
    // On a 160-point meter segment 39 ends at the very top, which is 0 dB and so red. A height of
    // 0 would divide by zero, but there meter_segment_count lights nothing to ask about.
    const float s =
        METER_SEGMENT_PITCH * static_cast<float>(j + 1) / height * -METER_FLOOR_DB + METER_FLOOR_DB;
    if (s > -3.0f) return SegmentColor::Red;
    if (s > -12.0f) return SegmentColor::Highlight;
    return SegmentColor::Accent;
}

std::string readout_level_text(float level_db) {
    // Written as a negated comparison so that NaN also reads "-inf".
    if (!(level_db > -90.0f)) return "-inf";
    return fmt::format("{:.1f}", level_db);
}

std::string signed_db_text(float value) {
    return fmt::format("{:+.1f}", value);
}

float pan_meter_position(float left, float right) noexcept {
    // Near silence the ratio below would swing on tiny differences, so the marker rests in the
    // centre. Levels of 0.1 left and 0.3 right give 0.2 / 0.4 = 0.5.
    if (!(std::max(left, right) > SILENT_LEVEL)) return 0.0f;
    const float p = (right - left) / (left + right);
    return std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f;
}

}  // namespace keld
