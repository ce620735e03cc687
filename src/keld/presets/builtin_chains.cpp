#include "keld/presets/builtin_chains.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace keld {

namespace {

// [SECTION] Named section orders

struct OrderMove {
    SectionId id;
    SectionId after;
};

struct NamedOrder {
    std::string_view name;
    std::string_view desc;
    std::array<std::optional<OrderMove>, 2> moves;
};

using S = SectionId;
constexpr std::array NAMED_ORDERS{
    NamedOrder{
        "Standard",
        "ZT KELD's own order: clean, EQ, dynamics, tune, tone, FX, rack, doubles, echo, reverb, imager",
        {}},
    NamedOrder{"Comp Before EQ",
               "Dynamics first, then the EQ shapes the controlled vocal (a classic analog-console order)",
               {OrderMove{S{2}, S{0}}}},
    NamedOrder{"Tune First",
               "Pitch correction right after the clean-up, so every effect hears the tuned voice",
               {OrderMove{S{3}, S{0}}, OrderMove{S{1}, S{3}}}},
    NamedOrder{"Tone Last",
               "Saturation and tone after the space: the echoes and reverb get the color too",
               {OrderMove{S{4}, S{9}}}},
    NamedOrder{"FX After Space",
               "Distortion, chorus and lo-fi run on the reverb and echo tails (gritty, washed-out)",
               {OrderMove{S{5}, S{9}}, OrderMove{S{6}, S{5}}}},
    NamedOrder{"Width First",
               "The imager before the space: wide dry vocal, focused tails",
               {OrderMove{S{10}, S{4}}}},
    NamedOrder{"Doubles After Reverb",
               "The doubler copies the whole wet sound: huge, blurry stacks",
               {OrderMove{S{7}, S{9}}}},
    NamedOrder{"Echo Into Reverb Swap",
               "Reverb first, then the echo repeats the reverb (dub-style throws)",
               {OrderMove{S{8}, S{9}}}},
    NamedOrder{"EQ Last",
               "The EQ at the end to shape everything, space included (a mastering-style finish)",
               {OrderMove{S{1}, S{10}}}},
    NamedOrder{
        "Rack First", "Your rack effects hit the raw vocal before anything else", {OrderMove{S{6}, S{0}}}},
    NamedOrder{"FX Before Tune",
               "Effects first, then tuning (gritty or filtered sounds still snap to the key)",
               {OrderMove{S{5}, S{2}}}},
    NamedOrder{"Space Before Dynamics",
               "Echo and reverb are compressed with the vocal: pumping, glued space",
               {OrderMove{S{8}, S{1}}, OrderMove{S{9}, S{8}}}},
};

std::vector<std::uint8_t> standard_order() {
    return {DEFAULT_ORDER.begin(), DEFAULT_ORDER.end()};
}

std::vector<std::uint8_t> named_order(const NamedOrder& row) {
    std::vector<std::uint8_t> order = standard_order();
    for (const auto& move : row.moves)
        if (move) order = order_with_move(std::move(order), move->id, move->after);
    return order;
}

// [SECTION] PRO chains

// 10^(dB / 20): the built-in chains give parallel levels in dB.
float db_gain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

CopyOpt parallel_at(float db, std::uint8_t chan = 0) {
    return CopyOpt{.parallel = true, .level = db_gain(db), .chan = chan};
}
CopyOpt following(std::uint8_t follow, float thresh, std::uint8_t chan = 0) {
    return CopyOpt{.chan = chan, .follow = follow, .thresh = thresh};
}
CopyOpt channel(std::uint8_t chan) {
    return CopyOpt{.chan = chan};
}

using Values = std::vector<std::pair<std::string, float>>;

ChainCopySpec eq_copy(SectionId after, CopyOpt opt, std::initializer_list<EqBandSpec> bands) {
    return {CopyKind::eq, after, opt, eq_band_values(std::span(bands.begin(), bands.size()))};
}

Values compressor(float kind, float thr, float ratio, float atk, float rel, float mkup) {
    return {{"d_on", 1},  {"ckind", kind}, {"thr", thr},  {"ratio", ratio},
            {"atk", atk}, {"rel", rel},    {"mkup", mkup}};
}

Values plate(float rev) {
    return {{"rev_on", 1}, {"rev", rev}, {"rsize", 18}, {"rpre", 0}, {"rdamp", 25}};
}

constexpr CopyOpt DEFAULTS{};
constexpr std::uint8_t MID = 1, SIDE = 2;
constexpr std::uint8_t FOLLOW_LEVEL = 1, FOLLOW_ABOVE_NOTE = 3, FOLLOW_BELOW_NOTE = 4;

}  // namespace

