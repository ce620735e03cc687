/*
 * Moves the user's chain towards a reference recording by comparing two voice profiles. An undo
 * step is taken first, then the Match EQ is set from the tone difference, and after that
 * compression, reverb and width each run if their switch in match_parts is on. Each of those parts
 * reads the current unmodulated value, moves it by a scaled and limited step, and returns a
 * sentence, or nothing when the difference is too small or its parameter is not found. The
 * sentences are joined into the reply.
 */
#include "keld/editor/assistant/reference_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "keld/assistant/listen_diagnosis.h"
#include "keld/assistant/tone_match.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {

namespace {

constexpr float ON = 1.0f;
constexpr float FULL_AMOUNT = 100.0f;
constexpr float AMOUNT_SILENT_BELOW = 1.0f;  // % either way: the match would not be heard
constexpr float TONE_WORD_DB = 1.0f;

// Compression: the loudness spread (range) decides; a more even reference takes the threshold down.
constexpr float RANGE_TRIGGER_DB = 1.5f;
constexpr float RANGE_SCALE = 0.8f;
constexpr float THRESHOLD_STEP_MIN = -8.0f, THRESHOLD_STEP_MAX = 10.0f;
constexpr float THRESHOLD_MIN = -60.0f, THRESHOLD_MAX = 0.0f;

// Reverb: the room tail after the lines decides.
constexpr float TAIL_TRIGGER_DB = 2.0f;
constexpr float TAIL_SCALE = 1.2f;
constexpr float REVERB_STEP_MIN = -12.0f, REVERB_STEP_MAX = 20.0f;
constexpr float REVERB_MIN = 2.0f, REVERB_MAX = 60.0f;
constexpr float REVERB_MIN_MOVE = 1.0f;

// Width: the side level decides, unless the reference is nearly mono (no width worth copying).
constexpr float SIDE_FLOOR_DB = -30.0f;
constexpr float SIDE_TRIGGER_DB = 3.0f;
constexpr float SIDE_SCALE = 3.0f;
constexpr float WIDTH_STEP_MIN = -40.0f, WIDTH_STEP_MAX = 60.0f;
constexpr float WIDTH_MIN = 0.0f, WIDTH_MAX = 200.0f;

void switch_on(HostSetter& setter, const EditorState& state, std::string_view id) {
    if (const auto param = find_param(state, id)) set_param_normalized(setter, *param, ON);
}

// The band gains, the switch and the amount belong to the main chain, whichever section shows.
void set_match_eq(HostSetter& setter, const EditorState& state,
                  const std::array<float, MATCH_EQ_BANDS>& gains) {
    // Band ids count from 1 while the gains count from 0, so gains[0] goes to mtg_1. Gains are
    // rounded to 0.1 dB, and a band missing from the list is skipped.
    for (std::size_t n = 0; n < MATCH_EQ_BANDS; ++n)
        if (const auto band = state.param_list.find(fmt::format("mtg_{}", n + 1)))
            set_param_plain(setter, *band, std::round(gains[n] * 10.0f) / 10.0f);
    if (const auto on = state.param_list.find("mt_on")) set_param_normalized(setter, *on, ON);
    if (const auto amount = state.param_list.find("mtamt"))
        if (std::abs(amount->param->unmodulated_plain()) < AMOUNT_SILENT_BELOW)
            set_param_plain(setter, *amount, FULL_AMOUNT);
}

std::string tone_line(const std::array<float, MATCH_EQ_BANDS>& gains) {
    struct Group {
        std::size_t first;
        std::string_view up, down;
    };
    // Three groups of four neighbouring bands, starting at 0, 4 and 8, so the gains must hold at
    // least 12 bands.
    constexpr std::array GROUPS{Group{0, "more body", "less body"}, Group{4, "more mids", "fewer mids"},
                                Group{8, "brighter", "darker"}};
    std::vector<std::string> parts;
    for (const Group& g : GROUPS) {
        const float mean = std::accumulate(gains.begin() + static_cast<std::ptrdiff_t>(g.first),
                                           gains.begin() + static_cast<std::ptrdiff_t>(g.first + 4), 0.0f) /
                           4.0f;
        // Works on the group's mean, so gains of +3, +3, -3 and -3 dB cancel out and get no word,
        // although the bands are still set.
        if (std::abs(mean) > TONE_WORD_DB)
            parts.push_back(fmt::format("{} {:.1f} dB", mean > 0.0f ? g.up : g.down, std::abs(mean)));
    }
    if (parts.empty()) return "Tone: already very close, the Match EQ only fine-tunes it";
    return fmt::format("Tone: {}", fmt::join(parts, ", "));
}

std::optional<std::string> match_compression(HostSetter& setter, const EditorState& state,
                                             const Profile& reference, const Profile& mine) {
    const float d = mine.range_db - reference.range_db;
    if (!(std::abs(d) > RANGE_TRIGGER_DB)) return std::nullopt;
    const auto thr = find_param(state, "thr");
    if (!thr) return std::nullopt;
    // A positive d means the user's take varies more in loudness than the reference. With d = 5
    // the step is 4 dB and a threshold of -20 goes to -24; with d = -12 the step of -9.6 is held
    // at -8, so the threshold rises by 8.
    const float delta = std::clamp(RANGE_SCALE * d, THRESHOLD_STEP_MIN, THRESHOLD_STEP_MAX);
    set_param_plain(setter, *thr,
                    std::clamp(thr->param->unmodulated_plain() - delta, THRESHOLD_MIN, THRESHOLD_MAX));
    switch_on(setter, state, "d_on");
    if (d > 0.0f)
        return fmt::format("Compression: the reference is more even, threshold down {:.0f} dB", delta);
    return fmt::format("Compression: the reference breathes more, threshold up {:.0f} dB", -delta);
}

std::optional<std::string> match_reverb(HostSetter& setter, const EditorState& state,
                                        const Profile& reference, const Profile& mine) {
    const float d = reference.tail_db - mine.tail_db;
    if (!(std::abs(d) > TAIL_TRIGGER_DB)) return std::nullopt;
    const auto rev = find_param(state, "rev");
    if (!rev) return std::nullopt;
    const float old = rev->param->unmodulated_plain();
    // The step is limited first, then the result. A tail 5 dB longer in the reference adds 6
    // points, so 20 % becomes 26 %.
    const float wet = std::clamp(old + std::clamp(TAIL_SCALE * d, REVERB_STEP_MIN, REVERB_STEP_MAX),
                                 REVERB_MIN, REVERB_MAX);
    // The limits can swallow the move: at 60 % a longer tail changes nothing. Leaving here, before
    // the switches, also keeps the reverb from being turned on without a change.
    if (!(std::abs(wet - old) >= REVERB_MIN_MOVE)) return std::nullopt;
    set_param_plain(setter, *rev, wet);
    switch_on(setter, state, "s_on");
    switch_on(setter, state, "rev_on");
    return fmt::format("Reverb: {} ({:.0f}% > {:.0f}%)",
                       wet > old ? "wetter like the reference" : "drier like the reference", old, wet);
}

std::optional<std::string> match_width(HostSetter& setter, const EditorState& state, const Profile& reference,
                                       const Profile& mine) {
    // Without this test a nearly mono reference would pull the user's width down.
    if (!(reference.side_db > SIDE_FLOOR_DB)) return std::nullopt;
    const float d = reference.side_db - mine.side_db;
    if (!(std::abs(d) > SIDE_TRIGGER_DB)) return std::nullopt;
    // A side level 4 dB higher in the reference widens by 12 points; one 20 dB lower asks for -60
    // and is held at -40.
    const float delta = std::clamp(SIDE_SCALE * d, WIDTH_STEP_MIN, WIDTH_STEP_MAX);
    // Both widths move by the same step from their own values, so the difference between them
    // stays until one reaches a limit.
    for (std::string_view id : {"wmid", "whigh"})
        if (const auto width = find_param(state, id))
            set_param_plain(setter, *width,
                            std::clamp(width->param->unmodulated_plain() + delta, WIDTH_MIN, WIDTH_MAX));
    return fmt::format("Width: {} {:.0f}%", delta > 0.0f ? "wider by" : "narrower by", std::abs(delta));
}

}  // namespace

