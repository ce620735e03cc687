/*
 * Sends typed requests through the assistant and checks the answer together with what it did to
 * the editor: parameters, stored scenes, undo history, preset name, list of last changes and chat
 * log. Each request goes through assist_handle_request, mostly by way of ask, which runs it in a
 * frame of its own and returns the last line of the log. State carries over between the requests
 * of a test, so their order matters: a question can leave a fix waiting for a later "fix it", and
 * coaching keeps its step until it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assist_fixture.h"
#include "keld/assistant/coach_steps.h"
#include "keld/assistant/problem_fixes.h"
#include "keld/assistant/sound_request.h"
#include "keld/editor/assistant/assist_chain_build.h"
#include "keld/editor/core/scene_bar_actions.h"

namespace keld::test_editor {
namespace {

using AssistRequest = AssistFixture;

// These replies are compared whole, so a change to the wording has to be made here too.
constexpr std::string_view NOT_COACHING = "We're not in a coaching session. Say \"coach me\" to start one.";
constexpr std::string_view NOTHING_TO_FIX =
    "There's nothing waiting to be fixed. Ask me \"why is it muddy?\" or press LISTEN first.";
constexpr std::string_view TOUR_REPLY = "Here's the tour. NEXT / BACK move through it, SKIP ends it.";

// Returns a copy of the name, so the caller doesn't hold on to what read() gave out.
std::string preset_name(const EditorState& state) {
    return *instance_fields(state).preset_name.read();
}

TEST_F(AssistRequest, BlankRequestsLeaveTheLogAloneAndSeparatorsAloneAnswerDone) {
    const auto before = state_->assist_log;
    // Called directly and not through ask, which would return the last line of a log that got no
    // new one. The second request includes U+3000, the ideographic space, which counts as blank
    // too.
    assist_handle_request(*state_, *setter_, "", {});
    assist_handle_request(*state_, *setter_, " \t\u3000 ", {});
    EXPECT_EQ(state_->assist_log, before);
    EXPECT_EQ(ask(";"), "Done.");
    // An answered request adds two lines, the user's text and then the reply.
    EXPECT_EQ(state_->assist_log.size(), before.size() + 2);
    EXPECT_TRUE(state_->assist_log[before.size()].from_user);
    EXPECT_EQ(state_->assist_log[before.size()].text, ";");
}

TEST_F(AssistRequest, TourPhrasesStartTheQuickTourWithoutTrimmingTheLog) {
    // "contour" starts the tour because it contains "tour": the phrase is matched inside words,
    // and in either case.
    for (std::string_view request : {"contour", "show me around", "Where is everything?", "take the TOUR"}) {
        // The log begins 10 lines over its limit and must end at 12 over, with the request and the
        // reply added and no old line dropped. The tour and preset fields are set to the opposite
        // of what the tour should leave.
        state_->assist_log.resize(CHAT_LOG_LIMIT + 10);
        state_->tour.reset();
        state_->tour_full = true;
        state_->presets_open = true;
        EXPECT_EQ(ask(request), TOUR_REPLY) << request;
        EXPECT_EQ(state_->tour, 0) << request;
        EXPECT_FALSE(state_->tour_full);
        EXPECT_FALSE(state_->presets_open);
        EXPECT_EQ(state_->assist_log.size(), CHAT_LOG_LIMIT + 12) << request;
    }
}

TEST_F(AssistRequest, FixedRepliesAndTheMendedUndoAndRedo) {
    struct Case {
        std::string_view request, reply;
    };
    // None of these requests changes a parameter, so undo, redo and the question about changes
    // keep finding nothing. Stopping gets its normal reply even with no session running.
    for (const Case& c : std::vector<Case>{
             {"next", NOT_COACHING},
             {"back", NOT_COACHING},
             {"undo", "Nothing to undo."},
             {"redo", "Nothing to redo."},
             {"what did you change?", "I haven't changed anything yet."},
             {"stop coaching", "Coaching stopped. I'm still here: just ask for anything."},
             {"fix it", NOTHING_TO_FIX},
         })
        EXPECT_EQ(ask(c.request), c.reply) << c.request;
    const std::string help = ask("help");
    EXPECT_EQ(help, ASSIST_HELP);
    // The size is in bytes, so a character outside ASCII counts for more than one.
    EXPECT_EQ(help.size(), 1211u);
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 12);
}

TEST_F(AssistRequest, AMudQuestionWaitsForFixItWhichIsOneUndoStep) {
    // hpf and g_4 are checked against where they stood, 30 up and 3 down, so their values are
    // noted before the first request.
    const float hpf = plain("hpf"), g4 = plain("g_4");
    const std::string explained = ask("why is it muddy?");
    EXPECT_TRUE(explained.starts_with("Mud lives around 200-500 Hz")) << explained;
    EXPECT_EQ(plain("hpf"), hpf);
    // The question only explains and leaves the fix waiting; nothing is changed, so there is
    // nothing to undo.
    EXPECT_TRUE(state_->history.steps.empty());

    const std::string fixed = ask("fix it");
    EXPECT_TRUE(fixed.starts_with("Fixed it (mud).\n")) << fixed;
    EXPECT_NE(fixed.find("-> "), std::string::npos);
    EXPECT_NEAR(plain("hpf"), hpf + 30.0f, 0.5f);
    EXPECT_NEAR(plain("f_4"), 320.0f, 1.0f);
    EXPECT_NEAR(plain("g_4"), g4 - 3.0f, 0.01f);
    // The fix moves several parameters but is recorded as a single step, which is why one "undo"
    // below brings both hpf and g_4 back.
    ASSERT_EQ(state_->history.steps.size(), 1u);
    EXPECT_EQ(state_->history.names.back(), "Keld Assist: fixed it (mud)");
    EXPECT_FALSE(state_->last_changes.empty());
    // The reply is a heading followed by one line for each change, with no newline at the end, so
    // three changes would make three newlines.
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), '\n'), static_cast<long>(state_->last_changes.size()));

    // The waiting fix is used up when it is applied; asking again must not lower g_4 by another 3.
    EXPECT_EQ(ask("fix it"), NOTHING_TO_FIX);
    EXPECT_EQ(ask("undo"), "Undone: back one step (HISTORY shows every step).");
    EXPECT_NEAR(plain("hpf"), hpf, 0.01f);
    EXPECT_NEAR(plain("g_4"), g4, 0.01f);
    EXPECT_EQ(ask("redo"), "Redone.");
    EXPECT_NEAR(plain("hpf"), hpf + 30.0f, 0.5f);
}

TEST_F(AssistRequest, CoachingMovesThroughEightStepsAndFixItAppliesTheStep) {
    EXPECT_EQ(ask("next"), NOT_COACHING);
    EXPECT_EQ(ask("coach me"), coach_step_header(0));
    EXPECT_TRUE(state_->assist_open);
    // Going back from the first step stays there and shows it again.
    EXPECT_EQ(ask("back"), coach_step_header(0));
    EXPECT_EQ(ask("fix it"), "Done.");  // the listen step changes nothing
    EXPECT_TRUE(state_->history.steps.empty());
    EXPECT_EQ(ask("next"), coach_step_header(1));
    EXPECT_EQ(ask("next"), coach_step_header(2));

    const std::string fixed = ask("fix it");
    EXPECT_TRUE(fixed.starts_with("Did the \"Compression\" step.\n")) << fixed;
    EXPECT_EQ(state_->history.names.back(), "Coach: Compression");
    // The step sets parameters to given values, so these are compared with fixed numbers and not
    // with where they started.
    EXPECT_EQ(plain("d_on"), 1.0f);
    EXPECT_EQ(plain("ckind"), 2.0f);
    EXPECT_NEAR(plain("thr"), -22.0f, 0.01f);
    EXPECT_NEAR(plain("ratio"), 3.5f, 0.01f);
    // Applying a step doesn't move on to the next one; only "next" does.
    EXPECT_EQ(state_->coach_step, 2);

    // Goes on from step 3 to the last one. One more "next" past it ends the session and clears
    // coach_step, so the request after that is refused as it was at the start.
    for (std::size_t n = 3; n < COACH_STEP_COUNT; ++n) EXPECT_EQ(ask("next"), coach_step_header(n));
    EXPECT_TRUE(ask("next").starts_with("That's the whole chain. Nice work!"));
    EXPECT_FALSE(state_->coach_step.has_value());
    EXPECT_EQ(ask("next"), NOT_COACHING);
}

TEST_F(AssistRequest, APendingFixWinsOverTheCoachingStep) {
    ask("coach me");
    ask("next");
    // Leaves a fix waiting while the session is on step 1. "fix it" could now mean either; had the
    // coaching step been taken, the history name would begin with "Coach:".
    ask("my vocal sounds thin");
    EXPECT_TRUE(ask("fix it").starts_with("Fixed it (a thin sound)."));
    EXPECT_EQ(state_->history.names.back(), "Keld Assist: fixed it (a thin sound)");
}

TEST_F(AssistRequest, SceneRequestsChangeTheStoredSceneWithoutAnUndoStep) {
    ASSERT_EQ(active_scene(*state_), 0u);  // Verse
    // The live value is kept to show that a request for another scene isn't heard at once.
    const float live_dly = plain("dly");
    const std::string reply = ask("more echo on the hook");
    EXPECT_NE(reply.find("on the Hook scene (you're on Verse: click Hook to hear it)."), std::string::npos)
        << reply;
    EXPECT_EQ(plain("dly"), live_dly);
    EXPECT_TRUE(state_->history.steps.empty());
    const SceneSet scenes = *instance_fields(*state_).scenes.read();
    ASSERT_GE(scenes.size(), 4u);
    // Only the Hook, at index 1, gets stored values; the other three stay empty.
    EXPECT_FALSE(scenes[0] || scenes[2] || scenes[3]);
    ASSERT_TRUE(scenes[1]);
    const ParamSnapshot live = collect_scene_values(*state_);
    std::size_t differ = 0;
    for (const ParamValue& v : *scenes[1]) {
        // Values are matched by id, so the two snapshots needn't list them in the same order.
        const auto same = std::ranges::find(live, v.id, &ParamValue::id);
        if (same != live.end() && same->value != v.value) ++differ;
    }
    EXPECT_GT(differ, 0u);
    EXPECT_LT(differ, 6u);  // seeded from the live values, only the echo moved

    // With Hook now the active scene, the same request changes the live parameters. It therefore
    // becomes an undo step, and the reply drops the note about being on another scene.
    set_plain("scene", 1);  // Hook
    const std::string live_reply = ask("more echo on the hook");
    EXPECT_EQ(live_reply.find("scene (you're on"), std::string::npos) << live_reply;
    EXPECT_EQ(state_->history.steps.size(), 1u);
}

TEST_F(AssistRequest, AFirstClauseNamingOnlyASceneSendsTheRestThere) {
    // The pair tells whether the clause names a scene and nothing else, and which one. "please"
    // doesn't count against it, but "more echo on the hook" carries a request of its own and gives
    // false.
    EXPECT_EQ(scene_only_clause("on the hook"), std::make_pair(true, std::uint8_t{1}));
    EXPECT_EQ(scene_only_clause("for the bridge please"), std::make_pair(true, std::uint8_t{2}));
    EXPECT_FALSE(scene_only_clause("more echo on the hook").first);
    EXPECT_FALSE(scene_only_clause("darker").first);
    const float rev = plain("rev");
    // The colon ends the first clause, which only names the scene; "more reverb" then goes to the
    // stored Bridge and the live reverb stays where it was.
    const std::string reply = ask("for the bridge: more reverb");
    EXPECT_NE(reply.find("on the Bridge scene"), std::string::npos) << reply;
    EXPECT_EQ(plain("rev"), rev);
}

TEST_F(AssistRequest, SwitchesStepsAndClausesAsOneUndoStep) {
    // One request switches both parameters of the restore group, on here and off again below.
    ask("turn restore on");
    EXPECT_EQ(plain("rnoise"), 1.0f);
    EXPECT_EQ(plain("rroom"), 1.0f);
    ask("turn restore off");
    EXPECT_EQ(plain("rnoise"), 0.0f);
    EXPECT_EQ(plain("rroom"), 0.0f);

    // Finds the on/off switch of the section a parameter belongs to, so rsize leads to rev_on. An
    // id without one, the empty id included, gives no value.
    EXPECT_EQ(section_switch_name("rsize"), "rev_on");
    EXPECT_EQ(section_switch_name("sm_amt"), "sm_on");
    EXPECT_FALSE(section_switch_name("hpf2").has_value());
    EXPECT_FALSE(section_switch_name("").has_value());
    // A span of 100 means that a step of twelve percent moves the reverb by 12.
    EXPECT_FLOAT_EQ(param_plain_span(*param("rev").param), 100.0f);

    // The requests above have already added steps, so the count is taken afresh. Two clauses may
    // add only one.
    const std::size_t steps = state_->history.steps.size();
    ask("darker, then wider");
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
}

TEST_F(AssistRequest, AStepMovesTwelvePercentOfTheRangeAndTwoClausesAreOneStep) {
    set_plain("rev", 30);
    ask("turn up the reverb");
    EXPECT_NEAR(plain("rev"), 42.0f, 0.01f);
    const std::size_t steps = state_->history.steps.size();
    // The delay is switched off first so that the second clause has something to change.
    set_plain("dly_on", 0);
    ask("turn up the reverb, turn on the delay");
    EXPECT_EQ(state_->history.steps.size(), steps + 1);
    // The shared step is named after the second clause here, though the reverb moved as well: 42
    // plus another 12 gives 54.
    EXPECT_EQ(state_->history.names.back(), "Keld Assist: switched " + param("dly_on").param->name() + " on");
    EXPECT_NEAR(plain("rev"), 54.0f, 0.01f);
}

// Ordinary requests move the way they ask and name no key.
TEST_F(AssistRequest, RequestsDoWhatTheySay) {
    struct Case {
        std::string_view request, id;
        int direction;  // +1 up, -1 down
    };
    for (const Case& c : std::vector<Case>{{"no delay", "dly", -1},
                                           {"turn the reverb down", "rev", -1},
                                           {"more bass", "low", +1},
                                           {"too bright", "air", -1},
                                           {"de-ess it", "deess", +1}}) {
        // The values are set again before each request, as the earlier ones have moved them, and
        // lie where the expected move has room.
        set_plain("dly", 30);
        set_plain("rev", 30);
        set_plain("low", 0);
        set_plain("air", 0);
        set_plain("deess", 20);
        // The key is watched because a request may hold letters that are also note names; none of
        // these may change it.
        const float key = plain("key"), before = plain(c.id);
        const std::string reply = ask(c.request);
        EXPECT_EQ(plain("key"), key) << c.request;
        // Turns the move into +1, -1 or 0, so a request that changes nothing fails as well as one
        // that goes the wrong way.
        EXPECT_EQ(plain(c.id) > before   ? 1
                  : plain(c.id) < before ? -1
                                         : 0,
                  c.direction)
            << c.request << ": " << reply;
    }
    const float key = plain("key");
    // The lone "a" here is also the name of a note, but the key must stay as it is and the
    // sentence must still be understood.
    const std::string room = ask("i am recording in a small room");
    EXPECT_EQ(plain("key"), key);
    EXPECT_EQ(room.find("I didn't catch that"), std::string::npos);
}

TEST_F(AssistRequest, ValuesAlreadyThereLeaveChangesAndTheNameAlone) {
    *instance_fields(*state_).preset_name.write() = "Airy Pop";
    // Switched off first, so the request makes a real change and marks the name with a star.
    set_plain("rev_on", 0);
    ask("turn on the reverb");
    EXPECT_EQ(preset_name(*state_), "Airy Pop*");
    const auto changes = state_->last_changes;
    ask("more reverb");
    EXPECT_EQ(preset_name(*state_), "Airy Pop*");  // exactly one mark
    const auto after = state_->last_changes;
    EXPECT_NE(after, changes);
    // The reverb is on by now. The reply says so, and the list from "more reverb" stays instead of
    // being replaced by an empty one.
    EXPECT_TRUE(ask("turn on the reverb").ends_with(" (it was already set that way)."));
    EXPECT_EQ(state_->last_changes, after);
}

TEST_F(AssistRequest, TheLogKeeps120LinesAndAChainBuildLeaves30) {
    // 61 requests add 122 lines, two more than the limit, so the oldest must have been dropped.
    for (int i = 0; i < 61; ++i) ask("what did you change?");
    EXPECT_EQ(state_->assist_log.size(), CHAT_LOG_LIMIT);
    int applied = 0;
    // Accepts only requests that begin with "build" and returns no value for others. The lambda it
    // hands back counts its runs in applied, which it holds by reference, so applied has to
    // outlive the calls.
    const ChainFinder chains = [&](const EditorState&,
                                   std::string_view request) -> std::optional<ChainBuild> {
        if (!request.starts_with("build")) return std::nullopt;
        return ChainBuild{{"EQ", "Comp"}, request.ends_with("two") ? 2u : 1u, [&](EditorState&, HostSetter&) {
                              ++applied;
                          }};
    };
    const std::string one = ask("build it", chains);
    EXPECT_EQ(one,
              "Built your chain: EQ \u00B7 Comp. 1 section copy added. Every copy is its own tab, so tweak "
              "anything. Say \"undo\" to go back, or save it in CHAIN PRESETS (the three-line button by the "
              "tabs).");
    EXPECT_EQ(state_->assist_log.size(), CHAT_LOG_LIMIT_AFTER_CHAIN);
    // One copy was worded "section copy"; two take the plural.
    EXPECT_NE(ask("build two", chains).find(" 2 section copies added."), std::string::npos);
    // Each request runs the chain's function exactly once, so two requests make two.
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(state_->last_changes, (std::vector<std::string>{"chain: EQ", "chain: Comp"}));
}

TEST_F(AssistRequest, AChainRequestLoadsTheAssistChainAsOneStep) {
    const std::string reply = ask("build me a radio chain", find_assist_chain);
    EXPECT_EQ(
        reply,
        "Built your chain: Serial Compression \u00B7 De-Harsh When Belting \u00B7 Parallel Saturation. 3 "
        "section copies added. Every copy is its own tab, so tweak anything. Say \"undo\" to go back, or "
        "save it in CHAIN PRESETS (the three-line button by the tabs).");
    // The whole list is compared in order, so the copies must come as the chain names them and not
    // just add up to three.
    EXPECT_EQ(*instance_fields(*state_).section_copies.read(),
              (std::vector<SectionCopy>{{1, 0}, {0, 0}, {2, 0}}));
    EXPECT_EQ(plain("x2_ratio"), 2.0f);
    EXPECT_EQ(state_->history.names.back(), "ASSIST built a chain");
    // The reply must be the only message about the chain: no line in the log may contain
    // "loaded.".
    EXPECT_EQ(std::ranges::count_if(
                  state_->assist_log,
                  [](const AssistLine& l) { return l.text.find("loaded.") != std::string::npos; }),
              0);
    // The same finder is passed, but this request isn't for a chain and is answered in the
    // ordinary way.
    EXPECT_EQ(ask("make it louder", find_assist_chain).find("Built your chain"), std::string::npos);
}

TEST_F(AssistRequest, ALongRequestKeepsItsShortReply) {
    // The text is one letter repeated, so the reply can only come from its length of 2049.
    EXPECT_EQ(ask(std::string(2049, 'x')), TOO_LONG_REPLY);
}

// Every example the editor's own texts give gets its own answer.
TEST_F(AssistRequest, TheProductsOwnExamplesAreUnderstood) {
    // The requests run one after another on the same state, so each is answered with whatever the
    // earlier ones left, scenes and changes included.
    for (std::string_view request : {"darker",
                                     "more air and less reverb",
                                     "punchier, then wider",
                                     "pro compression",
                                     "glue it",
                                     "LA-2A",
                                     "1176",
                                     "tame the low mids",
                                     "slapback",
                                     "tape saturation",
                                     "pre-delay",
                                     "radio ready vocal",
                                     "reverb to 25%",
                                     "threshold -22",
                                     "delay 1/8 dotted",
                                     "raise the air by 2",
                                     "turn off the delay",
                                     "harmony on",
                                     "bypass the doubler",
                                     "more echo on the hook",
                                     "less reverb for the verse",
                                     "what does upward do?",
                                     "explain the de-esser",
                                     "explain this preset",
                                     "why is it muddy?",
                                     "my vocal sounds thin",
                                     "why is it noisy",
                                     "what did you change?",
                                     "sound like Atlanta trap",
                                     "thrash metal vibe",
                                     "more autotune",
                                     "airy",
                                     "wider",
                                     "key of F# minor",
                                     "listen",
                                     "coach me"}) {
        const std::string reply = ask(request);
        // Only the two replies for a request that wasn't understood are ruled out here. Whether a
        // value moved the right way is checked in other tests.
        EXPECT_EQ(reply.find("I didn't catch that"), std::string::npos) << request;
        EXPECT_EQ(reply.find("I couldn't find a control"), std::string::npos) << request;
    }
}

TEST_F(AssistRequest, ControlSearchFindsTheBestNamedControl) {
    const std::string reply = ask("what does the de-esser do");
    EXPECT_NE(reply.find(": "), std::string::npos);
    // A name that matches no control gets a plain refusal and not the nearest guess.
    EXPECT_TRUE(ask("what does the flux capacitor do").starts_with("I couldn't find a control called"));
}

// A change to an id the parameter set lacks would be skipped without a word.
TEST_F(AssistRequest, EveryCoachingStepAndProblemFixNamesAParameter) {
    // Looks the id up in the editor's real parameter list, so renaming a parameter there fails
    // here for each step or fix that still uses the old id.
    auto known = [&](std::string_view id) { return state_->param_list.find(id).has_value(); };
    for (const CoachStep& step : coach_steps)
        for (const ParamChange& c : step.changes) EXPECT_TRUE(known(c.id)) << step.title << " " << c.id;
    for (const ProblemFix& problem : problem_fixes)
        for (const ParamChange& c : problem.fix)
            EXPECT_TRUE(known(c.id)) << problem.short_name << " " << c.id;
    EXPECT_EQ(problem_fixes[0].fix.size(), 7u);
}

TEST_F(AssistRequest, CapitalizeFirstUsesTheFullUpperCase) {
    EXPECT_EQ(capitalize_first(""), "");
    EXPECT_EQ(capitalize_first("set reverb"), "Set reverb");
    // The sharp s has the two-letter upper case "SS", so the text can gain a letter and can't be
    // changed in place one character at a time.
    EXPECT_EQ(capitalize_first("\u00DFig"), "SSig");
    // Only the first letter is raised; the same letter at the end stays small. Both take two bytes
    // in UTF-8, so working byte by byte would not do.
    EXPECT_EQ(capitalize_first("\u00E9t\u00E9"), "\u00C9t\u00E9");
    EXPECT_EQ(chain_change_lines({"a", "b"}), (std::vector<std::string>{"chain: a", "chain: b"}));
}

}  // namespace
}  // namespace keld::test_editor
