#pragma once
// MATCH MY VOCAL: the user's vocal moved toward a reference in one undo step. The Match EQ always
// takes the tone difference; compression, reverb and width follow for the parts switched on in
// `match_parts`. No Dear ImGui here. [editor-thread]

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "keld/records/voice_profile.h"

namespace keld {

struct EditorState;
class HostSetter;

// The parts of the match besides the tone, in `match_parts` order.
inline constexpr std::size_t MATCH_PART_COMPRESSION = 0;
inline constexpr std::size_t MATCH_PART_REVERB = 1;
inline constexpr std::size_t MATCH_PART_WIDTH = 2;
inline constexpr std::array<std::string_view, 3> MATCH_PART_NAMES{"Compression", "Reverb", "Width"};

// Notes `name` as the reference last matched, records the undo step "Reference Match: {name}",
// sets the twelve Match EQ bands of the main chain (0.1 dB steps), switches the Match EQ on
// (Match Amount to 100 % while it is under 1 % either way), then moves the threshold, the reverb
// and the width of the section shown, each part only when it is switched on and the difference
// is worth it. Returns the report for the user. Non-finite or absurd profile values count as
// their defaults.
std::string reference_match(HostSetter& setter, EditorState& state, std::string_view name,
                            const Profile& reference, const Profile& mine);

}  // namespace keld
