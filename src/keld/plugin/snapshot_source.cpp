// Snapshot source: handle resolution and the persisted-field readers with their last-good memory.
//
// Index
// - [SECTION] Pad defaults
// - [SECTION] Field conversions (shared by the seeding and the audio-thread reads)
// - [SECTION] Readers

#include "keld/plugin/snapshot_source.h"

#include <cmath>
#include <tuple>
#include <vector>

#include "keld/params/keld_params.h"
#include "keld/records/tempo_divisions.h"

namespace keld {

// [SECTION] Pad defaults

std::array<PadFx, PAD_COUNT> default_pad_fx() {
    // Pads past the end of the built list stay value-initialised, since the loop stops at the
    // shorter of the two lengths.
    const std::vector<PadConfig> pads = build_pad_defaults(0, PAD_COUNT);
    std::array<PadFx, PAD_COUNT> out{};
    for (std::size_t n = 0; n < PAD_COUNT && n < pads.size(); ++n) {
        out[n] = PadFx{
            .effect = pads[n].effect, .a = pads[n].a, .b = pads[n].b, .c = pads[n].c, .mix = pads[n].mix};
    }
    return out;
}

// [SECTION] Field conversions

namespace {

// Catches NaN and both infinities; finite values pass through however large, so this is no range
// check.
float finite_or(float v, float fallback) noexcept {
    return std::isfinite(v) ? v : fallback;
}

// Rebuilds the whole table from a sparse list. A section without an entry gets the default
// CopyOpt, and if a section is listed twice the later entry wins.
void convert(const SectionOptList& list, std::array<CopyOpt, SECTION_COUNT>& out) noexcept {
    out.fill(CopyOpt{});
    for (const auto& [section, opt] : list) {
        // The section number comes from stored data and is used as an index, so an entry at or
        // above SECTION_COUNT is dropped before it can write outside the array.
        if (section < SECTION_COUNT) out[section] = copy_opt_checked(opt);
    }
}

// Bundles the fallback table with the destination, so that try_refresh and seed can pass both
// through their single memory argument.
struct PadRead {
    const std::array<PadFx, PAD_COUNT>& defaults;
    std::array<PadFx, PAD_COUNT>& out;
};

void convert(const PadConfigList& list, PadRead pads) noexcept {
    std::array<PadFx, PAD_COUNT>& out = pads.out;
    // Must come before the loop: pads the list doesn't reach keep these defaults, and finite_or
    // below reads its fallback knobs out of out[i] while that still holds the default pad.
    out = pads.defaults;
    const std::size_t n = list.size() < PAD_COUNT ? list.size() : PAD_COUNT;
    for (std::size_t i = 0; i < n; ++i) {
        // Too large an effect number is capped rather than replaced by the default: 57 becomes
        // PAD_EFFECT_MAX, 40, while 12 stays 12.
        const PadConfig& p = list[i];
        // A non-finite knob from a corrupt project reads as the pad's default knob.
        out[i] = PadFx{.effect = p.effect < PAD_EFFECT_MAX ? p.effect : PAD_EFFECT_MAX,
                       .a = finite_or(p.a, out[i].a),
                       .b = finite_or(p.b, out[i].b),
                       .c = finite_or(p.c, out[i].c),
                       .mix = finite_or(p.mix, out[i].mix)};
    }
}

// A short grid leaves the remaining steps at the default ArpStep, and entries past ARP_STEP_COUNT
// are ignored. Only the velocity is checked here; the other members are copied as stored.
void convert(const ArpGrid& grid, std::array<ArpStep, ARP_STEP_COUNT>& out) noexcept {
    out.fill(ArpStep{});
    const std::size_t n = grid.size() < ARP_STEP_COUNT ? grid.size() : ARP_STEP_COUNT;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = grid[i];
        out[i].vel = finite_or(grid[i].vel, ArpStep{}.vel);
    }
}

// The scalar overloads let the templates below treat plain numbers like the list fields.
void convert(std::uint32_t v, std::uint32_t& out) noexcept {
    out = v;
}
void convert(std::uint8_t v, std::uint8_t& out) noexcept {
    out = v;
}

// One try of the read lock; the memory changes only when the field was read. A busy or broken
// lock is noted in the source.
template <typename T, typename Out>
void try_refresh(SnapshotSource& src, const fw::Persisted<T>* field, Out&& memory) noexcept {
    // A null handle isn't a missed read: the memory keeps what it holds and read_missed stays
    // untouched.
    if (field == nullptr) return;
    // The reader lives until the end of the if statement, so the conversion runs entirely under
    // the read lock.
    if (const auto reader = field->try_read())
        convert(*reader, memory);
    else
        src.read_missed = true;
}

// Waiting read for the seeding on the main thread.
template <typename T, typename Out>
void seed(const fw::Persisted<T>* field, Out&& memory) noexcept {
    if (field == nullptr) return;
    // If the read fails, the memory keeps its starting value and nothing is flagged, unlike in
    // try_refresh.
    if (const auto reader = field->read()) convert(*reader, memory);
}

}  // namespace