std::vector<std::uint8_t> order_with_move(std::vector<std::uint8_t> order, SectionId id, SectionId after) {
    std::erase(order, id);
    const auto anchor = std::ranges::find(order, after);
    order.insert(anchor == order.end() ? order.end() : anchor + 1, id);
    return order;
}

ChainPreset new_chain_record(std::string name, std::string desc, std::span<const std::uint8_t> order) {
    ChainPreset chain;
    chain.name = std::move(name);
    chain.desc = std::move(desc);
    chain.order.assign(order.begin(), order.end());
    chain.order_only = true;
    return chain;
}

ChainPreset build_pro_chain(std::string name, std::string desc, std::span<const std::uint8_t> order,
                            std::span<const ChainCopySpec> copies) {
    ChainPreset chain;
    chain.name = std::move(name);
    chain.desc = std::move(desc);
    chain.order.assign(order.begin(), order.end());
    for (const ChainCopySpec& copy : copies) {
        const auto kind = static_cast<std::uint8_t>(copy.kind);
        const auto slot = static_cast<std::uint8_t>(
            std::ranges::count(chain.tabs, kind, [](const SectionCopy& t) { return std::get<0>(t); }));
        chain.tabs.emplace_back(kind, slot);
        chain.at.emplace_back(kind, slot, copy.after);
        if (!(copy.opt == CopyOpt{})) chain.opts.emplace_back(kind, slot, copy.opt);
        for (const auto& [id, value] : copy.values) chain.vals.push_back({kind, slot, id, value});
    }
    return chain;
}

std::vector<std::pair<std::string, float>> eq_band_values(std::span<const EqBandSpec> bands) {
    std::vector<std::pair<std::string, float>> values{{"eq_on", 1.0f}};
    for (const EqBandSpec& b : bands) {
        values.emplace_back(fmt::format("on_{}", b.band), 1.0f);
        values.emplace_back(fmt::format("t_{}", b.band), static_cast<float>(b.type));
        values.emplace_back(fmt::format("f_{}", b.band), b.freq);
        values.emplace_back(fmt::format("g_{}", b.band), b.gain);
        values.emplace_back(fmt::format("q_{}", b.band), b.q);
    }
    return values;
}

