#include "keld/editor/toolkit/help_texts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "keld/editor/core/editor_state.h"
#include "keld/params/keld_params.h"

namespace keld {
namespace {

// [SECTION] Words

// Length of the Unicode white-space character at the start of `s` (UTF-8), 0 when there is none.
std::size_t white_space_length(std::string_view s) noexcept {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    const unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (s.size() < 3) return 0;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && b(1) == 0x80) {
        const unsigned char d = b(2);
        // U+2000..U+200A, U+2028, U+2029, U+202F
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
    }
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Calls `f` with each word of `s`; runs of white space separate, ends give nothing.
template <class F>
void for_each_word(std::string_view s, F&& f) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (const auto w = white_space_length(s.substr(i)); w != 0) {
            i += w;
            continue;
        }
        const std::size_t start = i;
        while (i < s.size() && white_space_length(s.substr(i)) == 0) ++i;
        f(s.substr(start, i - start));
    }
}

bool all_digits(std::string_view word) noexcept {
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "[2] " .. "[5] " name the section copies; "[1] " and "[6] " are not copy prefixes.
std::string_view without_copy_prefix(std::string_view name) noexcept {
    if (name.size() >= 4 && name[0] == '[' && name[1] >= '2' && name[1] <= '5' && name[2] == ']' &&
        name[3] == ' ')
        return name.substr(4);
    return name;
}

bool has_prefix_suffix(std::string_view key, std::string_view prefix, std::string_view suffix) noexcept {
    return key.size() > prefix.size() + suffix.size() && key.starts_with(prefix) && key.ends_with(suffix);
}

// [SECTION] Fixed texts

constexpr std::string_view NOTE_RULE_TEXT =
    "This note's rule for the tuner. Snap = tune to this note; Off = never land here (the tuner "
    "picks a neighbor); Bypass = notes near it are left untouched.";

constexpr std::string_view SLOT_ON_TEXT =
    "Switches this slot's effect on or off. Off = the sound passes through the slot untouched; the "
    "settings are kept.";
constexpr std::string_view SLOT_MIX_TEXT =
    "How much of this slot's effect you hear: 0% = the effect is skipped, 100% = only the effected "
    "sound. In between blends it with the sound coming into the slot (parallel processing).";

// A pattern and the exact key that holds its text.
struct PatternRow {
    std::string_view prefix, suffix, key;
};

std::optional<std::string_view> exact_help(std::string_view key) noexcept {
    for (const auto& e : parameter_help_table())
        if (e.name == key) return e.text;
    return std::nullopt;
}

// Slot number 1..6 of a "Rack n X" name: decimal digits with an optional leading "+".
std::optional<std::size_t> rack_slot_number(std::string_view word) noexcept {
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty() || !all_digits(word)) return std::nullopt;
    std::size_t n = 0;
    for (const char c : word) {
        n = n * 10 + static_cast<std::size_t>(c - '0');
        if (n > 6) return std::nullopt;  // also stops before any overflow
    }
    if (n < 1) return std::nullopt;
    return n;
}

}  // namespace

// [SECTION] Lookup

std::string help_key(std::string_view display_name) {
    std::string key;
    for_each_word(display_name, [&](std::string_view word) {
        if (all_digits(word)) return;
        if (!key.empty()) key += ' ';
        key += word;
    });
    return key;
}

const HelpEntry* find_help_entry(std::span<const HelpEntry> entries, std::size_t& cursor,
                                 std::string_view name) noexcept {
    while (cursor < entries.size()) {
        const HelpEntry& e = entries[cursor++];
        if (e.name == name) return &e;
    }
    cursor = entries.size();
    return nullptr;
}

std::optional<std::string_view> param_help(std::string_view display_name) {
    const std::string key = help_key(without_copy_prefix(display_name));
    if (const auto text = exact_help(key)) return text;

    if (has_prefix_suffix(key, "Note ", "")) return NOTE_RULE_TEXT;
    // The exact keys "Double Behind" .. "Harmony Front/Back" hold the same texts as these patterns.
    static constexpr std::array PATTERNS{
        PatternRow{"Double ", " Behind", "Double Behind"},
        PatternRow{"Double ", " Height", "Double Height"},
        PatternRow{"Double ", " Front/Back", "Double Front/Back"},
        PatternRow{"Harmony ", " Behind", "Harmony Behind"},
        PatternRow{"Harmony ", " Height", "Harmony Height"},
        PatternRow{"Harmony ", " Front/Back", "Harmony Front/Back"},
    };
    for (const auto& p : PATTERNS)
        if (has_prefix_suffix(key, p.prefix, p.suffix)) return exact_help(p.key);
    if (has_prefix_suffix(key, "Pad ", "")) {
        std::string name{key.substr(4)};
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        std::size_t cursor = 0;
        if (const HelpEntry* e = find_help_entry(pad_help_table(), cursor, name)) return e->text;
    }
    return std::nullopt;
}

std::optional<std::string_view> control_help_text(const KeldParams& main_params,
                                                  std::string_view display_name) {
    const std::string_view name = without_copy_prefix(display_name);
    std::array<std::string_view, 3> words{};
    std::size_t count = 0;
    for_each_word(name, [&](std::string_view w) {
        if (count < words.size()) words[count] = w;
        ++count;
    });
    if (count == 3 && words[0] == "Rack") {
        if (const auto slot = rack_slot_number(words[1])) {
            const float value = main_params.rack_slots[*slot - 1].rkk.plain_value();
            const std::uint64_t kind =
                std::isfinite(value) && value > 0.0f ? static_cast<std::uint64_t>(std::lround(value)) : 0;
            const std::string_view third = words[2];
            if (third.size() == 1 && third[0] >= 'A' && third[0] <= 'F')
                return rack_knob_help(kind, static_cast<std::uint64_t>(third[0] - 'A'));
            if (third == "On") return SLOT_ON_TEXT;
            if (third == "Mix") return SLOT_MIX_TEXT;
            if (third == "Delay") return exact_help("Rack Delay");
            if (third == "Effect") return rack_effect_help(kind);
        }
    }
    return param_help(name);
}

std::optional<std::string_view> control_help_text(const EditorState& state, std::string_view display_name) {
    const KeldParams* main = state.instance_params ? state.instance_params.get() : state.params.get();
    if (main == nullptr) return param_help(display_name);
    return control_help_text(*main, display_name);
}

}  // namespace keld