// [SECTION] Readers

std::expected<SnapshotSource, std::string> snapshot_source_new(std::span<const fw::ParamEntry> map,
                                                               const SnapshotFields& fields) {
    // Resolved first, so a map that fails returns its error before any field lock is waited for.
    auto params = ParamHandles::resolve(map);
    if (!params) return std::unexpected(params.error());
    SnapshotSource src{.params = *params, .fields = fields, .pad_defaults = default_pad_fx(), .memory = {}};
    // Gives the pads their defaults before seeding, because seed leaves the memory alone when the
    // handle is null or the read fails.
    src.memory.pad_fx = src.pad_defaults;
    seed(fields.section_opts, src.memory.stage_opts);
    seed(fields.place_off, src.memory.place_off);
    seed(fields.pad_cfg, PadRead{src.pad_defaults, src.memory.pad_fx});
    seed(fields.arp_grid, src.memory.arp_steps);
    seed(fields.pe_capture_at, src.memory.capture_at);
    return src;
}

SnapshotFields snapshot_fields_of(const KeldParams& params) noexcept {
    const PersistedFields& f = params.fields;
    // These are addresses inside params, not copies, so the handles are valid only while params
    // lives and stays in place.
    return SnapshotFields{.section_opts = &f.section_opts,
                          .place_off = &f.place_off,
                          .pad_cfg = &f.pad_cfg,
                          .arp_grid = &f.arp_grid,
                          .pe_capture_at = &f.pe_capture_at,
                          .section_copies = &f.section_copies,
                          .section_copies_at = &f.section_copies_at,
                          .section_copies_opts = &f.section_copies_opts};
}

std::expected<SnapshotSource, std::string> snapshot_source_of(KeldParams& params) {
    const fw::ParamList map = param_map(params);
    return snapshot_source_new(map, snapshot_fields_of(params));
}

// The returned reference points into the source's own memory, so a later call that gets the lock
// changes the table under a caller still holding it.
const std::array<CopyOpt, SECTION_COUNT>& read_stage_opts(SnapshotSource& src) noexcept {
    try_refresh(src, src.fields.section_opts, src.memory.stage_opts);
    return src.memory.stage_opts;
}

std::uint32_t read_place_off(SnapshotSource& src) noexcept {
    try_refresh(src, src.fields.place_off, src.memory.place_off);
    return src.memory.place_off;
}

const std::array<PadFx, PAD_COUNT>& read_pad_fx(SnapshotSource& src) noexcept {
    // PadRead only carries references into src and is gone after the call; the converted pads land
    // in src.memory.
    try_refresh(src, src.fields.pad_cfg, PadRead{src.pad_defaults, src.memory.pad_fx});
    return src.memory.pad_fx;
}

const std::array<ArpStep, ARP_STEP_COUNT>& read_arp_steps(SnapshotSource& src) noexcept {
    try_refresh(src, src.fields.arp_grid, src.memory.arp_steps);
    return src.memory.arp_steps;
}

std::uint8_t read_capture_at(SnapshotSource& src) noexcept {
    try_refresh(src, src.fields.pe_capture_at, src.memory.capture_at);
    return src.memory.capture_at;
}

}  // namespace keld
