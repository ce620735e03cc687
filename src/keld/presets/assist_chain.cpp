#include "keld/presets/assist_chain.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "framework/unicode.h"
#include "keld/presets/builtin_chains.h"

namespace keld {

namespace {

using Words = std::initializer_list<std::string_view>;

constexpr std::array<std::string_view, 11> VERBS{"build",   "make", "create", "set up", "setup", "design",
                                                 "give me", "want", "need",   "new ",   "smart"};
constexpr std::array<std::string_view, 8> HARD_STYLES{"trap",    "rage",    "drill",      "rap ",
                                                      "hip hop", "hip-hop", "aggressive", "hard"};
constexpr std::array<std::string_view, 10> SOFT_STYLES{"r&b",  "rnb",    "r n b", "ballad",  "gospel",
                                                       "soul", "smooth", "pop",   "natural", "soft"};
constexpr std::array<std::string_view, 6> RADIO_WORDS{"radio",     "commercial", "polished",
                                                      "mix ready", "mix-ready",  "upfront"};

struct OrderAlias {
    std::string_view order;  // a named section order of the built-in list
    Words aliases;
};

const std::array<OrderAlias, 7>& order_aliases() {
    static const std::array<OrderAlias, 7> table{{
        {"Comp Before EQ",
         {"comp before eq", "compressor before eq", "compress first", "comp first", "dynamics first"}},
        {"Tune First", {"tune first", "tuning first", "autotune first", "auto-tune first"}},
        {"Tone Last", {"tone last", "saturate the reverb", "color the reverb", "colour the reverb"}},
        {"FX After Space", {"fx after", "effects after", "gritty tails", "distort the reverb"}},
        {"EQ Last", {"eq last", "eq at the end"}},
        {"Doubles After Reverb", {"doubles after", "huge stacks", "blurry stacks"}},
        {"Width First", {"width first", "wide dry"}},
    }};
    return table;
}

// Which word groups beyond its own keywords also pick a PRO chain.
enum Group : unsigned { NONE = 0, HARD = 1, SOFT = 2, RADIO = 4 };

struct ProPick {
    std::string_view chain;
    Words words;
    unsigned groups;
    Words unless;  // none of these may be present
};

const std::array<ProPick, 13>& pro_picks() {
    static const std::array<ProPick, 13> table{{
        {"PRO: NY Parallel Compression",
         {"parallel comp", "new york", "ny comp", "dense", "loud", "punch", "squash"},
         HARD,
         {}},
        {"PRO: Serial Compression",
         {"serial", "two comp", "2 comp", "even", "leveled", "levelled"},
         RADIO | SOFT,
         {}},
        {"PRO: EQ Sandwich", {"sandwich", "two eq", "2 eq", "clean then shine"}, NONE, {}},
        {"PRO: De-Harsh When Belting", {"harsh", "belt", "shrill", "piercing", "sibil"}, RADIO, {}},
        {"PRO: Low-Note Warmth", {"low notes", "low end warmth", "deep notes"}, NONE, {}},
        {"PRO: High-Note Air", {"high notes", "top notes"}, NONE, {}},
        {"PRO: Parallel Saturation",
         {"warm", "warmth", "body", "thick", "analog", "analogue", "saturat"},
         RADIO,
         {}},
        {"PRO: Wide Air (Side EQ)",
         {"air", "airy", "bright", "shine", "sparkle", "expensive", "wide", "width"},
         NONE,
         {"high notes", "top notes"}},
        {"PRO: Mid Presence",
         {"presence", "forward", "cut through", "in your face", "clear", "clarity"},
         NONE,
         {}},
        {"PRO: Parallel Grit (Mid)",
         {"grit", "edge", "attitude", "dirty", "distort", "crunch", "rage", "aggressive"},
         NONE,
         {}},
        {"PRO: Parallel Lo-Fi Texture", {"lofi", "lo-fi", "lo fi", "dusty", "vintage", "tape"}, NONE, {}},
        {"PRO: Plate + Hall",
         {"two reverb", "2 reverb", "plate", "lush", "big room", "spacious", "dreamy", "ethereal", "ballad",
          "gospel"},
         NONE,
         {}},
        {"PRO: Slapback + Echo", {"slap", "rock", "50s", "fifties", "rockabilly"}, NONE, {}},
    }};
    return table;
}

constexpr std::array<std::string_view, 3> DEFAULT_PICKS{
    "PRO: Serial Compression", "PRO: De-Harsh When Belting", "PRO: Parallel Saturation"};
constexpr std::size_t COPIES_PER_KIND = 4;

// Lower case, the punctuation "/?!,." as spaces, one space on each side.
std::string prepared(std::string_view request) {
    std::string text = " ";
    for (const char c : request) {
        const bool punctuation = c == '/' || c == '?' || c == '!' || c == ',' || c == '.';
        text += punctuation ? ' ' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    text += ' ';
    return text;
}

template <class List>
bool has_any(std::string_view text, const List& words) {
    return std::ranges::any_of(words,
                               [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

std::size_t count_kind(const std::vector<SectionCopy>& tabs, std::uint8_t kind) {
    return static_cast<std::size_t>(
        std::ranges::count(tabs, kind, [](const SectionCopy& t) { return std::get<0>(t); }));
}

// The slot of copy (kind, slot) of `from` once appended behind `into`'s copies of that kind.
std::uint8_t new_slot(const ChainPreset& into, std::uint8_t kind, std::uint8_t slot) {
    return static_cast<std::uint8_t>(count_kind(into.tabs, kind) + slot);
}

// Appends `pro`'s copies behind the result's; false (nothing added) when a kind would pass 4.
bool append_copies(ChainPreset& result, const ChainPreset& pro) {
    for (const auto& [kind, slot] : pro.tabs)
        if (count_kind(result.tabs, kind) + count_kind(pro.tabs, kind) > COPIES_PER_KIND) return false;
    ChainPreset added;
    for (const auto& [kind, slot] : pro.tabs) added.tabs.emplace_back(kind, new_slot(result, kind, slot));
    for (const auto& [kind, slot, after] : pro.at)
        added.at.emplace_back(kind, new_slot(result, kind, slot), after);
    for (const auto& [kind, slot, opt] : pro.opts)
        added.opts.emplace_back(kind, new_slot(result, kind, slot), opt);
    for (const ChainValue& v : pro.vals)
        added.vals.push_back({v.kind, new_slot(result, v.kind, v.slot), v.id, v.value});
    result.tabs.insert(result.tabs.end(), added.tabs.begin(), added.tabs.end());
    result.at.insert(result.at.end(), added.at.begin(), added.at.end());
    result.opts.insert(result.opts.end(), added.opts.begin(), added.opts.end());
    result.vals.insert(result.vals.end(), added.vals.begin(), added.vals.end());
    return true;
}

}  // namespace

std::optional<AssistChain> build_assist_chain(std::string_view request) {
    const std::string text = prepared(request);
    if (text.find(" chain") == std::string::npos || !has_any(text, VERBS)) return std::nullopt;
    const bool hard = has_any(text, HARD_STYLES);
    const bool soft = has_any(text, SOFT_STYLES);
    const bool radio = has_any(text, RADIO_WORDS);

    const std::vector<ChainPreset> builtins = builtin_chains();
    AssistChain out;
    out.chain.name = std::string(ASSIST_CHAIN_NAME);
    out.chain.desc = std::string(fw::trim_white_space(request));
    out.chain.order.assign(DEFAULT_ORDER.begin(), DEFAULT_ORDER.end());
    std::optional<std::string_view> order_name;
    for (const OrderAlias& row : order_aliases()) {
        if (!has_any(text, row.aliases)) continue;
        order_name = row.order;
        const auto it = std::ranges::find(builtins, row.order, &ChainPreset::name);
        if (it != builtins.end()) out.chain.order = it->order;
        break;
    }
    if (!order_name && hard) {
        order_name = "Comp Before EQ";
        out.chain.order = order_with_move(out.chain.order, section::DYNAMICS, section::CLEANUP);
    }

    std::vector<std::string_view> picks;
    for (const ProPick& p : pro_picks()) {
        const bool by_group =
            ((p.groups & HARD) && hard) || ((p.groups & SOFT) && soft) || ((p.groups & RADIO) && radio);
        if ((has_any(text, p.words) || by_group) && !has_any(text, p.unless)) picks.push_back(p.chain);
    }
    if (picks.empty() && !order_name) picks.assign(DEFAULT_PICKS.begin(), DEFAULT_PICKS.end());

    if (order_name) out.parts.push_back("order: " + std::string(*order_name));
    const std::vector<ChainPreset> pros = pro_chains();
    for (const std::string_view name : picks) {
        const auto it = std::ranges::find(pros, name, &ChainPreset::name);
        if (it == pros.end() || !append_copies(out.chain, *it)) continue;
        out.parts.emplace_back(name.substr(PRO_PREFIX.size()));
    }
    return out;
}

}  // namespace keld
