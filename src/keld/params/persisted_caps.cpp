/*
 * Cuts values read from a stored state down to what the product can use, editing them in place.
 * Each overload handles one record type and passes nested names, ids, curves and snapshots on to
 * the shared helpers. The helper chosen sets the meaning: lists read by position keep their start,
 * while lists keyed by a slot keep one entry per slot. Outer lists are mostly cut before their
 * elements, so no work goes into entries about to be dropped.
 */
#include "keld/params/persisted_caps.h"

#include <algorithm>
#include <unordered_set>

namespace keld {

namespace {

// [SECTION] List helpers

template <class T>
void keep_first(std::vector<T>& list, std::size_t entries) {
    // The size test also keeps `begin() + entries` inside the list. A cap of 0 empties it.
    if (list.size() > entries) list.erase(list.begin() + static_cast<std::ptrdiff_t>(entries), list.end());
}

// For lists of slots whose reader lets a later entry win: per slot in 0 .. slots-1 its last entry,
// in list order; entries without a slot are dropped. `slot_of` gives a slot or `slots` for none.
template <class T, class SlotOf>
void keep_last_per_slot(std::vector<T>& list, std::size_t slots, SlotOf slot_of) {
    // With 4 slots, the entries (1,a) (2,b) (1,c) (9,d) become (2,b) (1,c): from the back, 9 has
    // no slot, c and b are kept, and a finds slot 1 taken. At most `slots` entries remain.
    std::vector<bool> seen(slots, false);
    std::vector<T> kept;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const std::size_t slot = slot_of(*it);
        // The range test must come first, since `seen` has only `slots` elements.
        if (slot >= slots || seen[slot]) continue;
        seen[slot] = true;
        kept.push_back(std::move(*it));
    }
    // The entries were collected from the back, so this restores the list order.
    std::reverse(kept.begin(), kept.end());
    list = std::move(kept);
}

// For lists whose reader takes the first entry of a slot: per slot its first entry, in list order.
template <class T, class SlotOf>
void keep_first_per_slot(std::vector<T>& list, std::size_t slots, SlotOf slot_of) {
    std::vector<bool> seen(slots, false);
    // The lambda holds `seen` by reference, so a copy of it made inside the algorithm still marks
    // the same slots.
    std::erase_if(list, [&](const T& item) {
        const std::size_t slot = slot_of(item);
        if (slot >= slots || seen[slot]) return true;
        seen[slot] = true;
        return false;
    });
}

// The 0 is for a snapshot, whose overload ignores the number and uses its own cap. The lists need
// their real cap, as 0 would empty them.
void keep_side(ChainSide& side) {
    keep_stored(side.vals, 0);
    keep_stored(side.order, ORDER_LENGTH);
    keep_stored(side.tabs, COPY_CELLS);
    keep_stored(side.at, COPY_CELLS);
    keep_stored(side.opts, COPY_CELLS);
    keep_stored(side.names, COPY_CELLS);
    keep_stored(side.sec_opts, SECTION_COUNT);
}

void keep_points(std::vector<GPoint>& points) {
    keep_first(points, STORED_CURVE_POINTS);
}

// Uses the same keys as the top-level fields, so both are cut alike. A misspelled key still
// compiles but gives a cap of 0, which empties the list or, for the order, resets it.
void keep_extra(AbExtra& x) {
    keep_stored(x.preset_name, 0);
    keep_stored(x.mod_cfg, 0);
    keep_stored(x.macros, stored_list_cap("macros"));
    keep_stored(x.pad_cfg, stored_list_cap("pad-cfg"));
    keep_stored(x.arp_grid, stored_list_cap("arp-grid"));
    keep_stored(x.chain_order, stored_list_cap("chain-order"));
    keep_stored(x.section_names, stored_list_cap("section-names"));
    keep_stored(x.scenes, stored_list_cap("scenes"));
    keep_stored(x.harm_snaps, stored_list_cap("harm-snaps"));
    keep_stored(x.morph_path, stored_list_cap("morph-path"));
}

}  // namespace

// [SECTION] Texts

void keep_text(std::string& text, std::size_t bytes) {
    // Past this return the text is longer than `bytes`, so `text[end]` below is a real byte, the
    // first one to be cut.
    if (text.size() <= bytes) return;
    std::size_t end = bytes;
    // Back up over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    // With a cap of 256 and a two-byte character at 255 and 256, `end` stops at 255 and the whole
    // character goes. The result can thus be shorter than the cap.
    text.resize(end);
}

