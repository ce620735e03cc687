/*
 * Builds the list of pad kits, finds which of them the current board equals, and loads one onto
 * the board. Compact constant tables are expanded into full pads, with missing knobs taken from
 * the effect's defaults. The full catalogue joins the classic kits, the catalogue rows and the
 * user's own sets, all as copies. Matching returns an index into the very list it was given, so
 * that index is good only for a catalogue built from the same sets.
 */
#include "keld/editor/perform/pad_kits.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/perform/pad_catalogue.h"
#include "keld/params/persisted_fields.h"
#include "keld/records/tempo_divisions.h"
#include "keld/stages/rack/perform_pads.h"
#include "keld/stages/rack/rack_catalogue.h"

namespace keld {

namespace {

// Used for all three knobs of every rack effect, whichever one it is.
constexpr float RACK_KNOB_DEFAULT = 0.5f;

// The pad effect number of the rack effect named `name`, found when compiled.
consteval std::uint64_t rack(std::string_view name) {
    // Row 0 of the rack catalogue is skipped, so row 1 becomes FIRST_RACK_PAD_EFFECT itself and
    // row 3 becomes that number plus 2.
    for (std::size_t i = 1; i < RACK_CATALOGUE.size(); ++i)
        if (RACK_CATALOGUE[i].name == name) return FIRST_RACK_PAD_EFFECT + i - 1;
    // Reaching a throw in a consteval function stops compilation, so a misspelt effect name in the
    // tables below can't get into a build.
    throw "no such rack effect";
}

// clang-format off
constexpr std::array<KitPad, 8> AD_LIB_KIT{{
    {"Throw 1/4", PAD_THROW, NAN, "1/4", 0}, {"Throw 1/8D", PAD_THROW, NAN, "1/8D", 1},
    {"", PAD_WASH, NAN, {}, 2}, {"Chipmunk", PAD_OCT_UP, NAN, {}, 3},
    {"Monster", PAD_OCT_DOWN, NAN, {}, 6}, {"", PAD_PHONE, NAN, {}, 4},
    {"", PAD_STUTTER, NAN, "1/16", 5}, {"Pitch Up", rack("Pitch Shifter"), 0.7f, {}, 7}}};
// The fields are name, effect, first knob, division for the first knob, and colour. NAN with {}
// leaves the knob at the effect's default, while NAN with "1/16" takes the division's value. An
// empty name is stored as it is.
constexpr std::array<KitPad, 8> GLITCH_KIT{{
    {"Stutter 1/16", PAD_STUTTER, NAN, "1/16", 0}, {"Stutter 1/32", PAD_STUTTER, NAN, "1/32", 1},
    {"", rack("Reverser"), NAN, {}, 2}, {"", rack("Bitcrush"), NAN, {}, 3},
    {"", rack("Trance Gate"), NAN, {}, 4}, {"", PAD_TAPE_STOP, NAN, {}, 5},
    {"", rack("Freq Shifter"), NAN, {}, 6}, {"", rack("Ring Mod"), NAN, {}, 7}}};
constexpr std::array<KitPad, 8> SPACE_KIT{{
    {"", PAD_WASH, NAN, {}, 0}, {"Throw 1/2", PAD_THROW, NAN, "1/2", 1},
    {"", rack("Dual Delay"), NAN, {}, 2}, {"", rack("Chorus"), NAN, {}, 3},
    {"", rack("Flanger"), NAN, {}, 4}, {"", rack("Phaser"), NAN, {}, 5},
    {"", rack("Haas"), NAN, {}, 6}, {"", PAD_FILTER, NAN, {}, 7}}};
constexpr std::array<KitPad, 8> TRAP_AD_LIBS{{
    {"Throw 1/8", PAD_THROW, NAN, "1/8", 0}, {"Phone", PAD_PHONE, NAN, {}, 1},
    {"Monster", PAD_OCT_DOWN, NAN, {}, 2}, {"Chipmunk", PAD_OCT_UP, NAN, {}, 3},
    {"Stutter 1/32", PAD_STUTTER, NAN, "1/32", 4}, {"", PAD_WASH, NAN, {}, 5},
    {"Crush", rack("Bitcrush"), 0.35f, {}, 6}, {"", rack("Flanger"), NAN, {}, 7}}};
constexpr std::array<KitPad, 8> DJ_TRANSITIONS{{
    {"Filter Down", PAD_FILTER, 0.9f, {}, 0}, {"Big Wash", PAD_WASH, 0.98f, {}, 1},
    {"Long Stop", PAD_TAPE_STOP, 0.5f, {}, 2}, {"Throw 1/2", PAD_THROW, NAN, "1/2", 3},
    {"Gate", rack("Trance Gate"), NAN, {}, 4}, {"", rack("Phaser"), NAN, {}, 5},
    {"Reverse", rack("Reverser"), NAN, {}, 6}, {"Stutter 1/8", PAD_STUTTER, NAN, "1/8", 7}}};
constexpr std::array<KitPad, 8> MONSTER_LAB{{
    {"Monster", PAD_OCT_DOWN, NAN, {}, 0}, {"Chipmunk", PAD_OCT_UP, NAN, {}, 1},
    {"", PAD_ROBOT, NAN, {}, 2}, {"", rack("Ring Mod"), NAN, {}, 3},
    {"", rack("Freq Shifter"), NAN, {}, 4}, {"Pitch Down", rack("Pitch Shifter"), 0.3f, {}, 5},
    {"", rack("Resonator"), NAN, {}, 6}, {"", rack("Formant Filter"), NAN, {}, 7}}};
constexpr std::array<KitPad, 8> RADIO_KIT{{
    {"Phone", PAD_PHONE, NAN, {}, 0}, {"Talk Box", rack("Formant Filter"), NAN, {}, 1},
    {"Muffled", rack("Ladder Filter"), 0.35f, {}, 2}, {"Wobble", rack("Tremolo"), NAN, {}, 3},
    {"AM Radio", rack("Bitcrush"), 0.5f, {}, 4}, {"", rack("Haas"), NAN, {}, 5},
    {"", PAD_TAPE_STOP, NAN, {}, 6}, {"Throw 1/4D", PAD_THROW, NAN, "1/4D", 7}}};
constexpr std::array<KitPad, 8> LO_FI_KIT{{
    {"", PAD_PHONE, NAN, {}, 0}, {"", rack("Bitcrush"), NAN, {}, 1},
    {"", PAD_TAPE_STOP, NAN, {}, 2}, {"", PAD_FILTER, NAN, {}, 3},
    {"", rack("Ladder Filter"), NAN, {}, 4}, {"", rack("Shaper"), NAN, {}, 5},
    {"", rack("Tremolo"), NAN, {}, 6}, {"", rack("Auto-Wah"), NAN, {}, 7}}};
// clang-format on

struct ClassicKit {
    std::string_view name;
    // Only a view, so the pads it names must have static storage, as the tables above do.
    std::span<const KitPad> pads;  // empty: the default board
};

// The order here is the order in the catalogue, where these kits take indexes 0 to 8.
constexpr std::array<ClassicKit, 9> CLASSIC_KITS{{
    {"Classic", {}},
    {"Ad-Lib Kit", AD_LIB_KIT},
    {"Glitch Kit", GLITCH_KIT},
    {"Space Kit", SPACE_KIT},
    {"Trap Ad-Libs", TRAP_AD_LIBS},
    {"DJ Transitions", DJ_TRANSITIONS},
    {"Monster Lab", MONSTER_LAB},
    {"Radio Kit", RADIO_KIT},
    {"Lo-Fi Kit", LO_FI_KIT},
}};

}  // namespace

std::array<float, 3> pad_effect_defaults(std::uint64_t effect) {
    // Rack effects have to be answered first, because the lookup below works only for the pad
    // effects.
    if (effect >= FIRST_RACK_PAD_EFFECT) return {RACK_KNOB_DEFAULT, RACK_KNOB_DEFAULT, RACK_KNOB_DEFAULT};
    // The effect number is used as a board position: the default pad at position n is taken to
    // carry effect n, and its knobs are that effect's defaults.
    const PadConfig pad = build_pad_defaults(effect, effect + 1).front();
    return {pad.a, pad.b, pad.c};
}

std::vector<PadConfig> pads_from_kit_tuples(std::span<const KitPad> entries) {
    std::vector<PadConfig> pads;
    pads.reserve(entries.size());
    for (const KitPad& e : entries) {
        const auto [a, b, c] = pad_effect_defaults(e.effect);
        // A division wins over a number, and a number over the default. "Throw 1/4" gets the value
        // of "1/4", "Crush" gets 0.35, and "Phone", with neither, gets the effect's own. Knobs b
        // and c can't be set from these tables.
        const float first = !e.a_division.empty() ? division_value(e.a_division)
                            : std::isfinite(e.a)  ? e.a
                                                  : a;
        pads.push_back({.effect = e.effect,
                        .a = first,
                        .b = b,
                        .c = c,
                        .mix = 1.0f,
                        .name = std::string(e.name),
                        .color = e.color});
    }
    return pads;
}

std::vector<PadKit> classic_pad_kits() {
    std::vector<PadKit> kits;
    kits.reserve(CLASSIC_KITS.size());
    // Every kit here gets category 0, which sets the classics apart from the catalogue rows at 1
    // and up. The empty span of "Classic" is replaced by the default board of PAD_COUNT pads.
    for (const ClassicKit& k : CLASSIC_KITS)
        kits.push_back({std::string(k.name), 0,
                        k.pads.empty() ? build_pad_defaults(0, PAD_COUNT) : pads_from_kit_tuples(k.pads)});
    return kits;
}

std::vector<PadKit> pad_kit_catalogue(std::span<const PadSet> sets) {
    std::vector<PadKit> kits = classic_pad_kits();
    // Reserved once for the final size, so the kits aren't moved again as the rows and sets are
    // added. The 110 rows follow at indexes 9 to 118, and the user's sets start at 119.
    kits.reserve(kits.size() + CATALOGUE_ROWS.size() + sets.size());
    for (const CatalogueRow& row : CATALOGUE_ROWS)
        kits.push_back({std::string(row.name), static_cast<std::uint8_t>(row.category + 1),
                        pads_from_catalogue_row(row)});
    // The name and pads are copied, so later changes to a set don't reach a catalogue already
    // built.
    for (const PadSet& set : sets) kits.push_back({set.name, MY_KITS, set.pads});
    return kits;
}

std::optional<std::size_t> matching_kit(std::span<const PadKit> catalogue, std::span<const PadConfig> pads,
                                        std::optional<std::uint8_t> category) {
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const PadKit& kit = catalogue[i];
        // Without a category every kit is compared.
        if (category && kit.category != *category) continue;
        // The lengths must agree as well, so a board with more pads than a kit doesn't match it.
        // When two kits hold equal pads, the earlier one is returned, which favours the classics
        // over a user's set.
        if (std::ranges::equal(kit.pads, pads)) return i;
    }
    return std::nullopt;
}

void load_pad_kit(EditorState& state, const PadKit& kit) {
    // A copy, because the kit belongs to the caller's catalogue and the swap below gives its
    // contents away.
    std::vector<PadConfig> pads = kit.pads;
    // Swapped under the lock: the old board is freed after it.
    if (auto stored = instance_fields(state).pad_cfg.write()) stored->swap(pads);
    state.kit_category_by_hand = false;
    state.assist_log.push_back({false, fmt::format("Pad kit \"{}\" loaded: 8 new pads.", kit.name)});
}

}  // namespace keld
