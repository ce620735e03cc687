/*
 * Compares the plain-language description of the current sound with exact sentences or parts of
 * them. Each test first switches everything off through all_off, then turns on only the parameters
 * it needs, because a section left on would add a sentence of its own. The preset name is set
 * separately, as it shapes only the header in front of the section sentences.
 */
#include "keld/editor/assistant/explain_chain.h"

#include <gtest/gtest.h>

#include <string>

#include "assist_fixture.h"
#include "keld/presets/factory_preset.h"

namespace keld::test_editor {
namespace {

class ExplainChain : public AssistFixture {
  protected:
    // Every section switch and rack slot off: the clean start.
    void all_off() {
        for (std::string_view id :
             {"c_on", "d_on", "t_on", "h_on", "ds_on", "e_on", "dbl_on", "dly_on", "rev_on"})
            set_plain(id, 0);
        // Rack slots are numbered from 1 in their parameter ids, unlike the zero-based scene and
        // chip indexes.
        for (int n = 1; n <= 6; ++n) set_plain("rko_" + std::to_string(n), 0);
        name("");
    }
    void name(std::string text) { *instance_fields(*state_).preset_name.write() = std::move(text); }
};

TEST_F(ExplainChain, EverythingOffIsTheCleanStartWhateverTheName) {
    all_off();
    // With nothing switched on the name is ignored, even one that would otherwise appear in the
    // header.
    for (std::string text : {"", "Init", "Foo*"}) {
        name(text);
        EXPECT_EQ(explain_chain_text(*state_),
                  "This is a clean starting point: nothing major is processing yet.");
    }
}

TEST_F(ExplainChain, TuningStylesPitchAndTheHeader) {
    all_off();
    set_plain("t_on", 1);
    // A shift of -0.4 semitones is too small to mention, which the search for "pitched" in the
    // loop confirms; -2 further down is reported.
    set_plain("shift", -0.4f);
    struct Case {
        float speed;
        std::string_view style;
    };
    // The cases sit on the limits: 95 is still tight, 95.5 is already robotic and is printed
    // rounded as 96, and 50 itself still belongs to the subtle style.
    for (const Case& c : {Case{95.0f, "Tuning is tight, modern (speed 95)"},
                          Case{95.5f, "Tuning is hard, robotic (speed 96)"},
                          Case{50.0f, "Tuning is subtle, natural (speed 50)"}}) {
        set_plain("speed", c.speed);
        const std::string text = explain_chain_text(*state_);
        EXPECT_NE(text.find(c.style), std::string::npos) << text;
        EXPECT_EQ(text.find("pitched"), std::string::npos) << text;
    }
    set_plain("shift", -2.0f);
    EXPECT_NE(explain_chain_text(*state_).find("The voice is pitched down 2 semitones."), std::string::npos);

    // "Init" and an empty name both leave the header without a name.
    name("Init");
    EXPECT_TRUE(explain_chain_text(*state_).starts_with("Here's what this sound does: Tuning is"));
    name("");
    EXPECT_TRUE(explain_chain_text(*state_).starts_with("Here's what this sound does: "));
    name("Foo*");
    EXPECT_TRUE(explain_chain_text(*state_).starts_with("Foo*. Here's what this sound does: "));
    // A factory preset's name brings in its description after a colon, where another name gets
    // just a full stop.
    const FactoryPreset& factory = FACTORY_PRESETS[1];
    name(std::string(factory.name));
    // The expected text adds its own full stop after the description, so those already there are
    // removed to avoid two in a row.
    std::string_view description = factory.description;
    while (description.ends_with('.')) description.remove_suffix(1);
    EXPECT_TRUE(explain_chain_text(*state_).starts_with(
        std::string(factory.name) + ": " + std::string(description) + ". Here's what this sound does: "));
}

TEST_F(ExplainChain, SectionSentencesInTheirOrder) {
    all_off();
    set_plain("c_on", 1);
    set_plain("hpf", 90);
    // A gate at -79 is left out of the text, while -50 further down is described.
    set_plain("gate", -79);
    set_plain("breath", 0);
    set_plain("e_on", 1);
    set_plain("drive", 20);
    // Both saturation choices are 1 here, so a satbl of 50 between them still yields one name,
    // tape.
    set_plain("satk", 1);
    set_plain("satk2", 1);
    set_plain("satbl", 50);
    set_plain("air", 0);
    set_plain("tilt", 0);
    set_plain("exc", 0);
    // Slot 2 is on but its rkk_2 is 0, so no rack sentence may appear: a slot needs both a choice
    // and its switch. Slot 3 below tests the opposite half.
    set_plain("rko_2", 1);
    set_plain("rkk_2", 0);
    EXPECT_EQ(explain_chain_text(*state_),
              "Here's what this sound does: Cleanup cuts rumble below 90 Hz. Tone adds tape saturation.");
    // At 100 the name follows satk2 alone: satk is still 1, yet the text says tube.
    set_plain("satbl", 100);
    set_plain("satk2", 2);
    set_plain("gate", -50);
    EXPECT_EQ(explain_chain_text(*state_),
              "Here's what this sound does: Cleanup cuts rumble below 90 Hz, gates "
              "noise under -50 dB. Tone adds tube saturation.");
    set_plain("rkk_3", 4);
    set_plain("rko_3", 0);  // chosen but switched off: not listed
    EXPECT_EQ(explain_chain_text(*state_).find("Rack:"), std::string::npos);
}

}  // namespace
}  // namespace keld::test_editor