std::string reference_match(HostSetter& setter, EditorState& state, std::string_view name,
                            const Profile& reference_in, const Profile& mine_in) {
    // Made finite up front, because the parts compare and subtract these figures without checks of
    // their own.
    const Profile reference = finite_profile(reference_in);
    const Profile mine = finite_profile(mine_in);
    state.last_matched_ref = std::string(name);
    // Comes before the first parameter write so that one undo takes back the whole match; the
    // label is set after the push so that it names this step.
    push_undo_step(state);
    set_undo_label(state, fmt::format("Reference Match: {}", name));

    // Takes the user's profile first, whereas the part functions take the reference first. Both
    // have the same type, so the compiler would not notice a swap.
    const std::array<float, MATCH_EQ_BANDS> gains = tone_match_gains(mine, reference);
    set_match_eq(setter, state, gains);

    std::vector<std::string> lines{tone_line(gains)};
    using PartFn =
        std::optional<std::string> (*)(HostSetter&, const EditorState&, const Profile&, const Profile&);
    // The order is tied to match_parts: switch 0 is compression, 1 reverb, 2 width. It also sets
    // the order of the sentences in the reply.
    constexpr std::array<PartFn, 3> PARTS{match_compression, match_reverb, match_width};
    for (std::size_t i = 0; i < PARTS.size(); ++i)
        if (state.match_parts[i])
            if (auto line = PARTS[i](setter, state, reference, mine)) lines.push_back(std::move(*line));
    return fmt::format(
        "Matched to \"{}\". {}. Turn MATCH AMOUNT down for a lighter touch, or fine-tune the bands.", name,
        fmt::join(lines, ". "));
}

}  // namespace keld
