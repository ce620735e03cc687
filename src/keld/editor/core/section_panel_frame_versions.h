#pragma once
// A / B versions of one section instance (the main section or one of its copies): two stored
// value lists of that section's parameters, and a switch that keeps the current sound in the
// current version's list and applies the other. Kept in the editor state for the life of the
// instance, never saved with the plug-in. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keld {

struct EditorState;
class HostSetter;

struct SectionVersions {
    std::uint8_t current = 0;  // 0 = A, 1 = B
    // (parameter id, normalised value) per version, in parameter-list order.
    std::array<std::vector<std::pair<std::string, float>>, 2> slots;

    // B exists once it was switched to or holds values.
    [[nodiscard]] bool has_b() const noexcept { return current == 1 || !slots[1].empty(); }
};

inline constexpr std::string_view VERSION_B_STARTED =
    "B starts as a copy of A; change it, then flip between A and B";
inline constexpr std::string_view VERSION_SWITCHED = "switched";

// True when `id` is a parameter of section `section` (a title such as "EQ") in the instance of
// copy prefix `prefix` ("x2_" .. "x5_"; empty for the main set, whose ids carry no copy prefix).
[[nodiscard]] bool section_param_filter(std::string_view prefix, std::string_view section,
                                        std::string_view id) noexcept;

// The key of an instance's versions: the copy prefix, then the section title ("x2_EQ", "EQ").
[[nodiscard]] std::string section_versions_key(std::string_view prefix, std::string_view section);

// A click on version `version` (0 A, 1 B) of `section` in the instance the editor shows (its
// copy prefix): nothing when that version is current; otherwise LEVEL MATCH's reference is held,
// the instance's values are stored as the current version, one undo step is recorded, the other
// version's values (or, for a new B, the same values) are sent as one gesture each (ids that no
// longer resolve are skipped) and one assistant line says what happened.
void switch_section_version(EditorState& state, HostSetter& setter, std::string_view section,
                            std::uint8_t version);

}  // namespace keld
