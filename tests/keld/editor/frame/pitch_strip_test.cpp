#include "keld/editor/frame/pitch_strip.h"

#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.h"
#include "keld/editor/core/pitch_strip_model.h"
#include "keld/editor/core/text_wrap.h"
#include "keld/plugin/link_registry.h"

namespace keld::test_editor {
namespace {

// The strip across the fixture's window; the assistant's parts follow from its corners.
constexpr ControlRect STRIP{0, 0, 1240, 156};
constexpr float P_X = 24, P_Y = 20;
constexpr Input OPEN_BUTTON{P_X + 380, P_Y + 5};
constexpr Input FIELD{P_X + 400, 156 - 61};
constexpr Input SEND{1240 - 56, 156 - 61};
constexpr Input LOG{P_X + 500, P_Y + 30};

class PitchStrip : public ControlsFixture, public ::testing::Test {
  protected:
    void draw() { pitch_view(ui_, *setter_, *state_, STRIP); }
    void idle(const Input& at, int frames = 1) {
        for (int i = 0; i < frames; ++i) frame(at, [&] { draw(); });
    }
    void click(Input at) {
        idle(at, 2);  // the first frame makes the window the pointer is over
        at.down = true;
        idle(at);
        at.down = false;
        idle(at);
    }
    void post(bool from_user, std::string text) {
        state_->assist_log.push_back({from_user, std::move(text)});
    }
};

TEST_F(PitchStrip, EveryFrameAddsOneTunerReading) {
    state_->shared->status_flags[1].store(1);
    state_->shared->tuner_pitch.store(60.2f);
    state_->shared->tuner_second.store(60.0f);
    idle({}, 3);
    ASSERT_EQ(state_->pitch_history.size(), 3u);
    EXPECT_EQ(state_->pitch_history.back(), (PitchSample{60.2f, 60.0f, true}));
    EXPECT_GT(state_->pitch_range.half, 0.0f);  // the graph found a window once something was sung
}

TEST_F(PitchStrip, LogFollowsTheNewestRequestUntilTheWheelTakesOver) {
    for (int i = 0; i < 30; ++i) post(false, "reply " + std::to_string(i));
    idle(LOG);
    const float bottom = state_->assist_log_scroll;  // replies only: the newest line, held to the end
    EXPECT_GT(bottom, 0.0f);

    post(true, "darker");
    for (int i = 0; i < 10; ++i) post(false, "Made it darker, step " + std::to_string(i));
    idle(LOG);
    const float request = state_->assist_log_scroll;  // the request at the top, its replies below
    EXPECT_GT(request, bottom);

    idle({.x = LOG.x, .y = LOG.y, .wheel_notches = 1.0f});
    EXPECT_LT(state_->assist_log_scroll, request);
    const float scrolled = state_->assist_log_scroll;
    idle(LOG, 2);
    EXPECT_EQ(state_->assist_log_scroll, scrolled);  // the log did not grow: the wheel's place stays
    post(false, "Anything else?");
    idle(LOG);
    EXPECT_EQ(state_->assist_log_scroll, request);  // a new line: back to the newest request
}

TEST_F(PitchStrip, TextWrapsOnlyAtSpaces) {
    idle(LOG);
    const ImFont& font = *ImGui::GetFont();
    const std::string_view text = ASSIST_WELCOME;
    const auto width = [&](std::string_view t) {
        return font.CalcTextSizeA(13.0f, 1e9f, 0.0f, t.data(), t.data() + t.size()).x;
    };
    // Every width from the widest word's up: no line starts with a space or a comma, none is
    // wider than the width, and the words come back in order.
    float widest = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        widest = std::max(widest, width(text.substr(at, end - at)));
        at = end + 1;
    }
    for (float w = widest; w <= 700; w += 0.5f) {
        SCOPED_TRACE(w);
        const std::vector<std::string_view> lines = wrap_at_spaces(font, 13.0f, text, w);
        std::string joined;
        for (const std::string_view line : lines) {
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.front(), ',');
            EXPECT_LE(width(line), w);
            joined += joined.empty() ? "" : " ";
            joined += line;
        }
        EXPECT_EQ(joined, text);
    }
    // Line breaks stay; a word wider than the width is cut after the last letter that fits.
    EXPECT_EQ(wrap_at_spaces(font, 13.0f, "ab\n\ncd", 500), (std::vector<std::string_view>{"ab", "", "cd"}));
    EXPECT_EQ(wrap_at_spaces(font, 13.0f, "abcdef gh", width("abc") + 0.1f),
              (std::vector<std::string_view>{"abc", "def", "gh"}));
}

