#pragma once
// Everything a settings snapshot is built from: the parameter handles, the persisted-field handles,
// and the last copy of each persisted field that the builder managed to read. When the editor holds
// a field's write lock for a block, the snapshot keeps that copy instead of falling back to the
// defaults, so a lock never makes the sound jump.
//
// One source per building thread (the audio thread, or a take render worker): reading a field
// updates its memory.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "framework/param_list.h"
#include "keld/params/persisted_fields.h"
#include "keld/plugin/param_handles.h"
#include "keld/plugin/snapshot_fields.h"
#include "keld/records/copy_opt.h"
#include "keld/records/section_order.h"
#include "keld/records/settings.h"
#include "keld/records/stage_settings.h"

namespace keld {

inline constexpr std::uint64_t PAD_EFFECT_MAX = 40;
inline constexpr std::uint8_t CAPTURE_RAW_INPUT = CAPTURE_AT_RAW_INPUT;

// The effect of each default pad (pad n plays effect n - 1 at mix 1 with its knob defaults), as
// the pad list starts. Allocates. [main-thread]
std::array<PadFx, PAD_COUNT> default_pad_fx();

// The last value of each persisted field that a read got.
struct SnapshotMemory {
    std::array<CopyOpt, SECTION_COUNT> stage_opts{};  // "section-opts" over defaults
    std::uint32_t place_off = 0;                      // "place-off"
    std::array<PadFx, PAD_COUNT> pad_fx{};
    std::array<ArpStep, ARP_STEP_COUNT> arp_steps{};  // "arp-grid" over the default step
    std::uint8_t capture_at = CAPTURE_RAW_INPUT;      // "pe-capture-at" as stored
};

// What a walk of the field tables read: the parameters' change count and the generations of
// "section-opts", "place-off", "pad-cfg" and "arp-grid", each loaded before the walk.
struct SnapshotStamp {
    std::uint64_t params = 0;
    std::array<std::uint64_t, 4> fields{};
    bool operator==(const SnapshotStamp&) const = default;
};

struct SnapshotSource {
    ParamHandles params;
    SnapshotFields fields;
    std::array<PadFx, PAD_COUNT> pad_defaults{};  // what a pad without a "pad-cfg" entry plays
    SnapshotMemory memory;
    bool read_missed = false;  // a reader found its field's lock busy or broken since this was cleared
    // The last walk's record and what it read; no stamp while the next snapshot must walk again.
    std::optional<SnapshotStamp> kept_at;
    Settings kept{};
};

struct KeldParams;

// The persisted fields of a parameter set that the snapshot reads. [any thread]
SnapshotFields snapshot_fields_of(const KeldParams& params) noexcept;

// Resolves the handles against the parameter map and seeds the memory from the fields, waiting for
// their locks. Names any id the map lacks. Allocates. [main-thread]
std::expected<SnapshotSource, std::string> snapshot_source_new(std::span<const fw::ParamEntry> map,
                                                               const SnapshotFields& fields);

// The source of a parameter set (the main set, or one section copy's own set). `params` must
// outlive the source. Allocates. [main-thread]
std::expected<SnapshotSource, std::string> snapshot_source_of(KeldParams& params);

// Each reader tries the field's read lock once: when it gets it, it reads the field (range-checked
// as described on each record) into the memory; when the lock is busy or broken it leaves the memory
// as it was and sets `read_missed`. It returns the memory's value. Never waits, never allocates.
// [audio-thread]
const std::array<CopyOpt, SECTION_COUNT>& read_stage_opts(SnapshotSource& src) noexcept;
std::uint32_t read_place_off(SnapshotSource& src) noexcept;
const std::array<PadFx, PAD_COUNT>& read_pad_fx(SnapshotSource& src) noexcept;
const std::array<ArpStep, ARP_STEP_COUNT>& read_arp_steps(SnapshotSource& src) noexcept;
std::uint8_t read_capture_at(SnapshotSource& src) noexcept;

}  // namespace keld
