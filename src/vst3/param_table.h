#pragma once
// The CLAP plug-in's parameters as a VST3 host sees them, and the hidden parameters that carry
// MIDI controllers (VST3 has no controller events: the host maps controllers to parameters
// through IMidiMapping and sends them as parameter changes).
//
// Ids: VST3 keeps ids from 0x80000000 up for hosts, so a parameter's VST3 id is its CLAP id
// without the top bit; a clash (or a landing in the controller block) moves up to the next free
// id, in parameter order, which is stable for a given parameter list.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "clap/ext/params.h"
#include "clap/plugin.h"
#include "vst3/abi/parameter_changes.h"

namespace vst3wrap {

struct ParamRow {
    vst3::ParamID vst_id = vst3::kNoParamId;
    clap::clap_id clap_id = clap::INVALID_ID;
    void* cookie = nullptr;
    std::uint32_t flags = 0;  // CLAP flags
    double min = 0, max = 1, default_value = 0;
    std::string name, module;

    [[nodiscard]] bool stepped() const noexcept { return (flags & clap::PARAM_IS_STEPPED) != 0; }
    // 0 for continuous parameters; the number of steps between min and max otherwise.
    [[nodiscard]] std::int32_t step_count() const noexcept;
    // Plain CLAP value <-> normalised VST3 value, clamped; stepped values round. [thread-safe]
    [[nodiscard]] double to_normalized(double plain) const noexcept;
    [[nodiscard]] double to_plain(double normalized) const noexcept;
};

// A MIDI controller as VST3 numbers it: 0..127 controllers, 128 channel pressure, 129 bend.
struct MidiController {
    std::uint8_t channel = 0;  // 0..15
    std::uint8_t number = 0;   // 0..129
};

inline constexpr std::uint32_t MIDI_CHANNELS = 16;
inline constexpr std::uint32_t MIDI_CONTROLLERS = 130;
inline constexpr vst3::ParamID MIDI_PARAM_BASE = 0x7FFF0000;
inline constexpr std::uint32_t MIDI_PARAM_COUNT = MIDI_CHANNELS * MIDI_CONTROLLERS;

class ParamTable {
  public:
    ParamTable() = default;
    // Reads every parameter through the params extension (may be null: no parameters);
    // `midi_controllers` adds the hidden controller block. Allocates. [main-thread]
    static ParamTable build(const clap::clap_plugin* plugin, const clap::clap_plugin_params* params,
                            bool midi_controllers);

    // Plug-in parameters, in the plug-in's order.
    [[nodiscard]] std::span<const ParamRow> rows() const noexcept { return rows_; }
    [[nodiscard]] bool has_midi_controllers() const noexcept { return midi_controllers_; }
    // Plug-in parameters, then the controller block.
    [[nodiscard]] std::uint32_t host_count() const noexcept;

    // Lookups by binary search; never allocate. [thread-safe]
    [[nodiscard]] const ParamRow* by_vst_id(vst3::ParamID id) const noexcept;
    [[nodiscard]] const ParamRow* by_clap_id(clap::clap_id id) const noexcept;
    [[nodiscard]] std::optional<MidiController> controller_of(vst3::ParamID id) const noexcept;
    [[nodiscard]] std::optional<vst3::ParamID> controller_param(std::int16_t channel,
                                                                std::int16_t number) const noexcept;

  private:
    std::vector<ParamRow> rows_;
    std::vector<std::pair<vst3::ParamID, std::uint32_t>> by_vst_;   // sorted
    std::vector<std::pair<clap::clap_id, std::uint32_t>> by_clap_;  // sorted
    bool midi_controllers_ = false;
};

}  // namespace vst3wrap
