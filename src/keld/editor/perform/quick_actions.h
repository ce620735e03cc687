#pragma once
// What the QUICK view's one-click functions do, without drawing: AUTO THROW's step through its
// modes, the switches it flips, and BUILD HOOK, which turns the sound into a hook stack, keeps the
// sound before it in the current scene and stores the hook as the HOOK scene six frames later.
// No drawing here. [editor-thread] for everything below.

#include <array>
#include <cstdint>
#include <string_view>

#include "keld/editor/perform/arp_presets.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::array<std::string_view, 4> AUTO_THROW_MODES{"Off", "Echo", "Wash", "Echo + Wash"};

// BUILD HOOK's values (plain), applied in this order.
inline constexpr std::array<ArpValue, 27> BUILD_HOOK_VALUES{{
    {"dbl_on", 1}, {"dbl", 35},      {"von_1", 1},    {"vpan_1", -80}, {"vdel_1", 14},  {"vdet_1", 7},
    {"von_2", 1},  {"vpan_2", 80},   {"vdel_2", 19},  {"vdet_2", -7},  {"t_on", 1},     {"h_on", 1},
    {"hmode", 1},  {"hmix", 50},     {"hon_1", 1},    {"hint_1", 2},   {"hpan_1", -40}, {"hlev_1", -10},
    {"hon_2", 1},  {"hint_2", 4},    {"hpan_2", 40},  {"hlev_2", -11}, {"octdn", 25},   {"dly_on", 1},
    {"athrow", 1}, {"athrowlv", 60}, {"athrowev", 0},
}};
// The arp values BUILD HOOK sets after its arp preset.
inline constexpr std::array<ArpValue, 3> BUILD_HOOK_ARP_VALUES{
    {{"arp_on", 1}, {"arpmix", 40}, {"arpbars", 2}}};
inline constexpr std::string_view BUILD_HOOK_ARP_PRESET = "Voice Chords Pop";
// Frames between BUILD HOOK and storing the HOOK scene: the host applies the changes meanwhile.
inline constexpr std::uint8_t HOOK_STORE_FRAMES = 6;
inline constexpr std::size_t HOOK_SCENE = 1;

// The AUTO THROW mode, "athrow" kept in 0..3.
[[nodiscard]] std::size_t auto_throw_mode(const EditorState& state);
// One undo step; "athrow" to the next mode (after Echo + Wash, Off); any mode but Off also
// switches "dly_on" on. One gesture each.
void step_auto_throw(HostSetter& setter, EditorState& state);

// Whether the switch `id` is on (false for an unknown id).
[[nodiscard]] bool quick_switch_on(const EditorState& state, std::string_view id);
// Flips the switch in one gesture (1.0 when off, 0.0 when on); with `undo`, after an undo step.
void flip_quick_switch(HostSetter& setter, EditorState& state, std::string_view id, bool undo);

// BUILD HOOK: one undo step that also keeps "scenes" as they were (undoing it puts them back and
// stops a pending store); the sound stored into the current scene unless that is the HOOK scene;
// the hook values, the arp preset, the arp values and the harmony voices placed; the HOOK store
// due in six frames; a switch to the HOOK scene; a line in the assistant's log.
void build_hook(HostSetter& setter, EditorState& state);

// Once per frame: counts a pending HOOK store down and, at 0, stores the sound as the HOOK scene
// (the list filled up to four scenes first).
void store_hook_scene_when_due(EditorState& state);

}  // namespace keld
