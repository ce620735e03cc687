#pragma once
// The guided tours as data: the quick tour's 10 steps and the full tour's 49 steps in chapters,
// each with what its spotlight shows, its card's texts and the section tab or page it opens; and
// the tour areas, the parts of the editor that steps point at. No drawing. [thread-safe]

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

struct EditorState;

// The eight rectangles of the editor that the main frame records (editor points).
struct TourAreas {
    ControlRect top_bar;        // the header row
    ControlRect input_column;   // INPUT, MIC, MACROS
    ControlRect output_column;  // output controls, meters, monitor, limiter
    ControlRect screen_row;     // the pitch screen and the compact assistant, 156 tall
    ControlRect scene_bar;      // the scene and page bar
    ControlRect tab_row;        // the section tab bar
    ControlRect under_tabs;     // the strip under the tabs (no step points at it)
    ControlRect section_body;   // the open section's panel
};

// The areas as the main frame last recorded them in `state`.
[[nodiscard]] TourAreas tour_areas(const EditorState& state) noexcept;

// The parts of the editor a step can light, each computed from the tour areas.
enum class TourArea : std::uint8_t {
    TopBar,
    InputColumn,
    MacrosBand,  // the input column from 186 to 450 points below its top
    OutputColumn,
    PitchScreen,      // the screen row's first 300 points
    AssistantScreen,  // the screen row from 302 points in to its right edge
    SceneBar,
    TabRow,
    SectionBody,
};
[[nodiscard]] ControlRect tour_area_rect(TourArea area, const TourAreas& areas) noexcept;

// What a step's spotlight shows: nothing (the card stands in the middle), an area, controls
// looked up by name, or controls looked up only inside an area.
enum class TourTargetKind : std::uint8_t { None, Area, Controls, AreaAndControls };
inline constexpr std::size_t TOUR_MAX_NAMES = 6;
struct TourTarget {
    TourTargetKind kind = TourTargetKind::None;
    TourArea area = TourArea::TopBar;
    std::array<std::string_view, TOUR_MAX_NAMES> name_list{};
    std::size_t name_count = 0;
    [[nodiscard]] constexpr std::span<const std::string_view> names() const noexcept {
        return {name_list.data(), name_count};
    }
};

// A step's tab action: 0..13 opens that section tab, TOUR_TAB_KEEP leaves the tabs alone,
// TOUR_OPEN_SETTINGS opens the SETTINGS page.
inline constexpr std::uint8_t TOUR_TAB_KEEP = 14;
inline constexpr std::uint8_t TOUR_OPEN_SETTINGS = 16;

struct TourStep {
    TourTarget target;
    std::string_view chapter;  // consecutive steps with the same chapter form a chapter
    std::string_view title;
    std::string_view text;
    std::uint8_t tab_action = TOUR_TAB_KEEP;
};

inline constexpr std::size_t QUICK_TOUR_LENGTH = 10;
inline constexpr std::size_t FULL_TOUR_LENGTH = 49;
[[nodiscard]] std::span<const TourStep> quick_tour_steps() noexcept;
[[nodiscard]] std::span<const TourStep> full_tour_steps() noexcept;

}  // namespace keld
