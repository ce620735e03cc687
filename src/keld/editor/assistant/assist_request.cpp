/*
 * Takes one typed line through three stages, and the first that claims it ends the work: a tour
 * phrase, a chain the caller's finder recognises, then the line's clauses one by one. For each
 * clause run_command either answers at once or fills a Clause with parameter changes, which
 * apply_clause_changes then carries out along the clause's scene route. RequestRun carries
 * replies, change lines and the undo flag from clause to clause, so the clauses end in one posted
 * answer. State that outlives the request (coaching step, offered fix, last changes) sits in
 * EditorState for a later one.
 */
#include "keld/editor/assistant/assist_request.h"

#include <algorithm>
#include <array>
#include <variant>

#include <fmt/format.h>

#include "framework/unicode.h"
#include "keld/assistant/coach_steps.h"
#include "keld/assistant/problem_fixes.h"
#include "keld/assistant/request_classify.h"
#include "keld/assistant/request_text.h"
#include "keld/editor/assistant/assist_changes.h"
#include "keld/editor/assistant/control_search.h"
#include "keld/editor/assistant/explain_chain.h"
#include "keld/editor/assistant/tour.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/live_capture.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/presets/load_preset.h"
#include "keld/presets/factory_preset.h"

namespace keld {
namespace {

constexpr std::string_view TOUR_REPLY = "Here's the tour. NEXT / BACK move through it, SKIP ends it.";
// Searched for as substrings of the lower-cased request, so an entry with a capital letter would
// never match.
constexpr std::array<std::string_view, 4> TOUR_PHRASES{"tour", "show me around", "walk me through",
                                                       "where is everything"};
constexpr std::string_view UNDO_REPLY = "Undone: back one step (HISTORY shows every step).";
constexpr std::string_view NOTHING_TO_UNDO = "Nothing to undo.";
constexpr std::string_view REDO_REPLY = "Redone.";
constexpr std::string_view NOTHING_TO_REDO = "Nothing to redo.";
constexpr std::string_view NOTHING_CHANGED_YET = "I haven't changed anything yet.";
constexpr std::string_view COACHING_STOPPED = "Coaching stopped. I'm still here: just ask for anything.";
constexpr std::string_view NOT_COACHING = "We're not in a coaching session. Say \"coach me\" to start one.";
constexpr std::string_view WHOLE_CHAIN =
    "That's the whole chain. Nice work! Save it as your own preset (the \u2605 in the preset bar) so you can "
    "use "
    "it again.";
// Only fills in the number in the LISTEN reply; start_capture is not given it.
constexpr float LISTEN_SECONDS = 8.0f;
constexpr std::string_view NOTHING_TO_FIX =
    "There's nothing waiting to be fixed. Ask me \"why is it muddy?\" or press LISTEN first.";
constexpr std::string_view DONE = "Done.";
constexpr std::string_view DONE_PREFIX = "Done \u2014 ";

// The SoundChange reply as a label: every leading "Done — " and every trailing "." removed.
std::string label_of_reply(std::string_view reply) {
    while (reply.starts_with(DONE_PREFIX)) reply.remove_prefix(DONE_PREFIX.size());
    while (reply.ends_with('.')) reply.remove_suffix(1);
    // "Done — warmer." comes out as "warmer", while a bare "Done." keeps its word and comes out as
    // "Done", because the prefix includes the dash.
    return std::string(reply);
}

// What one request builds up while its clauses run.
struct RequestRun {
    std::vector<std::string> replies;
    // Stays empty when no clause reported a change; the preset name and the last changes are then
    // left alone.
    std::vector<std::string> change_lines;
    // Set when a clause loads a factory preset, and handed to apply_clause_changes for that clause
    // and the ones after it.
    bool undo_taken = false;
    // Read once before the first clause runs, so every clause is routed against the same starting
    // scene.
    std::size_t current_scene = 0;
    bool request_scene = false;
    // Can hold a scene even while request_scene is false, so check that flag before relying on it.
    std::uint8_t request_scene_index = 0;
};

// Empty changes mean there is nothing to apply: run_clauses then goes on to the next clause and
// ignores the label.
struct Clause {
    std::vector<OwnedParamChange> changes;
    std::string label;
};

std::string display_name_or_id(const EditorState& state, std::string_view id) {
    const auto param = find_param(state, id);
    return param ? param->param->name() : std::string(id);
}

// Fills the clause's changes or label, or replies directly.
void run_command(EditorState& state, HostSetter& setter, RequestRun& run, Clause& clause,
                 AssistCommand command) {
    auto reply = [&](std::string text) { run.replies.push_back(std::move(text)); };
    std::visit(
        [&]<typename C>(C& c) {
            if constexpr (std::is_same_v<C, command::Undo>) {
                const UndoHistory& h = state.history;
                // While browsing, the position is where the sound stands; otherwise it stands
                // after the last step. With five steps and no browsing the target is 5 and step 4
                // is restored; browsing at position 4 would restore step 3.
                const std::size_t target = h.browsing ? h.position : h.steps.size();
                if (target > 0) undo_redo(state, setter, target - 1);
                // Nothing restored is said as such, never as an undo done.
                reply(std::string(target > 0 ? UNDO_REPLY : NOTHING_TO_UNDO));
            } else if constexpr (std::is_same_v<C, command::Redo>) {
                const UndoHistory& h = state.history;
                // Redo needs browsing and a later step: with five steps, position 3 can move on to
                // 4, but position 4 cannot. The answer is kept in a flag because h refers to the
                // live history that undo_redo is given through state.
                const bool redo = h.browsing && h.position + 1 < h.steps.size();
                if (redo) undo_redo(state, setter, h.position + 1);
                reply(std::string(redo ? REDO_REPLY : NOTHING_TO_REDO));
            } else if constexpr (std::is_same_v<C, command::Help>) {
                reply(std::string(ASSIST_HELP));
            } else if constexpr (std::is_same_v<C, command::WhatChanged>) {
                if (state.last_changes.empty())
                    reply(std::string(NOTHING_CHANGED_YET));
                else
                    reply(fmt::format("My last changes:\n{}", fmt::join(state.last_changes, "\n")));
            } else if constexpr (std::is_same_v<C, command::CoachMe>) {
                state.coach_step = 0;
                state.assist_open = true;
                reply(coach_step_header(0));
            } else if constexpr (std::is_same_v<C, command::StopCoaching>) {
                state.coach_step.reset();
                reply(std::string(COACHING_STOPPED));
            } else if constexpr (std::is_same_v<C, command::Next> || std::is_same_v<C, command::Back>) {
                if (!state.coach_step) {
                    reply(std::string(NOT_COACHING));
                    // Leaves only this visitor; the clause has no changes, so the request's next
                    // clause still runs.
                    return;
                }
                const std::size_t step = *state.coach_step;
                // Back on step 0 stays on step 0; without the test the unsigned subtraction would
                // wrap to a huge number and be taken for the end of the chain.
                const std::size_t m = std::is_same_v<C, command::Next> ? step + 1 : (step > 0 ? step - 1 : 0);
                if (m < COACH_STEP_COUNT) {
                    state.coach_step = static_cast<std::uint8_t>(m);
                    reply(coach_step_header(m));
                } else {
                    // Next on the last step ends the session, so a further "next" gets the
                    // not-coaching reply.
                    state.coach_step.reset();
                    reply(std::string(WHOLE_CHAIN));
                }
            } else if constexpr (std::is_same_v<C, command::Listen>) {
                start_capture(state, AnalysisMode::RawInput);
                state.diagnose_running = true;
                reply(fmt::format(
                    "Listening\u2026 sing normally for about {:.0f} seconds (your raw voice, before "
                    "the chain). I'll tell you what I hear and what I'd fix.",
                    LISTEN_SECONDS));
            } else if constexpr (std::is_same_v<C, command::FixIt>) {
                // An offered fix goes before the coaching step. Taking it with exchange empties
                // the offer, so a second "fix it" does not apply it again but falls through to the
                // coaching step or the nothing-to-fix reply.
                if (!state.pending_fixes.empty()) {
                    clause.changes = std::exchange(state.pending_fixes, {});
                    clause.label = std::exchange(state.pending_fix_label, {});
                } else if (state.coach_step) {
                    const CoachStep& step = coach_steps[*state.coach_step];
                    // Doing the step does not move coach_step on; that takes a Next command.
                    for (const ParamChange& change : step.changes) clause.changes.emplace_back(change);
                    clause.label = fmt::format("did the \"{}\" step", step.title);
                } else {
                    reply(std::string(NOTHING_TO_FIX));
                }
            } else if constexpr (std::is_same_v<C, command::ExplainPreset>) {
                reply(explain_chain_text(state));
            } else if constexpr (std::is_same_v<C, command::ExplainControl>) {
                reply(control_search_reply(state, c.control));
            } else if constexpr (std::is_same_v<C, command::Problem>) {
                // A group past the end of the table falls back to the last entry instead of
                // reading outside it.
                const ProblemFix& problem =
                    problem_fixes[std::min<std::size_t>(c.group, problem_fixes.size() - 1)];
                // Drops any earlier offer, so "fix it" always refers to the problem explained
                // last. Nothing touches the sound here; the changes and their label wait in state
                // for FixIt.
                state.pending_fixes.clear();
                for (const ParamChange& change : problem.fix) state.pending_fixes.emplace_back(change);
                state.pending_fix_label = fmt::format("fixed it ({})", problem.short_name);
                reply(fmt::format(
                    "{} Say \"fix it\" (or press FIX IT) and I'll do that. For a full check, press "
                    "LISTEN and sing.",
                    problem.explanation));
            } else if constexpr (std::is_same_v<C, command::Switch>) {
                const float value = c.on ? 1.0f : 0.0f;
                clause.changes.emplace_back(std::string(c.id), ChangeKind::Set, value);
                // The noise and room removers switch together.
                if (c.id == "rnoise") clause.changes.emplace_back("rroom", ChangeKind::Set, value);
                clause.label =
                    fmt::format("switched {} {}", display_name_or_id(state, c.id), c.on ? "on" : "off");
            } else if constexpr (std::is_same_v<C, command::SetParam>) {
                const ParamRequest& r = c.request;
                // Every mode other than Set is relative and becomes an Add.
                ChangeKind kind = r.mode == SetParamMode::Set ? ChangeKind::Set : ChangeKind::Add;
                float value = r.value;
                if (r.mode == SetParamMode::Step) {
                    const auto param = find_param(state, r.id);
                    // A step counts in percent of the parameter's whole plain range: a step of 10
                    // on a range of 60 adds 6. If the parameter is not found a range of 10 stands
                    // in, and the same step adds 1.
                    value = r.value * (param ? param_plain_span(*param->param) : 10.0f) / 100.0f;
                }
                // Setting a value also switches its section on, and the switch goes into the list
                // ahead of the value: a request on "rev" yields rev_on = 1, then rev.
                if (const auto on = section_switch_name(r.id))
                    clause.changes.emplace_back(std::string(*on), ChangeKind::Set, 1.0f);
                clause.changes.emplace_back(std::string(r.id), kind, value);
                clause.label = fmt::format("set {}", display_name_or_id(state, r.id));
            } else if constexpr (std::is_same_v<C, command::SoundChange>) {
                const keld::SoundChange& sc = c.change;
                if (sc.preset) {
                    // The preset is loaded right here rather than through the clause, so the
                    // changes queued below land on top of it. A name the bank does not hold is
                    // skipped, and the changes still go ahead.
                    if (const FactoryPreset* preset = find_factory_preset(*sc.preset)) {
                        run.undo_taken = true;
                        load_factory_preset(state, setter, *preset);
                    }
                }
                for (const ParamChange& change : sc.changes) clause.changes.emplace_back(change);
                // With changes, the reply text becomes the label for apply_clause_changes, which
                // supplies the answer; without them the text is the answer itself.
                if (!clause.changes.empty())
                    clause.label = label_of_reply(sc.reply);
                else
                    reply(sc.reply);
            }
        },
        command);
}

void run_clauses(EditorState& state, HostSetter& setter, std::string_view request, RequestRun& run) {
    run.current_scene = active_scene(state);
    const std::vector<std::string> clauses = split_clauses(request);
    // Only the first clause can set a scene for the whole request.
    if (!clauses.empty())
        std::tie(run.request_scene, run.request_scene_index) = scene_only_clause(clauses[0]);
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        // This clause has done its work by naming the scene and holds no command to classify.
        if (i == 0 && run.request_scene) continue;
        const auto named = parse_scene_target(clauses[i]);
        ClauseRoute route;
        // A scene named in the clause itself wins over the request's. With neither, scene_routed
        // is false and target_scene carries no meaning.
        route.scene_routed = named.has_value() || run.request_scene;
        route.target_scene = named.value_or(run.request_scene_index);
        route.current_scene = run.current_scene;
        Clause clause;
        run_command(state, setter, run, clause, classify_request(clauses[i]));
        if (clause.changes.empty()) continue;
        AppliedClause applied =
            apply_clause_changes(state, setter, route, clause.changes, clause.label, run.undo_taken);
        run.replies.push_back(applied.reply);
        for (std::string& line : applied.change_lines) run.change_lines.push_back(std::move(line));
    }
}

// Drops the oldest lines first. Callers trim after posting, so the newest answer is counted in the
// limit and kept.
void trim_log(EditorState& state, std::size_t limit) {
    while (state.assist_log.size() > limit) state.assist_log.pop_front();
}

}  // namespace

