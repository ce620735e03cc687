#pragma once
// The 30 arp presets: each sets the arpeggiator's parameters and, through its pattern, the step
// grid and the step count. Looked up by exact name (the KELD ARP section presets share the
// names); applied to the live instance as one undo step. No drawing here.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace keld {

struct EditorState;
class HostSetter;

// A parameter id with a plain value (in the parameter's own unit or index).
struct ArpValue {
    std::string_view id;
    float value = 0.0f;
};

// The pairs of one preset, in the order they are applied.
class ArpValues {
  public:
    static constexpr std::size_t CAPACITY = 13;
    constexpr ArpValues(std::initializer_list<ArpValue> values) {
        for (const ArpValue& v : values) items_[size_++] = v;  // a longer row fails to compile
    }
    [[nodiscard]] constexpr const ArpValue* begin() const noexcept { return items_.data(); }
    [[nodiscard]] constexpr const ArpValue* end() const noexcept { return items_.data() + size_; }
    [[nodiscard]] constexpr std::size_t size() const noexcept { return size_; }

  private:
    std::array<ArpValue, CAPACITY> items_{};
    std::size_t size_ = 0;
};

struct ArpPreset {
    std::string_view name, description;
    ArpValues params;
    std::string_view pattern;
};

// Every arp preset, in table order. [thread-safe]
[[nodiscard]] std::span<const ArpPreset> arp_presets() noexcept;

// The first preset named exactly `name` (case-sensitive); none for any other text. [thread-safe]
[[nodiscard]] const ArpPreset* find_arp_preset(std::string_view name) noexcept;

// The parameters a preset row may leave out, with the values they go back to first.
inline constexpr std::array<ArpValue, 10> ARP_PRESET_RESETS{{{"arpsib", 100},
                                                             {"arpmap", 1},
                                                             {"arpgrd", 2},
                                                             {"arpatk", 2},
                                                             {"arpdec", 200},
                                                             {"arpsus", 100},
                                                             {"arprel", 12},
                                                             {"arptone", 18000},
                                                             {"arpeng", 0},
                                                             {"arphold", 1}}};

// Applies `preset` to the live instance: one undo step; the resets, then the row's pairs, each
// one gesture (unknown ids skipped); "arpsn" from the pattern's length; "arp_on" on; "arp-grid"
// replaced by the pattern's grid under its write lock (skipped when the lock is broken); a line
// "KELD ARP: <name> — <description>." in the assistant's log. An empty pattern leaves "arpsn" and
// the grid as they are. [editor-thread]
void apply_arp_preset(HostSetter& setter, EditorState& state, const ArpPreset& preset);

}  // namespace keld
