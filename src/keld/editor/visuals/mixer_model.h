#pragma once
// What the MIXER page computes before it draws: the strip of each section tab (its dry/wet, width
// and pan ids and the history column of its level), the strips' geometry, the level meter's
// reading and segments, the readout texts and the output's pan position. No Dear ImGui here.
// [thread-safe] unless said otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/section_tabs.h"

namespace keld {

struct HistorySource;

// The MIXER page's own strip of a section tab, by tab number; the title, switch and solo bit are
// the tab's (SECTION_TABS). Empty ids: the strip has no such control.
struct MixerStrip {
    std::string_view dry_wet, width, pan;
    std::optional<std::size_t> meter_column;  // frame-history column of the section's level
};
inline constexpr std::array<MixerStrip, TAB_COUNT> MIXER_STRIPS{{
    {"cmix", "wdcl", "pncl", 39},
    {"eqmix", "wdeq", "pneq", 40},
    {"dmix", "wddy", "pndy", 41},
    {"tmix", "", "", 42},
    {"hsec", "wdhm", "pnhm", 32},
    {"emix", "wdto", "pnto", 43},
    {"fmix", "wdfx", "pnfx", 44},
    {"rkmix", "wdrk", "pnrk", 45},
    {"dblsec", "wddb", "pndb", 46},
    {"dlysec", "wddl", "pndl", 47},
    {"revsec", "wdrv", "pnrv", 48},
    {"imix", "wdim", "pnim", 49},
    {"arpmix", "wdar", "pnar", 53},
    {"", "", "", std::nullopt},
}};
inline constexpr std::size_t INPUT_METER_COLUMN = 0;
inline constexpr std::size_t OUTPUT_METER_COLUMN = 29;

// [SECTION] Geometry

inline constexpr float MIXER_STRIP_GAP = 4.0f;
inline constexpr float MIXER_STRIP_TOP = 48.0f;  // below the page's top
inline constexpr float MIXER_STRIP_BOTTOM = 372.0f;

// Strip k of `count` (INPUT first, OUTPUT last) on the page `page`.
[[nodiscard]] ControlRect mixer_strip_rect(const ControlRect& page, std::size_t k,
                                           std::size_t count) noexcept;
// The width every strip of `count` has on `page`.
[[nodiscard]] float mixer_strip_width(const ControlRect& page, std::size_t count) noexcept;

// The rows inside a strip.
struct StripRows {
    ControlRect name, power, meter, fader, width, pan, solo;
    float readout_y = 0.0f;  // the meter row's bottom: the readout's lines sit 11 and 25 below
};
[[nodiscard]] StripRows strip_rows(const ControlRect& strip) noexcept;

// The output card's rectangle on the page.
[[nodiscard]] ControlRect mixer_card_rect(const ControlRect& page) noexcept;

// [SECTION] Level meter

inline constexpr std::size_t METER_FRAMES = 12;
inline constexpr float METER_SEGMENT_PITCH = 4.0f;

// dB of the largest of the column's newest 12 frames; missing frames and NaN count as 0, so an
// empty history reads the -120 dB of the 1e-6 floor.
[[nodiscard]] float meter_level_db(const HistorySource& source, std::size_t column) noexcept;
// How many 4-point segments a level lights in a meter `height` points tall.
[[nodiscard]] std::size_t meter_segment_count(float level_db, float height) noexcept;
enum class SegmentColor : std::uint8_t { Accent, Highlight, Red };
// The colour of segment j (0 at the bottom) by the level its top stands for: red above -3 dB,
// Highlight above -12, else Accent 1. (By its bottom, a level just above -3 dB would light no red
// segment on the strips' 158-point meters.)
[[nodiscard]] SegmentColor meter_segment_color(std::size_t j, float height) noexcept;

// [SECTION] Texts and the pan meter

// "-inf" at or below -90 dB, else one decimal.
[[nodiscard]] std::string readout_level_text(float level_db);
// A dB value with its sign always shown and one decimal: "+0.0", "-6.5".
[[nodiscard]] std::string signed_db_text(float value);
// Where the output sits, -1 (left) .. 1 (right); 0 while both levels are at or below 0.0001.
[[nodiscard]] float pan_meter_position(float left, float right) noexcept;

}  // namespace keld