void assist_handle_request(EditorState& state, HostSetter& setter, std::string request,
                           const ChainFinder& find_chain) {
    // Tested before the log is touched, so a blank line leaves no trace there.
    if (fw::trim_white_space(request).empty()) return;
    // Logged as a copy before any stage runs, so the user's line stands ahead of its answer and
    // the request stays usable below.
    state.assist_log.push_back(AssistLine{true, request});

    // The lower-cased copy serves the tour test alone; the chain finder and the clauses get the
    // text as typed.
    const std::string lower = fw::lower_full(request);
    if (std::ranges::any_of(TOUR_PHRASES,
                            [&](std::string_view p) { return lower.find(p) != std::string::npos; })) {
        start_tour(state);
        post_assist_line(state, std::string(TOUR_REPLY));
        return;
    }

    // Calling an empty std::function would throw, so a missing finder is treated as having found
    // nothing.
    if (std::optional<ChainBuild> chain = find_chain ? find_chain(state, request) : std::nullopt) {
        if (chain->apply) chain->apply(state, setter);
        // No copies add no text, one gives "1 section copy added." and two give "2 section copies
        // added."
        const std::string copies = chain->copies == 0 ? std::string()
                                                      : fmt::format(" {} section cop{} added.", chain->copies,
                                                                    chain->copies == 1 ? "y" : "ies");
        post_assist_line(
            state,
            fmt::format("Built your chain: {}.{} Every copy is its own tab, so tweak anything. Say \"undo\" "
                        "to go back, or save it in CHAIN PRESETS (the three-line button by the tabs).",
                        fmt::join(chain->descriptions, " \u00B7 "), copies));
        // Lets a later "what did you change?" list the chain's parts.
        state.last_changes = chain_change_lines(chain->descriptions);
        trim_log(state, CHAT_LOG_LIMIT_AFTER_CHAIN);
        return;
    }

    RequestRun run;
    run_clauses(state, setter, request, run);
    if (!run.change_lines.empty()) {
        // Marks the preset as edited with a single star: "Warm" becomes "Warm*" and stays so after
        // further edits. An empty name gets no star.
        if (auto name = instance_fields(state).preset_name.write();
            name && !name->empty() && !name->ends_with('*'))
            name->push_back('*');
        // The lines must be joined before the next statement moves them away.
        run.replies.push_back(fmt::format("{}", fmt::join(run.change_lines, "\n")));
        state.last_changes = std::move(run.change_lines);
    }
    // A request that only names a scene, such as "on the hook", produces no replies and is
    // answered with "Done."
    post_assist_line(
        state, run.replies.empty() ? std::string(DONE) : fmt::format("{}", fmt::join(run.replies, "\n")));
    trim_log(state, CHAT_LOG_LIMIT);
}

