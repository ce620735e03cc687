#include "keld/plugin/note_map.h"

#include <cstdint>

#include "keld/stages/scale_notes.h"

namespace keld {

NoteMap note_map(const ParamHandles& params) noexcept {
    const std::int32_t scale = params.integer(param_slot("scale"));
    if (scale == static_cast<std::int32_t>(CUSTOM_SCALE)) {
        NoteMap map{};
        for (std::size_t i = 0; i < map.size(); ++i) {
            map[i] = static_cast<std::uint8_t>(params.clamped(param_slot("n").at(i), NOTE_SNAP, NOTE_BYPASS));
        }
        return map;
    }
    // A negative scale is no scale of the table: past-the-table indices snap every class too.
    const std::uint64_t scale_index = scale < 0 ? SCALE_COUNT : static_cast<std::uint64_t>(scale);
    return scale_note_mask(params.index(param_slot("key")), scale_index);
}

ArpSettings arp_settings_from_params(SnapshotSource& src) noexcept {
    const ParamHandles& p = src.params;
    const auto u8 = [&](ParamSlot s, std::int32_t lo, std::int32_t hi) {
        return static_cast<std::uint8_t>(p.clamped(s, lo, hi));
    };
    // "At least 0" fields: their parameters stay within a byte.
    const auto at_least_0 = [&](ParamSlot s) { return static_cast<std::uint8_t>(p.clamped(s, 0, 255)); };

    ArpSettings a{};
    a.on = p.on(param_slot("arp_on"));
    a.source = u8(param_slot("arpsrc"), 0, 3);
    a.root = u8(param_slot("arprt"), 0, 11);
    a.chord = at_least_0(param_slot("arpch"));
    a.octave = p.integer(param_slot("arpoct"));
    a.auto_chord = p.on(param_slot("arpac"));
    a.dir = at_least_0(param_slot("arpdir"));
    a.rate = u8(param_slot("arprat"), 4, 15);
    a.gate = p.pct(param_slot("arpgat"));
    a.swing = p.pct(param_slot("arpsw"));
    a.range = u8(param_slot("arprng"), 1, 4);
    a.voices = u8(param_slot("arpvc"), 1, 4);
    a.spread = p.pct(param_slot("arpspr"));
    a.glide_ms = p.value(param_slot("arpgli"));
    a.mix = p.pct(param_slot("arpmix"));
    a.formant = p.value(param_slot("arpfmt"));
    a.n_steps = u8(param_slot("arpsn"), 1, 32);
    a.steps = read_arp_steps(src);
    a.key = static_cast<std::uint64_t>(p.clamped(param_slot("key"), 0, 11));
    a.mask = note_map(p);
    a.free = p.on(param_slot("arpfree"));
    a.sib_pass = p.pct(param_slot("arpsib"));
    a.map_style = at_least_0(param_slot("arpmap"));
    a.guard = p.value(param_slot("arpgrd"));
    a.atk_ms = p.value(param_slot("arpatk"));
    a.dec_ms = p.value(param_slot("arpdec"));
    a.sus = p.pct(param_slot("arpsus"));
    a.rel_ms = p.value(param_slot("arprel"));
    a.tone_hz = p.value(param_slot("arptone"));
    a.engine = at_least_0(param_slot("arpeng"));
    a.hold = p.on(param_slot("arphold"));
    a.bars = u8(param_slot("arpbars"), 0, 3);
    return a;
}

}  // namespace keld
