#pragma once
// The plug-in's own controls that move other parameters once per block: the eight macros (their
// targets stored in "macros"), the six quick controls (a fixed table) and the frozen section
// copies, whose stored values are held against every other change. Macros and quick controls
// move their targets relatively: each move shifts a target from the value it had when the move
// began, so a value the user sets between two moves keeps its offset.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/param_list.h"
#include "framework/persisted.h"
#include "keld/params/persisted_fields.h"
#include "keld/plugin/midi_input.h"
#include "keld/plugin/param_index.h"
#include "keld/records/macro_def.h"

namespace keld {

inline constexpr std::size_t MACRO_COUNT = 8;
inline constexpr std::size_t MACRO_TARGET_CAPACITY = 64;  // a macro moves its first 64 targets
inline constexpr std::size_t QUICK_COUNT = 6;
inline constexpr std::size_t QUICK_TARGET_CAPACITY = 8;
inline constexpr float CONTROL_MOVE_EPSILON = 1e-4f;  // smaller changes are no move
inline constexpr float MOVE_REST_S = 0.3f;            // rest after which the next move re-anchors
inline constexpr float MACRO_TRAVEL = 100.0f;         // macro travel that moves a target by to - from
inline constexpr float QUICK_TRAVEL = 50.0f;          // the same for a quick control

// Moves of N controls, each with up to CAP start values. Fixed size: a block never allocates.
template <std::size_t N, std::size_t CAP>
struct ControlMoves {
    std::array<float, N> last = filled(NAN);         // control values of the previous block
    std::array<float, N> anchor = filled(NAN);       // value when the current move began; NaN idle
    std::array<std::uint32_t, N> idle{};             // samples since the control last moved
    std::array<std::array<float, CAP>, N> starts{};  // target plain values at the move's start
    std::array<std::size_t, N> start_count{};

  private:
    static constexpr std::array<float, N> filled(float v) {
        std::array<float, N> a{};
        a.fill(v);
        return a;
    }
};

using MacroMoves = ControlMoves<MACRO_COUNT, MACRO_TARGET_CAPACITY>;
using QuickMoves = ControlMoves<QUICK_COUNT, QUICK_TARGET_CAPACITY>;

struct QuickTarget {
    std::string_view id;
    float from = 0.0f, to = 0.0f;  // plain values
};

struct QuickRow {
    std::string_view control, name, subtitle;  // the QUICK view shows the name and the subtitle
    std::array<std::string_view, 3> switches;  // switched on when the control goes up; "" unused
    std::array<QuickTarget, 4> targets;        // id "" unused
};

inline constexpr std::array QUICK_CONTROLS{
    QuickRow{.control = "qk1",
             .name = "TUNE",
             .subtitle = "amount + speed",
             .switches = {"t_on"},
             .targets = {QuickTarget{"amt", 0, 100}, QuickTarget{"speed", 20, 100}}},
    QuickRow{.control = "qk2",
             .name = "CLEAN",
             .subtitle = "de-ess, breath, pops, clicks",
             .switches = {"c_on", "ds_on"},
             .targets = {QuickTarget{"deess", 0, 60}, QuickTarget{"breath", 0, 60},
                         QuickTarget{"plos", 0, 70}, QuickTarget{"declick", 0, 60}}},
    QuickRow{.control = "qk3",
             .name = "SPACE",
             .subtitle = "reverb + echo",
             .switches = {"s_on", "rev_on", "dly_on"},
             .targets = {QuickTarget{"rev", 0, 40}, QuickTarget{"rsize", 30, 85}, QuickTarget{"dly", 0, 30}}},
    QuickRow{.control = "qk4",
             .name = "WIDTH",
             .subtitle = "spread + width",
             .switches = {"i_on"},
             .targets = {QuickTarget{"spread", 0, 50}, QuickTarget{"wmid", 100, 180},
                         QuickTarget{"whigh", 100, 200}}},
    QuickRow{.control = "qk5",
             .name = "STACK",
             .subtitle = "doubles + harmonies",
             .switches = {"dbl_on", "h_on"},
             .targets = {QuickTarget{"dbl", 0, 60}, QuickTarget{"hmix", 0, 70}}},
    QuickRow{.control = "qk6",
             .name = "ARP",
             .subtitle = "arp level",
             .switches = {"arp_on"},
             .targets = {QuickTarget{"arpmix", 0, 80}}},
};
static_assert(QUICK_CONTROLS.size() == QUICK_COUNT);

// Moves the targets of every macro whose value `m` (plain, 0..100) changed since the last block.
// "macros" is read only when some macro moved, with one try; busy or broken, the move is seen at
// the next block. Every value set is reported through `w`. [audio-thread]
void run_macros(MacroMoves& moves, const fw::Persisted<std::vector<MacroDef>>& macros,
                std::span<const float, MACRO_COUNT> m, std::span<const ParamIndexEntry> index,
                const MidiParamWriter& w) noexcept;

// Moves the quick controls' targets and, on a raise, switches their sections on; the first block
// only records the values. Moves pausing longer than 0.3 s re-anchor. [audio-thread]
void run_quick_controls(QuickMoves& moves, std::span<const float, QUICK_COUNT> q, std::uint32_t n,
                        float sample_rate, std::span<const ParamIndexEntry> index,
                        const MidiParamWriter& w) noexcept;

// Counts the macros' rest; a macro resting over 0.3 s ends its move. After the quick controls.
// [audio-thread]
void macro_rest(MacroMoves& moves, std::span<const float, MACRO_COUNT> m, std::uint32_t n,
                float sample_rate) noexcept;

// (parameter index, normalised value) a frozen section copy holds.
using FrozenValue = std::pair<std::size_t, float>;

// Rereads "copy-frozen" (busy or broken: the last good read stays), marks every held parameter in
// `held_mask` (one entry per parameter, cleared first) and sets back each one that moved. Values
// past `frozen`'s capacity, reserved at activation, are not held. [audio-thread]
void hold_frozen_params(const fw::Persisted<std::vector<FrozenCopy>>& copy_frozen,
                        std::span<const ParamIndexEntry> index, std::vector<FrozenValue>& frozen,
                        std::span<std::uint8_t> held_mask, const MidiParamWriter& w) noexcept;

}  // namespace keld
