/*
 * Builds the persisted fields of a parameter set with their starting values and lists them for
 * code that handles them through their common base. All but the editor window state come from one
 * helper, which binds a key to a JSON writer and reader. On a load the reader parses the text,
 * cuts the result down to what can be used and returns the value or an error text. Small builders
 * supply the defaults that are more than a constant. The two key helpers at the end work on maps
 * of stored texts and touch no field.
 */
#include "keld/params/persisted_fields.h"

#include <algorithm>

#include "keld/params/default_macros.h"
#include "keld/params/persisted_caps.h"
#include "keld/params/persisted_codecs.h"
#include "keld/records/ab_state_json.h"
#include "keld/records/chain_records_json.h"
#include "keld/records/copy_opt_json.h"
#include "keld/records/mod_config_json.h"
#include "keld/records/profile_json.h"
#include "keld/records/section_order.h"

namespace keld {

namespace {

// [SECTION] Cells

// A cell stored as its type's compact JSON form. Its reader keeps what the product can use of
// the value read (persisted_caps.h).
template <class T>
fw::Persisted<T> json_cell(std::string key, T initial) {
    // Looked up before the return statement moves the key into the cell; after that move the key
    // could no longer be relied on. The reader then captures just the number.
    const std::size_t entries = stored_list_cap(key);
    return fw::Persisted<T>(
        std::move(key), std::move(initial), [](const T& value) { return json_write_text(value); },
        [entries](std::string_view text) -> std::expected<T, std::string> {
            // A text that does not parse ends here with its description as the error. Trimming
            // runs only on a value that parsed, so an overlong but well-formed list is handled by
            // the cap and not refused by this function.
            auto value = json_read_text<T>(text);
            if (!value) return std::unexpected(value.error().describe());
            keep_stored(*value, entries);
            return std::move(*value);
        });
}

// The slots start as nullopt, so the list has its full length while holding no snapshot.
template <class T>
std::vector<std::optional<T>> empty_slots(std::size_t count) {
    return std::vector<std::optional<T>>(count);
}

// [SECTION] Pads

// Knob defaults of the nine pad effects. THROW's time and STUTTER's length are note divisions,
// stored as the division knob's position.
struct PadKnobs {
    std::string_view name;
    std::string_view a_division;  // when not empty, knob a is this division's position
    // Starting values of the three knobs. THROW and STUTTER carry 0.0 for a because their division
    // replaces it.
    float a, b, c;
};

// Rows must stay in the order of the effect numbers: the row index is both the lookup position and
// the number put into PadConfig. A row moved on its own would give one effect the knob defaults of
// another.
constexpr std::array<PadKnobs, 9> PAD_KNOBS{{
    {"THROW", "1/4", 0.0f, 0.6f, 0.8f},
    {"WASH", {}, 0.92f, 0.35f, 0.9f},
    {"STUTTER", "1/16", 0.0f, 0.15f, 0.0f},
    {"TAPE STOP", {}, 0.22f, 0.08f, 0.0f},
    {"FILTER", {}, 0.62f, 0.82f, 0.55f},
    {"PHONE", {}, 0.62f, 0.35f, 0.5f},
    {"OCT DOWN", {}, 1.0f, 0.0f, 0.0f},
    {"ROBOT", {}, 0.45f, 0.85f, 0.0f},
    {"OCT UP", {}, 1.0f, 0.0f, 0.0f},
}};

// Colour numbers run from 0 to 3 and then repeat, so pad 5 gets 5 % 4 = 1.
constexpr std::uint8_t PAD_COLOURS = 4;
constexpr std::size_t ARP_BEAT_STEPS = 4;  // a step is a sixteenth note
constexpr float ARP_BEAT_VELOCITY = 1.0f;
constexpr float ARP_OFFBEAT_VELOCITY = 0.75f;

// Copies the constant order into a vector, the type that the cell holds and a load can replace.
std::vector<std::uint8_t> default_chain_order() {
    return {DEFAULT_ORDER.begin(), DEFAULT_ORDER.end()};
}

}  // namespace

// [SECTION] Initial values

std::vector<PadConfig> build_pad_defaults(std::size_t first, std::size_t end) {
    std::vector<PadConfig> pads;
    for (std::size_t i = first; i < end; ++i) {
        // Indexes past the table share its last row, which keeps the lookup in range. With nine
        // rows, pad 12 gets effect 8 (OCT UP), while its colour still follows its own index: 12 %
        // 4 = 0.
        const std::size_t effect = std::min(i, PAD_KNOBS.size() - 1);
        const PadKnobs& knobs = PAD_KNOBS[effect];
        pads.push_back(PadConfig{
            .effect = effect,
            .a = knobs.a_division.empty() ? knobs.a : division_value(knobs.a_division),
            .b = knobs.b,
            .c = knobs.c,
            .mix = 1.0f,
            .name = {},
            .color = static_cast<std::uint8_t>(i % PAD_COLOURS),
        });
    }
    return pads;
}

std::vector<ArpStep> default_arp_grid() {
    std::vector<ArpStep> steps(ARP_STEP_COUNT);
    // Steps 0, 4, 8 and so on up to 28 get full velocity, which makes 8 accented steps among the
    // 32; the other 24 get 0.75.
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = ArpStep{.on = true,
                           .vel = i % ARP_BEAT_STEPS == 0 ? ARP_BEAT_VELOCITY : ARP_OFFBEAT_VELOCITY,
                           .oct = 0,
                           .semi = 0,
                           .tie = false,
                           .glide = false};
    return steps;
}

// [SECTION] The fields

PersistedFields::PersistedFields(const PersistedInit& init)
    : editor_state("editor-state", window_state_from_size(EDITOR_WIDTH, EDITOR_HEIGHT)),
      preset_name(json_cell<std::string>("preset-name", "Init")),
      theme(json_cell("theme", init.theme)),
      theme_custom(json_cell("theme-custom", init.custom_theme)),
      ui_scale(json_cell("ui-scale", INITIAL_UI_SCALE)),
      ab_slots(json_cell("ab-slots", AbState{})),
      harm_snaps(json_cell("harm-snaps", empty_slots<ParamSnapshot>(HARM_SNAP_SLOTS))),
      macros(json_cell("macros", default_macros())),
      midi_map(json_cell("midi-map", std::vector<MidiMapping>{})),
      midi_map_opts(json_cell("midi-map-opts", std::vector<MidiMappingOpt>{})),
      midi_takeover(json_cell("midi-takeover", INITIAL_MIDI_TAKEOVER)),
      scenes(json_cell("scenes", empty_slots<ParamSnapshot>(SCENE_SLOTS))),
      mod_cfg(json_cell("mod-cfg", mod_config_default())),
      pad_cfg(json_cell("pad-cfg", build_pad_defaults(0, PAD_COUNT))),
      locks(json_cell("locks", std::vector<std::string>{})),
      pitch_edits(json_cell("pitch-edits", std::vector<StepValue>{})),
      pitch_capture(json_cell("pitch-capture", std::vector<StepValue>{})),
      pitch_gains(json_cell("pitch-gains", std::vector<StepValue>{})),
      pitch_cuts(json_cell("pitch-cuts", std::vector<std::uint32_t>{})),
      pitch_fx(json_cell("pitch-fx", std::vector<StepWord>{})),
      pitch_shifts(json_cell("pitch-shifts", std::vector<StepValue>{})),
      dbl_mirror(json_cell("dbl-mirror", false)),
      harm_mirror(json_cell("harm-mirror", false)),
      section_copies(json_cell("section-copies", std::vector<SectionCopy>{})),
      section_copies_at(json_cell("section-copies-at", std::vector<SectionCopyAt>{})),
      section_copies_opts(json_cell("section-copies-opts", std::vector<SectionCopyOpt>{})),
      section_copies_names(json_cell("section-copies-names", std::vector<SectionCopyName>{})),
      chain_locked(json_cell("chain-locked", false)),
      section_opts(json_cell("section-opts", std::vector<SectionOpt>{})),
      chain_morph(json_cell("chain-morph", ChainMorph{})),
      scene_chains(json_cell("scene-chains", std::vector<std::optional<ChainSide>>{})),
      copy_frozen(json_cell("copy-frozen", std::vector<FrozenCopy>{})),
      harm_anchor(json_cell("harm-anchor", INITIAL_HARM_ANCHOR)),
      arp_grid(json_cell("arp-grid", default_arp_grid())),
      morph_path(json_cell("morph-path", std::vector<MorphPoint>{})),
      pe_capture_at(json_cell("pe-capture-at", CAPTURE_AT_RAW_INPUT)),
      pe_out(json_cell("pe-out", std::uint64_t{0})),
      chain_order(json_cell("chain-order", default_chain_order())),
      ms_sync(json_cell("ms-sync", std::vector<MsSyncEntry>{})),
      place_off(json_cell("place-off", std::uint32_t{0})),
      section_names(json_cell("section-names", std::vector<SectionName>{})),
      preset_base(json_cell("preset-base", ParamSnapshot{})),
      match_ref(json_cell("match-ref", std::optional<MatchRef>{})) {}

// This list is kept by hand, so a new field needs an entry here as well as its declaration, its
// initialiser and a higher count. Too many entries do not compile, but too few do and leave null
// pointers at the end of the array. The pointers lead into this object and are valid only while it
// lives; copying is deleted, so they cannot silently come to mean another set's fields.
std::array<fw::PersistedField*, PERSISTED_FIELD_COUNT> PersistedFields::all() noexcept {
    return {&editor_state,
            &preset_name,
            &theme,
            &theme_custom,
            &ui_scale,
            &ab_slots,
            &harm_snaps,
            &macros,
            &midi_map,
            &midi_map_opts,
            &midi_takeover,
            &scenes,
            &mod_cfg,
            &pad_cfg,
            &locks,
            &pitch_edits,
            &pitch_capture,
            &pitch_gains,
            &pitch_cuts,
            &pitch_fx,
            &pitch_shifts,
            &dbl_mirror,
            &harm_mirror,
            &section_copies,
            &section_copies_at,
            &section_copies_opts,
            &section_copies_names,
            &chain_locked,
            &section_opts,
            &chain_morph,
            &scene_chains,
            &copy_frozen,
            &harm_anchor,
            &arp_grid,
            &morph_path,
            &pe_capture_at,
            &pe_out,
            &chain_order,
            &ms_sync,
            &place_off,
            &section_names,
            &preset_base,
            &match_ref};
}

// [SECTION] Key helpers

std::vector<std::pair<std::string, std::string>> strip_key_suffix(
    const std::map<std::string, std::string>& fields, std::string_view suffix) {
    // With the suffix "_3", the key "gain_3" gives "gain", while "gain_13" does not match. A key
    // equal to the suffix gives an empty key, and an empty suffix matches all keys. The result
    // follows the order of the full keys, which need not be the sorted order of the stripped ones:
    // "a-b_3" comes before "a_3", yet "a" sorts before "a-b". Do not binary search it.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, text] : fields)
        if (key.ends_with(suffix)) out.emplace_back(key.substr(0, key.size() - suffix.size()), text);
    return out;
}

std::vector<std::pair<std::string, std::string>> strip_key_prefix(
    const std::map<std::string, std::string>& fields, std::string_view prefix) {
    // With the prefix "x2:", the key "x2:gain" gives "gain". Taking the same start off all matches
    // leaves them sorted and distinct, unlike the order after a suffix is stripped. An empty
    // prefix copies the whole map.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, text] : fields)
        if (key.starts_with(prefix)) out.emplace_back(key.substr(prefix.size()), text);
    return out;
}

}  // namespace keld