void keep_stored(std::string& name, std::size_t) {
    keep_text(name, STORED_NAME_BYTES);
}

// [SECTION] Snapshots and slots

void keep_stored(ParamSnapshot& snapshot, std::size_t) {
    // Duplicate ids are not merged: the cap counts values, not distinct parameters.
    keep_first(snapshot, STORED_SNAPSHOT_VALUES);
    for (ParamValue& value : snapshot) keep_text(value.id, STORED_ID_BYTES);
}

// The position is the slot number, so empty slots stay in place; removing them would move later
// snapshots to other slots.
void keep_stored(std::vector<std::optional<ParamSnapshot>>& slots, std::size_t entries) {
    keep_first(slots, entries);
    for (auto& slot : slots)
        if (slot) keep_stored(*slot, 0);
}

void keep_stored(std::vector<FrozenCopy>& frozen, std::size_t entries) {
    keep_first(frozen, entries);
    for (auto& entry : frozen) keep_stored(std::get<2>(entry), 0);
}

void keep_stored(std::optional<CustomTheme>& theme, std::size_t) {
    if (!theme) return;
    keep_text(theme->name, STORED_NAME_BYTES);
    keep_first(theme->slots, STORED_THEME_SLOTS);
}

// The extras of either side may be absent, and stay so.
void keep_stored(AbState& ab, std::size_t) {
    keep_stored(ab.a, 0);
    keep_stored(ab.b, 0);
    if (ab.xa) keep_extra(*ab.xa);
    if (ab.xb) keep_extra(*ab.xb);
}

// [SECTION] Macros, MIDI and modulation

void keep_stored(std::vector<MacroDef>& macros, std::size_t entries) {
    keep_first(macros, entries);
    for (MacroDef& macro : macros) {
        keep_text(macro.name, STORED_NAME_BYTES);
        keep_first(macro.targets, STORED_MACRO_TARGETS);
        for (MacroTarget& target : macro.targets) keep_text(target.id, STORED_ID_BYTES);
    }
}

// The later of two mappings of one slot wins, so this cannot simply keep the first entries. The
// braces around the slot reject a signed type as a narrowing conversion; a negative slot would
// otherwise become a huge one.
void keep_stored(std::vector<MidiMapping>& midi_map, std::size_t entries) {
    keep_last_per_slot(midi_map, entries, [](const MidiMapping& m) { return std::size_t{std::get<0>(m)}; });
    for (auto& mapping : midi_map) keep_text(std::get<1>(mapping), STORED_MIDI_KEY_BYTES);
}

// Trimmed without looking at the mappings, so options can remain for a slot that has none.
void keep_stored(std::vector<MidiMappingOpt>& opts, std::size_t entries) {
    keep_last_per_slot(opts, entries, [](const MidiMappingOpt& m) { return std::size_t{std::get<0>(m)}; });
}

// The number passed in is ignored: each inner list has its own "mod-cfg." key in the cap table.
void keep_stored(ModConfig& config, std::size_t) {
    keep_first(config.routes, stored_list_cap("mod-cfg.routes"));
    for (ModRoute& route : config.routes) {
        keep_text(route.target, STORED_ID_BYTES);
        keep_points(route.curve);
    }
    keep_first(config.lfo, stored_list_cap("mod-cfg.lfo"));
    for (LfoDef& lfo : config.lfo) keep_points(lfo.points);
    keep_first(config.seq, stored_list_cap("mod-cfg.seq"));
    for (SeqDef& seq : config.seq) keep_first(seq.vals, stored_list_cap("mod-cfg.seq.vals"));
    keep_first(config.ccs, stored_list_cap("mod-cfg.ccs"));
    // A set of source ids: each once, ids past the last source mean nothing.
    keep_first_per_slot(config.off, MOD_SOURCE_COUNT, [](std::uint8_t id) { return std::size_t{id}; });
}

// [SECTION] Perform, pitch edit and sections

void keep_stored(std::vector<PadConfig>& pads, std::size_t entries) {
    keep_first(pads, entries);
    for (PadConfig& pad : pads) keep_text(pad.name, STORED_NAME_BYTES);
}

void keep_stored(std::vector<std::string>& locks, std::size_t entries) {
    // A set of section titles: each once.
    std::vector<std::string> kept;
    for (std::string& title : locks) {
        // Counts distinct titles, not entries read: with a cap of 2, "EQ", "EQ", "FX" keeps "EQ"
        // and "FX", where cutting first would lose "FX".
        if (kept.size() == entries) break;
        // Cut before comparing, so titles that differ only past the cap count as one.
        keep_text(title, STORED_NAME_BYTES);
        if (std::ranges::find(kept, title) == kept.end()) kept.push_back(std::move(title));
    }
    locks = std::move(kept);
}