std::pair<bool, std::uint8_t> scene_only_clause(std::string_view clause) {
    const auto scene = parse_scene_target(clause);
    if (!scene) return {false, 0};
    std::string rest(clause);
    // The search resumes where the text was cut, so repeated phrases go as well.
    for (std::string_view gone : {"on the", "for the", "in the"})
        for (std::size_t at = rest.find(gone); at != std::string::npos; at = rest.find(gone, at))
            rest.erase(at, gone.size());
    // Counts runs of characters between white space, so the gaps left by the cuts do not matter.
    // "on the hook please" leaves two words and names a scene for the whole request; "more echo on
    // the hook" leaves three and is a command of its own.
    std::size_t words = 0;
    bool in_word = false;
    for (std::string_view left = rest; !left.empty();) {
        const fw::Utf8Char c = fw::utf8_first(left);
        const bool space = fw::is_white_space(c.code);
        if (!space && !in_word) ++words;
        in_word = !space;
        // The loop relies on utf8_first reporting at least one byte for non-empty text.
        left.remove_prefix(c.bytes);
    }
    return {words < 3, *scene};
}

std::optional<std::string_view> section_switch_name(std::string_view id) noexcept {
    struct Row {
        std::string_view on;
        std::array<std::string_view, 6> ids;
    };
    // Rows with fewer than six ids are padded with empty views. The first row holding an id wins,
    // so an id belongs in one row only. The returned view points at a literal and stays valid.
    static constexpr std::array<Row, 13> ROWS{{
        {"rev_on", {"rev", "rpre", "shim", "rsize", "rdamp"}},
        {"dly_on", {"dly", "dlyfb", "dlydiv", "dlytone"}},
        {"dbl_on", {"dbl"}},
        {"d_on", {"thr", "atk", "rel", "mkup", "dmix", "ratio"}},
        {"t_on", {"amt", "speed", "human", "shift", "formant"}},
        {"e_on", {"air", "low", "exc", "pres", "tilt", "drive"}},
        {"f_on", {"cho", "ens", "pha", "dist", "lofi"}},
        {"c_on", {"hpf", "lev", "gate"}},
        {"h_on", {"hmix"}},
        {"i_on", {"wmid", "spread"}},
        {"mb_on", {"mbup", "mbdep"}},
        {"ds_on", {"deess"}},
        {"sm_on", {"sm_amt"}},
    }};
    // Without this test an empty id would equal the padding in the first row and return "rev_on".
    if (id.empty()) return std::nullopt;
    for (const Row& row : ROWS)
        if (std::ranges::find(row.ids, id) != row.ids.end()) return row.on;
    return std::nullopt;
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    const fw::Utf8Char first = fw::utf8_first(text);
    // Cuts after the whole first character, not its first byte, and full upper case may lengthen
    // it: "ßa" becomes "SSa".
    return fw::upper_full(text.substr(0, first.bytes)) + std::string(text.substr(first.bytes));
}

float param_plain_span(const fw::Param& param) noexcept {
    // A range from -60 to 0 gives 60; the Step mode above takes its percentage from this.
    return param.normalized_to_plain(1.0) - param.normalized_to_plain(0.0);
}

std::vector<std::string> chain_change_lines(const std::vector<std::string>& descriptions) {
    std::vector<std::string> lines;
    lines.reserve(descriptions.size());
    for (const std::string& d : descriptions) lines.push_back("chain: " + d);
    return lines;
}

}  // namespace keld
