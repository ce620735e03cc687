// The footer line: which text wins, its colour, the cut to the window's width, and HIDE.
#include "keld/editor/frame/footer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "keld/editor/frame/new_editor_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/params_init.h"
#include "keld/stages/take/take_recorder.h"
#include "platform/atomic_file.h"
#include "ui_fixture.h"
#include "update/update_cache.h"

namespace keld::test_editor {
namespace {

class Footer : public UiFixture, public ::testing::Test {};

TEST_F(Footer, HintThenUpdateThenSoloThenProductLine) {
    struct Case {
        const char* what;
        std::string hint;
        std::optional<update::PendingUpdate> notice;
        std::uint64_t solo = 0;
        std::string want;  // a prefix of the text
        FooterKind kind;
        ThemeSlot color;
    };
    const update::PendingUpdate note{"0.58.0", "Faster tuner"};
    const update::PendingUpdate bare{"0.58.0", ""};
    const std::array cases{
        Case{"hint wins", "Turn the knob", note, 2, "Turn the knob", FooterKind::Hint, TEXT_DIM},
        Case{"a SOLO hint", "SOLO CLEANUP hint", {}, 0, "SOLO CLEANUP hint", FooterKind::Hint, HIGHLIGHT},
        Case{"update", "", note, 0,
             "ZT KELD 0.58.0 is available: Faster tuner  \u00b7  Click here to get it from My purchases.",
             FooterKind::Update, ACCENT_2},
        Case{"update, empty note", "", bare, 0,
             "ZT KELD 0.58.0 is available. Click here to get it from My purchases.", FooterKind::Update,
             ACCENT_2},
        Case{"solo over update", "", note, 1, "SOLO CLEANUP: you hear only the soloed section(s).",
             FooterKind::Solo, HIGHLIGHT},
        Case{"nothing to say",
             "",
             {},
             0,
             "ZT KELD v0.57.0 \u00b7 Quillmoor Keld \u00b7 chain: cleanup > ",
             FooterKind::Product,
             TEXT_DIM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state_->hint = c.hint;
        state_->update_notice = c.notice;
        state_->shared->solo_mask.store(c.solo);
        const FooterLine line = footer_line(*state_);
        EXPECT_TRUE(line.text.starts_with(c.want)) << line.text;
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(footer_color(line.text, line.kind), c.color);
    }
    state_->hint.clear();
    state_->update_notice.reset();
    state_->shared->solo_mask.store(0);
    EXPECT_TRUE(footer_line(*state_).text.ends_with("> limiter"));
}

TEST(FooterCut, KeepsWhatFitsLessTwoCharactersAndAnEllipsis) {
    struct Case {
        const char* text;
        float available, width;
        const char* want;
    };
    constexpr std::array cases{
        Case{"0123456789", 100, 100, "0123456789"},  // exactly as wide: whole
        Case{"0123456789", 55, 100, "012\u2026"},    // floor(5.5) - 2
        Case{"0123456789", 19, 100, "\u2026"},       // floor(1.9) - 2 is below 0
        Case{"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 40, 60, "\u00e9\u00e9\u2026"},  // characters, not bytes
        Case{"SOLO FX: long", 65, 130, "SOLO\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cut_footer_text(c.text, c.available, c.width), c.want);
    }
    // A cut SOLO text too short to begin with "SOLO " loses its highlight.
    EXPECT_EQ(footer_color("SOLO\u2026", FooterKind::Solo), TEXT_DIM);
}

TEST_F(Footer, HideDismissesTheNoticeAndOpensNoLink) {
    state_->update_notice = update::PendingUpdate{"0.58.0", "Faster tuner"};
    const ControlRect window{0, 0, 1240, 954};
    FooterAction action = FooterAction::None;
    const auto footer = [&] {
        const FooterAction a = draw_footer(ui_, *state_, window);
        if (a != FooterAction::None) action = a;
    };
    click(1240 - 37, 954 - 16, footer);  // HIDE
    EXPECT_EQ(action, FooterAction::HideUpdate);
    apply_footer_action(*state_, action);
    EXPECT_FALSE(state_->update_notice);
    EXPECT_TRUE(footer_line(*state_).text.starts_with("ZT KELD v0.57.0"));

    // The rest of the line is the link.
    state_->update_notice = update::PendingUpdate{"0.58.0", ""};
    action = FooterAction::None;
    click(400, 954 - 16, footer);
    EXPECT_EQ(action, FooterAction::OpenUpdateLink);
}

TEST_F(Footer, TheNoticeComesFromTheUpdateCacheAndHideKeepsItHidden) {
    const std::filesystem::path cache = update::cache_path("ztkeld");
    std::filesystem::create_directories(cache.parent_path());
    ASSERT_TRUE(platform::write_file_atomic(
        cache, update::write_update_cache({.checked_at = 1, .latest = "0.58.0", .note = "Faster tuner"})));
    const auto reopened = [] {
        return new_editor_state(keld_params_default(false),
                                shared_state_new(take_recorder_new(), build_pitch_histories()));
    };
    auto state = reopened();
    EXPECT_EQ(state->update_notice, (update::PendingUpdate{"0.58.0", "Faster tuner"}));
    apply_footer_action(*state, FooterAction::HideUpdate);
    EXPECT_FALSE(state->update_notice);
    EXPECT_FALSE(reopened()->update_notice) << "a dismissed version is not offered again";
}

}  // namespace
}  // namespace keld::test_editor
