#pragma once
// The sound-request parser: a clause that asks for no editor action, switch or exact value
// ("darker", "way more air", "sound like Atlanta trap", "pro compression", "key of F# minor")
// becomes a `SoundChange`. It tries a style name (a factory preset), a "pro" recipe, the intent
// rules and a word-overlap guess over them; a key and scale named anywhere are added on top. It
// only proposes: the dispatcher loads, applies and replies. Pure. [editor thread; thread-safe]

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "keld/assistant/param_change.h"

namespace keld {

struct KeyScale {
    std::uint8_t key = 0;               // pitch class, 0 = C
    std::optional<std::uint8_t> scale;  // value of the "scale" parameter
};

struct ProRecipe {
    std::string_view label;
    std::span<const ParamChange> changes;  // all Set
};

struct StyleAlias {
    std::string_view key;     // lower-case
    std::string_view preset;  // factory preset name
};
// The genre rows. The table holds no performer names.
extern const std::array<StyleAlias, 50> STYLE_ALIASES;

struct NoteName {
    std::string_view name;
    std::uint8_t pitch_class;
};
extern const std::array<NoteName, 17> NOTE_NAMES;

struct ScaleWord {
    std::string_view word;
    std::uint8_t scale;
};
extern const std::array<ScaleWord, 44> SCALE_WORDS;
// Scale words that are also ordinary adjectives ("a spanish feel").
extern const std::array<std::string_view, 10> AMBIGUOUS_SCALE_WORDS;

// Compression, EQ, reverb, delay, tuning, de-esser, whole chain.
extern const std::array<ProRecipe, 7> PRO_RECIPES;

// The fixed replies (straight inner quotes, U+2014 dashes).
inline constexpr std::string_view EMPTY_REQUEST_REPLY =
    "Tell me what you want \u2014 e.g. \"darker\", \"more autotune\", \"sound like Atlanta trap\", or \"key "
    "of F# "
    "minor\".";
inline constexpr std::string_view NOT_UNDERSTOOD_REPLY =
    "I didn't catch that. Try plain words (darker, wider, more air, less reverb, punchier) or studio words "
    "(pro "
    "compression, glue, tame the low mids, slapback, LA-2A, tape saturation, pre-delay), exact values "
    "(\"threshold "
    "-20\"), or \"sound like Atlanta trap\". Say \"help\" for more.";
// A request over `MAX_REQUEST_BYTES` is not read.
inline constexpr std::string_view TOO_LONG_REPLY =
    "That request is too long for me \u2014 try a few words, like \"darker\" or \"more air\".";

// Never fails: an empty or unrecognised clause gets its fixed reply and no changes.
[[nodiscard]] SoundChange parse_sound_request(std::string_view clause);
// The recipe for a request that asks for quality ("pro", "radio ready", ...) in an area, from a
// normalised text.
[[nodiscard]] std::optional<ProRecipe> pro_quality_request(std::string_view text);
// The key (and scale) a normalised text names: "key of F# minor", "in e flat major", "a minor".
[[nodiscard]] std::optional<KeyScale> parse_key_scale(std::string_view text);

}  // namespace keld
