#pragma once
// What the DYNAMICS tab's visual panel computes before it draws: the page shown, the compressor's
// static curve, plot points of history series (levels and depths), the SMOOTH unit's bands, its
// cut now and its falling hold, and the texts of the reading column. [thread-safe] throughout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr std::uint8_t DYNAMICS_PAGE_SMOOTH = 3;
inline constexpr std::size_t TRANSFER_POINTS = 61;  // -60 .. 0 dB in steps of 1 dB
inline constexpr float DYNAMICS_FLOOR_DB = -60.0f;
inline constexpr float SMOOTH_DEPTH_DB = 18.0f;  // the SMOOTH plot's bottom edge
inline constexpr float SMOOTH_LOW_EDGE_HZ = 69.83332f;
inline constexpr float SMOOTH_HIGH_EDGE_HZ = 16038.189f;

// The page drawn for the compressors panel's tab: 0 DYNAMICS, 1 MULTIBAND, 2 VOCAL RIDER, 3
// SMOOTH; anything above 3 draws page 0.
[[nodiscard]] constexpr std::uint8_t dynamics_page_shown(std::uint8_t page) noexcept {
    return page > DYNAMICS_PAGE_SMOOTH ? 0 : page;
}

// Output level of the static curve: the input below the threshold, above it the excess divided
// by the ratio (a ratio below 1 acts as 1).
[[nodiscard]] float transfer_out_db(float in_db, float threshold_db, float ratio) noexcept;
// The curve over the square, input -60 .. 0 dB left to right, output bottom to top.
[[nodiscard]] std::array<ImVec2, TRANSFER_POINTS> transfer_curve_points(const ControlRect& square,
                                                                        float threshold_db,
                                                                        float ratio) noexcept;
// Point i at plot left + i: a linear level on the -60 .. 0 dB scale (missing: the bottom edge).
void level_to_db_points(std::span<const float> series, const ControlRect& plot,
                        std::span<ImVec2> out) noexcept;
// Point i at plot left + i: a depth in dB from the top (0) down to 18 dB, passed on as missing.
void depth_points(std::span<const float> series, const ControlRect& plot, std::span<ImVec2> out) noexcept;

// The SMOOTH bands' edges (Hz): LOW from the low edge to "sm_xlo", MID to the MID/HIGH edge (at
// least 1.25 x "sm_xlo"), HIGH to the high edge; every edge kept within the two fixed edges.
struct SmoothEdges {
    std::array<float, 4> hz{};
};
[[nodiscard]] SmoothEdges smooth_band_edges(float xlo_hz, float xhi_hz) noexcept;

// The 20 regions the SMOOTH unit publishes.
struct SmoothRegions {
    std::span<const float> centres_hz, depths_db;
};
// The cut now (dB) at out.size() points, 20 Hz to 20 kHz logarithmically: the sum of each working
// region's bell (q 4.5 in CUT mode, else 2).
void smooth_cut_curve(const SmoothRegions& regions, bool cut_mode, std::span<float> out) noexcept;
// The RECENT DEEPEST hold after one frame: restarted as zeros when its length is not the cut's,
// then each point falls by 0.1 dB unless the cut is deeper.
void smooth_hold_update(std::vector<float>& hold, std::span<const float> cut);

// The deepest region (the first of equals) and how many regions cut more than 0.5 dB.
struct SmoothSummary {
    float depth_db = 0.0f, centre_hz = 0.0f;
    std::size_t working = 0;
};
[[nodiscard]] SmoothSummary smooth_summary(const SmoothRegions& regions) noexcept;
// "none" / "-" at 0.5 dB or less, else "-3.2 dB" and "850 Hz" / "2.4 kHz".
[[nodiscard]] std::string smooth_deepest_text(const SmoothSummary& s);
[[nodiscard]] std::string smooth_at_text(const SmoothSummary& s);

// A gain reduction as "-3.2 dB" ("0.0 dB" below 0.05 or missing).
[[nodiscard]] std::string reduction_text(float db);

}  // namespace keld