TEST_F(PitchStrip, SendAndEnterEmptyTheFieldAndBlankAddsNothing) {
    const std::size_t lines = state_->assist_log.size();
    state_->assist_input = "   ";
    click(SEND);
    EXPECT_TRUE(state_->assist_input.empty());
    EXPECT_EQ(state_->assist_log.size(), lines);

    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = 13;
    click(FIELD);
    io.AddInputCharactersUTF8("wider");
    idle(FIELD);
    EXPECT_EQ(state_->assist_input, "wider");
    io.KeysDown[13] = true;
    idle(FIELD);
    io.KeysDown[13] = false;
    idle(FIELD, 3);
    EXPECT_TRUE(state_->assist_input.empty());
    EXPECT_TRUE(io.WantTextInput);  // the field took the focus back for the next request
}

TEST_F(PitchStrip, HoverCardCoversTheLogWhileTheRequestRowStillWorks) {
    idle(LOG);
    const std::size_t seen = state_->assist_log_seen;
    state_->hover_help_prev = HoverHelp{"Gain", "+3.0 dB", "How loud the voice goes in.", "drag to change"};
    post(false, "a reply under the card");
    state_->assist_input = "airy";
    click(SEND);
    EXPECT_TRUE(state_->assist_input.empty());
    EXPECT_EQ(state_->assist_log_seen, seen);  // the log is not laid out under the card
    state_->hover_help_prev.reset();
    idle(LOG);
    EXPECT_EQ(state_->assist_log_seen, state_->assist_log.size());
    // A control without a help text or a gestures line still gets its card.
    state_->hover_help_prev = HoverHelp{"Gain", "+3.0 dB", {}, {}};
    idle(LOG);
}

TEST_F(PitchStrip, KeyShowsTheLeadsOnlyWhileABackingMemberFollowsALiveLead) {
    const std::string own = strip_key_text(*state_, true);
    EXPECT_EQ(own, "C Minor");
    LinkSlots& slots = link_registry_slots();
    const auto slot = link_registry_claim(slots);
    ASSERT_TRUE(slot.has_value());
    link_registry_publish(slots, *slot, {.role = 1, .key = 14, .scale = 0}, link_registry_now());
    set("busrole", static_cast<float>(param("busrole").param->plain_to_normalized(2.0f)));

    struct Case {
        bool follow_key, following;
        bool lead;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.follow_key << c.following);
        set("buskey", c.follow_key ? 1.0f : 0.0f);
        const std::string text = strip_key_text(*state_, c.following);
        if (c.lead)
            EXPECT_EQ(text, "D Chromatic \u00B7 LEAD");  // key 14 is D
        else
            EXPECT_EQ(text, own);
    }
    link_registry_release(*slot);
    EXPECT_EQ(strip_key_text(*state_, true), own);  // no live lead
}

TEST_F(PitchStrip, OpenButtonOpensKeldAssistAloneAndClosesIt) {
    state_->settings_open = state_->history_open = true;
    click(OPEN_BUTTON);
    EXPECT_TRUE(state_->assist_open);
    EXPECT_FALSE(state_->settings_open || state_->history_open);
    click(OPEN_BUTTON);
    EXPECT_FALSE(state_->assist_open);
}

}  // namespace
}  // namespace keld::test_editor
