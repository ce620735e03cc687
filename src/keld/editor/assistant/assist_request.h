#pragma once
// The assistant acting on one typed request: tour phrases, a whole chain, then each clause's
// command (undo, coaching, listening, explaining, a problem and its fix, a section switch, an
// exact value, a sound change) carried out on the live sound as one undo step or into a scene
// without one. Writes the user's line and one answer into the chat log. No Dear ImGui here.
// [editor-thread] for everything below.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {
class Param;
}

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t CHAT_LOG_LIMIT = 120;
inline constexpr std::size_t CHAT_LOG_LIMIT_AFTER_CHAIN = 30;

// The answer to "help": 13 lines, the bullet U+2022.
inline constexpr std::string_view ASSIST_HELP =
    "Here's what I can do:\n"
    "\u2022 Change the sound: \"darker\", \"more air and less reverb\", \"punchier, then wider\".\n"
    "\u2022 Studio words: \"pro compression\", \"glue it\", \"LA-2A\", \"1176\", \"tame the low mids\", "
    "\"slapback\", \"tape saturation\", \"pre-delay\", \"radio ready vocal\".\n"
    "\u2022 Exact values: \"reverb to 25%\", \"threshold -22\", \"delay 1/8 dotted\", \"raise the air by "
    "2\".\n"
    "\u2022 Tour: \"show me around\" walks you through the screen.\n"
    "\u2022 Build a chain: \"build me a warm R&B chain with air\", \"make an aggressive trap chain, comp "
    "before "
    "EQ\" (order + section copies).\n"
    "\u2022 Sections: \"turn off the delay\", \"harmony on\", \"bypass the doubler\".\n"
    "\u2022 Scenes: \"more echo on the hook\", \"less reverb for the verse\".\n"
    "\u2022 Explain: \"what does upward do?\", \"explain the de-esser\", \"explain this preset\".\n"
    "\u2022 Problems: \"why is it muddy?\", \"my vocal sounds thin\" (I'll explain and offer a fix: say "
    "\"fix "
    "it\").\n"
    "\u2022 LISTEN: sing for about 8 seconds and I'll diagnose your vocal (tone, level, noise, room, "
    "plosives, "
    "breaths, pitch, clipping, loudness) and offer fixes.\n"
    "\u2022 COACH: I walk you through building a chain step by step (say \"stop coaching\" any time).\n"
    "\u2022 \"undo\", \"redo\", \"what did you change?\". Styles: \"sound like Atlanta trap\", \"thrash "
    "metal vibe\".";

// A whole chain a request names: what was put together (one text each), how many section copies
// it adds, and its application (which records its own undo step).
struct ChainBuild {
    std::vector<std::string> descriptions;
    std::size_t copies = 0;
    std::function<void(EditorState&, HostSetter&)> apply;
};
// Finds the chain a request (as typed) names; an empty finder finds none.
using ChainFinder = std::function<std::optional<ChainBuild>(const EditorState&, std::string_view request)>;

// Carries out the request as typed. A blank request does nothing at all. Never throws.
void assist_handle_request(EditorState& state, HostSetter& setter, std::string request,
                           const ChainFinder& find_chain = {});

// Whether a clause only names a scene for the whole request (fewer than three words once "on
// the", "for the" and "in the" are gone), and that scene.
[[nodiscard]] std::pair<bool, std::uint8_t> scene_only_clause(std::string_view clause);

// The on switch of the section a directly set parameter belongs to, if any. [thread-safe]
[[nodiscard]] std::optional<std::string_view> section_switch_name(std::string_view id) noexcept;

// The first character in its full upper case, the rest unchanged. [thread-safe]
[[nodiscard]] std::string capitalize_first(std::string_view text);

// The plain value at normalised 1 minus the one at normalised 0. [thread-safe]
[[nodiscard]] float param_plain_span(const fw::Param& param) noexcept;

// "chain: " in front of each text. [thread-safe]
[[nodiscard]] std::vector<std::string> chain_change_lines(const std::vector<std::string>& descriptions);

}  // namespace keld
