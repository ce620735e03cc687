#pragma once
// What one clause of a typed request asks for: an editor action (undo, coaching, listening,
// explaining), a diagnosis question about a sound problem, a section switch, a direct parameter
// setting or, when nothing more specific fits, a sound change. A fixed cascade of keyword tests:
// an earlier test wins. Also the scene a request names. Pure. [editor thread; thread-safe]

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "keld/assistant/param_change.h"

namespace keld {

enum class SetParamMode : std::uint8_t {
    Set = 0,   // the new plain value
    Add = 1,   // added to the current plain value (signed)
    Step = 2,  // a relative step of +12 or -12, applied by the dispatcher
};

struct ParamRequest {
    std::string_view id;  // a parameter phrase's id, or "dlydiv"
    SetParamMode mode = SetParamMode::Set;
    float value = 0.0f;

    friend bool operator==(const ParamRequest&, const ParamRequest&) = default;
};

inline constexpr std::uint8_t NO_PROBLEM = 255;

// The variants of a classified clause, in the order of `AssistCommand`'s alternatives.
namespace command {
struct Undo {};
struct Redo {};
struct Help {};
struct WhatChanged {};
struct CoachMe {};
struct StopCoaching {};
struct Next {};
struct Back {};
struct Listen {};
struct FixIt {};
struct ExplainPreset {};
struct ExplainControl {
    std::string control;  // trimmed, never empty
};
struct Problem {
    std::uint8_t group = 0;  // 0..15, a `PROBLEM_GROUPS` id
};
struct Switch {
    std::string_view id;  // the section's on switch
    bool on = true;
};
struct SetParam {
    ParamRequest request;
};
struct SoundChange {
    keld::SoundChange change;
};
}  // namespace command

using AssistCommand =
    std::variant<command::Undo, command::Redo, command::Help, command::WhatChanged, command::CoachMe,
                 command::StopCoaching, command::Next, command::Back, command::Listen, command::FixIt,
                 command::ExplainPreset, command::ExplainControl, command::Problem, command::Switch,
                 command::SetParam, command::SoundChange>;

struct ProblemGroup {
    std::uint8_t id;
    std::array<std::string_view, 7> words;  // test order; ends at the first empty entry
};
extern const std::array<ProblemGroup, 16> PROBLEM_GROUPS;

struct ControlSwitchName {
    std::string_view name, switch_id;
};
extern const std::array<ControlSwitchName, 34> CONTROL_SWITCH_NAMES;

struct ParamPhrase {
    std::string_view phrase, id;
};
extern const std::array<ParamPhrase, 75> PARAM_PHRASES;

struct DelayDivisionWord {
    std::string_view word, division;
};
extern const std::array<DelayDivisionWord, 26> DELAY_DIVISION_WORDS;

// Never fails; the last resort is a sound change. A clause over `MAX_REQUEST_BYTES` is not read:
// a sound change with no changes and a short reply.
[[nodiscard]] AssistCommand classify_request(std::string_view clause);
// The problem group a text names (0..15), or `NO_PROBLEM`.
[[nodiscard]] std::uint8_t find_problem_word(std::string_view text);
// A section switch and whether to turn it on ("turn the reverb off").
[[nodiscard]] std::optional<std::pair<std::string_view, bool>> parse_switch_request(std::string_view text);
// A direct parameter setting ("reverb 30", "lower the threshold by 3", "delay 1/8 dotted").
[[nodiscard]] std::optional<ParamRequest> parse_param_phrase(std::string_view text);
// The "dlydiv" step of a division name ("1/8D" is 12); 14 ("1/4") for any other name.
[[nodiscard]] float division_index(std::string_view division) noexcept;
// The scene a request names after a preposition ("on the hook" is 1); the lowest of several.
[[nodiscard]] std::optional<std::uint8_t> parse_scene_target(std::string_view request);

}  // namespace keld
