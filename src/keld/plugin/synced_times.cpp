/*
 * Turns tempo-synced settings into concrete values and places the pitch capture in the chain.
 * settings_with_sync_times starts from the kept settings, puts in the normalised order, lets
 * apply_sync_times overwrite the synced fields, then has capture_at check the stored capture
 * section against that order. Two constant tables drive the overwriting, pairing each slot or
 * switch with an accessor for the field it replaces.
 */
#include "keld/plugin/synced_times.h"

#include <algorithm>

#include "keld/plugin/settings_snapshot.h"

namespace keld {

namespace {

// A synced time slot: the field it replaces and the range of its parameter, in ms.
struct SyncSlot {
    // A captureless lambda converts to this plain function pointer, so the table can be constexpr
    // and still reach nested members and array elements of whichever Settings is passed.
    float& (*field)(Settings&);
    float lo, hi;
};

// In slot order ("rpre" .. "trans").
constexpr std::array<SyncSlot, MS_SYNC_SLOT_COUNT> SYNC_SLOTS{{
    {[](Settings& s) -> float& { return s.rev_pre; }, 0.0f, 200.0f},
    {[](Settings& s) -> float& { return s.rev_layers[0].pre_ms; }, 0.0f, 200.0f},
    {[](Settings& s) -> float& { return s.rev_layers[1].pre_ms; }, 0.0f, 200.0f},
    {[](Settings& s) -> float& { return s.harm_delay_ms[0]; }, 0.0f, 250.0f},
    {[](Settings& s) -> float& { return s.harm_delay_ms[1]; }, 0.0f, 250.0f},
    {[](Settings& s) -> float& { return s.harm_delay_ms[2]; }, 0.0f, 250.0f},
    {[](Settings& s) -> float& { return s.harm_delay_ms[3]; }, 0.0f, 250.0f},
    {[](Settings& s) -> float& { return s.dbl_voices[0].delay_ms; }, 0.0f, 100.0f},
    {[](Settings& s) -> float& { return s.dbl_voices[1].delay_ms; }, 0.0f, 100.0f},
    {[](Settings& s) -> float& { return s.dbl_voices[2].delay_ms; }, 0.0f, 100.0f},
    {[](Settings& s) -> float& { return s.dbl_voices[3].delay_ms; }, 0.0f, 100.0f},
    {[](Settings& s) -> float& { return s.comp_attack; }, 0.1f, 100.0f},
    {[](Settings& s) -> float& { return s.comp_release; }, 10.0f, 1000.0f},
    {[](Settings& s) -> float& { return s.comp2_attack; }, 0.1f, 100.0f},
    {[](Settings& s) -> float& { return s.comp2_release; }, 10.0f, 1000.0f},
    {[](Settings& s) -> float& { return s.mb_attack; }, 0.5f, 100.0f},
    {[](Settings& s) -> float& { return s.mb_release; }, 20.0f, 1000.0f},
    {[](Settings& s) -> float& { return s.lim_release; }, 5.0f, 500.0f},
    {[](Settings& s) -> float& { return s.gate_release; }, 10.0f, 1000.0f},
    {[](Settings& s) -> float& { return s.tune.vib_delay; }, 0.0f, 1500.0f},
    {[](Settings& s) -> float& { return s.tune.transition; }, 0.0f, 500.0f},
}};

// A rate with a sync switch and a bar division.
struct SyncRate {
    ParamSlot sync, division;
    float& (*field)(Settings&);
};

// Unlike the time slots, these entries carry no range, so the synced rate is stored as computed.
constexpr std::array<SyncRate, 4> SYNC_RATES{{
    {param_slot("apsync"), param_slot("apdiv"), [](Settings& s) -> float& { return s.autopan_rate; }},
    {param_slot("chosync"), param_slot("chodiv"), [](Settings& s) -> float& { return s.chorus_rate; }},
    {param_slot("enssync"), param_slot("ensdiv"), [](Settings& s) -> float& { return s.ens_rate; }},
    {param_slot("phasync"), param_slot("phadiv"), [](Settings& s) -> float& { return s.phaser_rate; }},
}};

}  // namespace

std::uint8_t capture_at(const ChainOrder& order, std::uint8_t stored) noexcept {
    const auto tuner = std::find(order.begin(), order.end(), section::TUNE);
    // Tune first, or no tuner at all: nothing runs before it.
    if (tuner == order.begin() || tuner == order.end()) return CAPTURE_RAW_INPUT;
    // The search stops short of the tuner, so a section at or after it isn't found. With the tuner
    // third, only the first two sections qualify; any other stored value gives CAPTURE_RAW_INPUT.
    return std::find(order.begin(), tuner, stored) != tuner ? stored : CAPTURE_RAW_INPUT;
}

void apply_sync_times(const ParamHandles& params, const MsSyncSlots& slots, double tempo,
                      Settings& s) noexcept {
    for (std::size_t i = 0; i < SYNC_SLOTS.size(); ++i) {
        // Zero is a valid slot value and is synced; only negative ones keep their milliseconds.
        if (slots[i] < 0) continue;
        const SyncSlot& slot = SYNC_SLOTS[i];
        // Long divisions at slow tempos can exceed what the parameter allows: a synced 500 ms in
        // the first slot, whose range is 0 to 200, becomes 200.
        slot.field(s) = std::clamp(synced_ms(slots[i], tempo), slot.lo, slot.hi);
    }
    for (const SyncRate& rate : SYNC_RATES) {
        // With the switch off, the field keeps the rate it already had.
        if (params.on(rate.sync)) rate.field(s) = synced_rate(params.integer(rate.division), tempo);
    }
}

Settings settings_with_sync_times(SnapshotSource& src,
                                  std::span<const std::uint8_t, ORDER_LENGTH> stored_order,
                                  const MsSyncSlots& slots, double tempo) noexcept {
    // Works on its own copy, so the synced values never flow back into the source's kept settings.
    Settings s = kept_settings(src);
    s.order = normalize_order(stored_order);
    apply_sync_times(src.params, slots, tempo, s);
    // Needs s.order already normalised, because the answer depends on which sections stand before
    // the tuner there.
    s.capture_at = capture_at(s.order, read_capture_at(src));
    return s;
}

}  // namespace keld
