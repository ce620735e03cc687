// The editor's side of the MIDI map: slot names, the per-frame mirror into "midi-map" and
// "midi-map-opts" with its one toast, and unlinking a parameter.
#include "keld/editor/core/midi_map_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "keld/plugin/shared_state.h"

namespace keld::test_editor {
namespace {

TEST(MidiSlotNames, FullAndCompactForms) {
    struct Case {
        std::size_t slot;
        const char* full;
        const char* tag;
    };
    // Slots 0 to 127 are controllers and 128 to 255 are notes. Slot 188 is note 60, and 60 / 12 -
    // 1 gives octave 4, hence C4; slot 255 is note 127, which is G9.
    for (const Case c : {Case{0, "CC 0", "CC0"}, Case{74, "CC 74", "CC74"}, Case{127, "CC 127", "CC127"},
                         Case{128, "Note C-1", "N C-1"}, Case{188, "Note C4", "N C4"},
                         Case{189, "Note C#4", "N C#4"}, Case{255, "Note G9", "N G9"}}) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(midi_slot_name(c.slot), c.full);
        EXPECT_EQ(slot_tag(c.slot), c.tag);
    }
}

class MidiMapSync : public EditorFixture, public ::testing::Test {
  protected:
    SharedState& shared() { return *state_->shared; }
    PersistedFields& fields() { return state_->params->fields; }
    // Cast to the signed type of the link table, whose targets can also be NO_TARGET.
    std::int32_t index(std::string_view id) { return static_cast<std::int32_t>(param(id).index); }
    // What the audio thread does on a learn: the slot takes the target and the counter moves.
    void learned(std::size_t slot, std::int32_t target) {
        // The target is stored before the counter moves, so a frame that sees the new count also
        // finds the new target.
        shared().midi_links.target[slot] = target;
        shared().midi_links.learn_count.fetch_add(1);
    }
    // Collects the texts added after a remembered log length, so earlier lines do not matter.
    std::vector<std::string> toasts_since(std::size_t before) {
        std::vector<std::string> out;
        for (std::size_t i = before; i < state_->assist_log.size(); ++i)
            out.push_back(state_->assist_log[i].text);
        return out;
    }
};

TEST_F(MidiMapSync, TwoLearnsBeforeAFrameGiveOneToastAndTheFieldsHoldTheTable) {
    const std::size_t before = state_->assist_log.size();
    learned(22, index("hpf"));
    learned(188, index("out"));
    sync_midi_map(*state_);
    // The one toast names slot 22, which is both the lower slot and the first learned.
    EXPECT_EQ(toasts_since(before),
              std::vector<std::string>{"MIDI CC 22 now controls " + param("hpf").param->name() + "."});
    // The table holds parameter indices, but the field stores ids, in slot order.
    EXPECT_EQ(*fields().midi_map.read(), (std::vector<MidiMapping>{{22, "hpf"}, {188, "out"}}));
    EXPECT_EQ(*fields().midi_map_opts.read(),
              (std::vector<MidiMappingOpt>{{22, 0.0f, 1.0f, 0}, {188, 0.0f, 1.0f, 0}}));
    // The mirror remembers the change count it has caught up with; while the two agree, the next
    // call has nothing to do.
    EXPECT_EQ(shared().midi_links.mirrored.load(), midi_map_changes(shared().midi_links));

    sync_midi_map(*state_);
    EXPECT_EQ(toasts_since(before).size(), 1u) << "a still counter mirrors nothing";
}

TEST_F(MidiMapSync, ButtonsAreNamedFromTheActionNamesElseTheirOldEntry) {
    // Button targets start at 0x1000000, which is 16777216, so these two are the 16777293 and
    // 16777294 in the stored text.
    const std::uint32_t tap = 0x1000000 + 77, play = 0x1000000 + 78;
    *fields().midi_map.write() = {{5, "act:16777293:Tap (button)"}};  // restored; not drawn since
    shared().midi_links.target[5] = static_cast<std::int32_t>(tap);
    // The play button gets a name here and the tap button does not, so the name of tap can come
    // only from its old entry in the field.
    state_->learnable_controls[play] = "Play (button)";
    const std::size_t before = state_->assist_log.size();
    // The learn moves the counter, so the whole field is written again, including the row for slot
    // 5 that nobody touched.
    learned(200, static_cast<std::int32_t>(play));
    sync_midi_map(*state_);
    EXPECT_EQ(*fields().midi_map.read(), (std::vector<MidiMapping>{{5, "act:16777293:Tap (button)"},
                                                                   {200, "act:16777294:Play (button)"}}));
    EXPECT_EQ(toasts_since(before), std::vector<std::string>{"MIDI Note C5 now presses Play (button)."});
}

TEST_F(MidiMapSync, UnlinkingAParameterFreesItsSlotAndSaysWhich) {
    shared().midi_links.target[188] = index("out");
    shared().midi_links.min[188] = 0.3f;
    // The link above was put into the table directly, without moving a counter, so this is the
    // baseline for the unlinking.
    const std::uint32_t changes = midi_map_changes(shared().midi_links);
    const std::size_t before = state_->assist_log.size();
    unlink_midi_for_param(*state_, static_cast<std::size_t>(index("hpf")));
    EXPECT_EQ(midi_map_changes(shared().midi_links), changes) << "no slot: nothing happens";
    unlink_midi_for_param(*state_, static_cast<std::size_t>(index("out")));
    EXPECT_EQ(shared().midi_links.target[188].load(), NO_TARGET);
    EXPECT_EQ(shared().midi_links.min[188].load(), 0.3f) << "the range stays";
    // An unlink counts as a change as a learn does; this is what makes the sync below rewrite the
    // field.
    EXPECT_EQ(midi_map_changes(shared().midi_links), changes + 1);
    EXPECT_EQ(toasts_since(before), std::vector<std::string>{"MIDI Note C4 unlinked."});
    sync_midi_map(*state_);
    // A slot without a target produces no row.
    EXPECT_TRUE(fields().midi_map.read()->empty());
}

}  // namespace
}  // namespace keld::test_editor