void keep_stored(std::vector<StepValue>& steps, std::size_t entries) {
    keep_last_per_slot(steps, entries, [](const StepValue& s) { return std::size_t{std::get<0>(s)}; });
}

void keep_stored(std::vector<StepWord>& steps, std::size_t entries) {
    keep_last_per_slot(steps, entries, [](const StepWord& s) { return std::size_t{std::get<0>(s)}; });
}

// A cut is nothing but its step number, so equal entries are interchangeable and keeping the first
// loses nothing.
void keep_stored(std::vector<std::uint32_t>& cuts, std::size_t entries) {
    keep_first_per_slot(cuts, entries, [](std::uint32_t step) { return std::size_t{step}; });
}

void keep_stored(std::vector<ArpStep>& steps, std::size_t entries) {
    keep_first(steps, entries);
}

void keep_stored(std::vector<MorphPoint>& path, std::size_t entries) {
    keep_first(path, entries);
}

void keep_stored(std::vector<std::uint8_t>& order, std::size_t entries) {
    // Replaced as a whole, not cut: the first part of an overlong order would be read as an order
    // of its own. One within the cap stays as it is.
    if (order.size() > entries) order.assign(DEFAULT_ORDER.begin(), DEFAULT_ORDER.end());
}

void keep_stored(std::vector<MsSyncEntry>& sync, std::size_t entries) {
    // A later entry for an id wins: keep the last one of each id, in list order.
    std::vector<MsSyncEntry> kept;
    // Holds its own copies of the ids, since the entries are moved away while it is still in use.
    std::unordered_set<std::string> seen;
    for (auto it = sync.rbegin(); it != sync.rend(); ++it)
        if (seen.insert(it->id).second) kept.push_back(std::move(*it));
    std::reverse(kept.begin(), kept.end());
    // Past the cap only ids that follow the tempo count.
    if (kept.size() > entries)
        std::erase_if(kept, [](const MsSyncEntry& e) {
            // Runs before the cut below, so unknown ids at the front cannot push out ones that
            // count. A list within the cap keeps its unknown ids.
            return std::ranges::find(MS_SYNC_SLOT_IDS, e.id) == MS_SYNC_SLOT_IDS.end();
        });
    keep_first(kept, entries);
    for (MsSyncEntry& e : kept) keep_text(e.id, STORED_ID_BYTES);
    sync = std::move(kept);
}

void keep_stored(std::vector<SectionName>& names, std::size_t entries) {
    keep_first(names, entries);
    for (auto& [section, name] : names) {
        keep_text(section, STORED_NAME_BYTES);
        keep_text(name, STORED_NAME_BYTES);
    }
}

void keep_stored(std::vector<SectionCopy>& copies, std::size_t entries) {
    // The cap applies to what the reader returns, so entries it leaves out take no places.
    copies = section_copies_read(copies);
    keep_first(copies, entries);
}

void keep_stored(std::vector<SectionCopyAt>& copies, std::size_t entries) {
    copies = section_copies_at_read(copies);
    keep_first(copies, entries);
}

void keep_stored(std::vector<SectionCopyOpt>& copies, std::size_t entries) {
    copies = section_copies_opts_read(copies);
    keep_first(copies, entries);
}

void keep_stored(std::vector<SectionCopyName>& names, std::size_t entries) {
    keep_first(names, entries);
    for (auto& name : names) keep_text(std::get<2>(name), STORED_NAME_BYTES);
}

// The first entry of a section wins here, unlike in the MIDI and pitch lists.
void keep_stored(std::vector<SectionOpt>& options, std::size_t entries) {
    keep_first_per_slot(options, entries, [](const SectionOpt& o) { return std::size_t{std::get<0>(o)}; });
}

void keep_stored(ChainMorph& morph, std::size_t) {
    if (morph.a) keep_side(*morph.a);
    if (morph.b) keep_side(*morph.b);
}

// The position is the scene's slot, so absent sides are kept as they are.
void keep_stored(std::vector<std::optional<ChainSide>>& chains, std::size_t entries) {
    keep_first(chains, entries);
    for (auto& side : chains)
        if (side) keep_side(*side);
}

void keep_stored(std::optional<MatchRef>& reference, std::size_t) {
    if (reference) keep_text(std::get<0>(*reference), STORED_NAME_BYTES);
}

}  // namespace keld
