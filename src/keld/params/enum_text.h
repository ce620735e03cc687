#pragma once
// Enumeration texts: each function clamps the value into its list (below the first index gives
// the first name, beyond the last the last name) and returns that name. [thread-safe]

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace keld {

// The name at `index` of `names`, the index clamped into the list. `names` is not empty.
std::string clamped_name(std::span<const std::string_view> names, std::int64_t index);

std::string room_shape_text(std::int32_t v);
std::string motion_path_text(std::int32_t v);
std::string motion_speed_text(std::int32_t v);
std::string bar_division_text(std::int32_t v);
std::string delay_division_text(std::int32_t v);
std::string oversampling_text(std::int32_t v);
std::string latency_mode_text(std::int32_t v);
std::string channel_mode_text(std::int32_t v);
std::string hum_text(std::int32_t v);
std::string slope_text(std::int32_t v);
std::string eq_type_text(std::int32_t v);
std::string comp_type_text(std::int32_t v);
std::string saturation_type_text(std::int32_t v);
std::string drive_type_text(std::int32_t v);
std::string reverb_type_text(std::int32_t v);
std::string rider_mode_text(std::int32_t v);
std::string smooth_cut_text(std::int32_t v);  // 0 or below "SMOOTH", above "CUT"
std::string key_text(std::int32_t v);
std::string scale_text(std::int32_t v);
std::string scale_mode_text(std::int32_t v);
std::string octave_text(std::int32_t v);  // -2 .. 2: "-2 Oct" .. "+2 Oct", 0 is "0"
std::string snap_mode_text(std::int32_t v);
std::string harmony_source_text(std::int32_t v);
std::string chord_type_text(std::int32_t v);
std::string arp_pattern_text(std::int32_t v);
std::string progression_text(std::int32_t v);
std::string natural_chop_text(std::int32_t v);
std::string bar_rule_text(std::int32_t v);
std::string voice_arp_text(std::int32_t v);
std::string morph_path_text(std::int32_t v);
std::string song_part_text(std::int32_t v);
std::string echo_wash_text(std::int32_t v);
std::string phrase_rule_text(std::int32_t v);
std::string bus_role_text(std::int32_t v);
// The name columns of tables other subsystems own (mic kinds and targets, rack effects, backing styles).
std::string my_mic_kind_text(std::int32_t v);
std::string target_mic_text(std::int32_t v);
std::string rack_effect_text(std::int32_t v);
std::string harmony_style_text(std::int32_t v);

}  // namespace keld