std::vector<ChainPreset> pro_chains() {
    using enum CopyKind;
    using namespace section;
    const std::vector<std::uint8_t> standard = standard_order();
    const std::vector<std::uint8_t> comp_first = named_order(NAMED_ORDERS[1]);
    struct Recipe {
        std::string_view name;
        std::string_view desc;
        const std::vector<std::uint8_t>* order;
        std::vector<ChainCopySpec> copies;
    };
    const std::vector<Recipe> recipes{
        {"PRO: NY Parallel Compression",
         "A second compressor squashes hard and is blended in underneath (the New York trick): dense and "
         "loud, but "
         "the transients stay",
         &standard,
         {{dynamics, DYNAMICS, parallel_at(-8), compressor(1, -38, 10, 1, 70, 10)}}},
        {"PRO: Serial Compression",
         "Two gentle compressors in a row instead of one hard one: a fast peak catcher, then a slow leveler "
         "(smooth "
         "and natural)",
         &standard,
         {{dynamics, DYNAMICS, DEFAULTS, compressor(0, -20, 2, 15, 150, 2)}}},
        {"PRO: EQ Sandwich",
         "EQ before the compressor to clean up, EQ 2 after it to add shine (cleanup EQ, compression, tone "
         "EQ)",
         &standard,
         {eq_copy(DYNAMICS, DEFAULTS,
                  {{1, 3, 90, 0, 0.7f}, {11, 2, 10000, 2.5f, 0.7f}, {6, 0, 3000, 1, 0.8f}})}},
        {"PRO: Parallel Saturation",
         "A second tone stage drives hard and is mixed in low: warmth and weight without losing clarity",
         &standard,
         {{tone, TONE, parallel_at(-10), {{"e_on", 1}, {"satk", 2}, {"drive", 70}}}}},
        {"PRO: Parallel Grit (Mid)",
         "Heavy distortion on a parallel copy, only on the middle of the sound: edge and attitude that stays "
         "centered",
         &standard,
         {{fx, FX, parallel_at(-14, MID), {{"f_on", 1}, {"dist", 100}, {"distdrv", 75}}}}},
        {"PRO: Parallel Lo-Fi Texture",
         "A lo-fi copy tucked underneath: dusty character while the main vocal stays clean",
         &standard,
         {{fx, FX, parallel_at(-14), {{"f_on", 1}, {"lofi", 80}}}}},
        {"PRO: De-Harsh When Belting",
         "An EQ 2 that dips the harsh 3.5 kHz only when you sing loud (dynamic-EQ style); quiet parts stay "
         "open",
         &standard,
         {eq_copy(DYNAMICS, following(FOLLOW_LEVEL, -18), {{6, 0, 3500, -4, 2}})}},
        {"PRO: High-Note Air",
         "Extra air only on your high notes (above G4): the top of the range opens up, the rest stays warm",
         &standard,
         {eq_copy(TONE, following(FOLLOW_ABOVE_NOTE, 67), {{11, 2, 10000, 3, 0.7f}})}},
        {"PRO: Low-Note Warmth",
         "More body only on your low notes (below A3)",
         &standard,
         {eq_copy(TONE, following(FOLLOW_BELOW_NOTE, 57), {{2, 1, 200, 3, 0.7f}})}},
        {"PRO: Wide Air (Side EQ)",
         "Air and sparkle on the sides only, after the imager: wide and expensive, the center stays smooth",
         &standard,
         {eq_copy(IMAGER, channel(SIDE), {{11, 2, 8000, 4, 0.7f}})}},
        {"PRO: Mid Presence",
         "Presence on the middle only: the vocal steps forward in the mix without the sides getting harsh",
         &standard,
         {eq_copy(IMAGER, channel(MID), {{6, 0, 3000, 2.5f, 0.9f}})}},
        {"PRO: Plate + Hall",
         "Two reverbs: a short bright plate on the voice, then the main hall for the depth (a classic "
         "two-reverb "
         "vocal)",
         &standard,
         {{reverb, DELAY, DEFAULTS, plate(12)}}},
        {"PRO: Slapback + Echo",
         "A tight slapback echo first (the 50s / rock trick), then your main echo",
         &standard,
         {{delay, DYNAMICS, DEFAULTS, {{"dly_on", 1}, {"echoms", 95}, {"dly", 18}, {"dlyfb", 5}}}}},
        {"PRO: Radio Ready",
         "Serial compression, a de-harsh dynamic EQ and parallel saturation: the dense, upfront radio vocal",
         &standard,
         {{dynamics, DYNAMICS, DEFAULTS, compressor(0, -20, 2, 15, 150, 2)},
          eq_copy(DYNAMICS, following(FOLLOW_LEVEL, -18), {{6, 0, 3500, -3, 2}}),
          {tone, TONE, parallel_at(-12), {{"e_on", 1}, {"satk", 2}, {"drive", 60}}}}},
        {"PRO: Trap Lead Stack",
         "Comp before EQ, an air EQ on the sides and a parallel crush underneath: modern, wide and "
         "aggressive",
         &comp_first,
         {eq_copy(IMAGER, channel(SIDE), {{11, 2, 9000, 3, 0.7f}}),
          {fx, FX, parallel_at(-16, MID), {{"f_on", 1}, {"dist", 100}, {"distdrv", 65}}}}},
        {"PRO: Ballad Polish",
         "Gentle serial compression, warmth on the low notes, air on the high ones and a plate before the "
         "hall",
         &standard,
         {{dynamics, DYNAMICS, DEFAULTS, compressor(0, -22, 1.8f, 20, 200, 1.5f)},
          eq_copy(TONE, following(FOLLOW_BELOW_NOTE, 57), {{2, 1, 200, 2.5f, 0.7f}}),
          eq_copy(TONE, following(FOLLOW_ABOVE_NOTE, 67), {{11, 2, 10000, 2.5f, 0.7f}}),
          {reverb, DELAY, DEFAULTS, plate(10)}}},
    };
    std::vector<ChainPreset> chains;
    chains.reserve(recipes.size());
    for (const Recipe& r : recipes)
        chains.push_back(build_pro_chain(std::string(r.name), std::string(r.desc), *r.order, r.copies));
    return chains;
}

std::vector<ChainPreset> builtin_chains() {
    std::vector<ChainPreset> chains;
    for (const NamedOrder& row : NAMED_ORDERS)
        chains.push_back(new_chain_record(std::string(row.name), std::string(row.desc), named_order(row)));
    for (ChainPreset& chain : pro_chains()) chains.push_back(std::move(chain));
    return chains;
}

}  // namespace keld
