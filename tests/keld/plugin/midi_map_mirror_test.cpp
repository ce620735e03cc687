// MIDI links that last: the table of the shared state reaches "midi-map" and "midi-map-opts"
// before anything refills the table from them and before a state save, and a loaded state's map
// wins over the table.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "keld/plugin/editor_setup.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/midi_map_mirror.h"
#include "keld/presets/params_init.h"
#include "support/no_host.h"
#include "support/null_editor_host.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
// Serves as both the announced maximum block and the length of each processed block, so the two
// always agree.
constexpr std::uint32_t LEARN_BLOCK = 256;
constexpr std::size_t NOTE_60_SLOT = 128 + 60;

// Drives a whole plugin the way a host would, so a learn passes through process() and not straight
// into the table. The order of the members matters: `list` is built from `plugin`, and `right`
// copies `left`.
struct LearningInstance {
    std::unique_ptr<KeldPlugin> plugin = keld_plugin_default();
    fw::LatencyReport latency;
    test::NoHost host;
    fw::Transport transport;
    fw::OutputEvents out;
    std::vector<float> left = std::vector<float>(LEARN_BLOCK, 0.0f), right = left;
    fw::ParamList list = plugin->param_list();

    // Can be called again on a running instance, which is how the tests repeat an activation. A
    // failed assertion here leaves only this function, and the calling test carries on.
    void activate() {
        fw::InitContext init{latency, host};
        ASSERT_TRUE(plugin->initialize(keld_audio_port_configs()[1],
                                       {.sample_rate = RATE, .max_block = LEARN_BLOCK}, init));
        plugin->reset();
    }
    void block(std::span<const fw::Event> events = {}) {
        std::array<float*, 2> channels{left.data(), right.data()};
        fw::ProcessContext context{transport, events, out, latency};
        out.clear();
        (void)plugin->process({channels, LEARN_BLOCK}, {}, context);
    }
    // The id must exist, because the search result is dereferenced without a check.
    std::int32_t index(std::string_view id) const {
        return static_cast<std::int32_t>(*find_param_index(list, id));
    }
    SharedState& shared() const { return *plugin->shared(); }
    // Arms a learn of `id`, then the controller (or note-on) of `slot` arrives.
    void learn(std::string_view id, std::size_t slot) {
        // The target is armed before the block runs, since the event in that block is what
        // completes the learn.
        shared().midi_links.learn_target = index(id);
        // Slot 21 becomes controller 21, while slot 188 becomes a note-on of key 188 - 128 = 60.
        // The velocity must not be 0, as that would count as a release.
        const fw::Event e =
            slot < 128
                ? fw::Event{.kind = fw::EventKind::Midi, .midi = {0xB0, static_cast<std::uint8_t>(slot), 64}}
                : fw::Event{.kind = fw::EventKind::Midi,
                            .midi = {0x90, static_cast<std::uint8_t>(slot - 128), 100}};
        // The temporary array lives until the call returns, so the span over it stays valid for
        // the whole block.
        block(std::array{e});
    }
    std::int32_t target(std::size_t slot) const { return shared().midi_links.target[slot].load(); }
};

TEST(MidiMapMirror, ALinkLearnedWithoutAnEditorSurvivesTheEditorReactivationAndReload) {
    LearningInstance a;
    a.activate();
    a.learn("hpf", 21);
    a.learn("hpf", 22);
    EXPECT_EQ(a.target(21), NO_TARGET) << "a parameter keeps only its newest slot";
    EXPECT_EQ(a.target(22), a.index("hpf"));

    // Up to here the link exists only in the shared table. Opening the editor has to write it to
    // the stored fields before the table is refilled from them, or the link would be lost.
    test::NullEditorHost editor_host;
    (void)a.plugin->create_editor(editor_host);
    EXPECT_EQ(a.target(22), a.index("hpf")) << "opening the window kept the link";
    auto& f = a.plugin->params().fields;
    EXPECT_EQ(*f.midi_map.read(), (std::vector<MidiMapping>{{22, "hpf"}}));
    EXPECT_EQ(*f.midi_map_opts.read(), (std::vector<MidiMappingOpt>{{22, 0.0f, 1.0f, 0}}));

    // This link is newer than the stored map the editor left behind, so the activation that
    // follows must store it before reading the map back.
    a.learn("out", NOTE_60_SLOT);
    a.activate();
    EXPECT_EQ(a.target(NOTE_60_SLOT), a.index("out")) << "re-activation kept the link";
    // No activation or editor follows this learn, so only the save itself can carry the link into
    // the state.
    a.learn("tilt", 30);
    const std::vector<std::uint8_t> saved = a.plugin->save_state();

    // A second instance shares nothing with the first but the saved bytes, so the links found here
    // must have come from the state.
    LearningInstance b;
    ASSERT_TRUE(b.plugin->load_state(saved));
    b.activate();
    EXPECT_EQ(b.target(22), b.index("hpf"));
    EXPECT_EQ(b.target(NOTE_60_SLOT), b.index("out"));
    EXPECT_EQ(b.target(30), b.index("tilt")) << "learned just before the save";
}

TEST(MidiMapMirror, ALoadedStatesMapWinsOverLinksLearnedBefore) {
    std::vector<std::uint8_t> saved;
    {
        LearningInstance source;
        *source.plugin->params().fields.midi_map.write() = {{40, "out"}};
        saved = source.plugin->save_state();
    }
    // Both rounds activate and learn before the load. The flag only decides whether another
    // activation runs afterwards.
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "loaded into an active instance" : "loaded before activation");
        LearningInstance e;
        e.activate();
        e.learn("hpf", 21);  // not mirrored yet
        ASSERT_TRUE(e.plugin->load_state(saved));
        // The table must change during the load itself. A leftover link on slot 21 would otherwise
        // be stored over the loaded map when the editor opens.
        EXPECT_EQ(e.target(21), NO_TARGET) << "the table took the loaded map at once";
        if (active) e.activate();  // the adapter runs activation again after a load into an active instance
        test::NullEditorHost editor_host;
        (void)e.plugin->create_editor(editor_host);
        EXPECT_EQ(e.target(21), NO_TARGET);
        EXPECT_EQ(e.target(40), e.index("out"));
        EXPECT_EQ(*e.plugin->params().fields.midi_map.read(), (std::vector<MidiMapping>{{40, "out"}}));
    }
}

// The stored list from a table: parameter ids, actions named from the editor's names, else the
// old entry's name for the same action, else "Button"; the first new entry is reported.
TEST(StoreMidiMap, NamesActionsAndReportsTheFirstNewEntry) {
    // Each slot from 2 to 6 covers one outcome: a parameter, an action that keeps its old name, an
    // action with no usable name, an action the editor can name, and a target that yields no
    // entry.
    auto params = keld_params_default(true);
    const fw::ParamList list = param_map(*params);
    auto shared = shared_state_new(take_recorder_new(), build_pitch_histories());
    auto& f = params->fields;
    // The stored text carries the full number: with a base of 16777216, these three become
    // 16777221, 16777222 and 16777223.
    const std::int32_t known = MIDI_ACTION_BASE + 5, kept = MIDI_ACTION_BASE + 6,
                       blank = MIDI_ACTION_BASE + 7;
    *f.midi_map.write() = {{3, "act:16777222:Tap (button)"}, {4, "act:99:Other (button)"}};
    shared->midi_links.target[2] = static_cast<std::int32_t>(*find_param_index(list, "hpf"));
    shared->midi_links.target[3] = kept;
    shared->midi_links.target[4] = blank;  // the old entry of slot 4 is another action's
    shared->midi_links.target[5] = known;
    shared->midi_links.target[6] = 1 << 23;  // neither a parameter nor an action: no entry
    // The range is deliberately backwards, to show that min and max are stored as they are and not
    // sorted.
    shared->midi_links.min[2] = 0.75f;
    shared->midi_links.max[2] = 0.25f;
    shared->midi_links.mode[2] = 3;

    const auto first_new = store_midi_map(
        f, *shared,
        [&](std::size_t i) -> std::optional<std::string_view> {
            // Targets that are no position in the list get no id, which is what keeps slot 6 out
            // of the stored map.
            if (i >= list.size()) return std::nullopt;
            return std::string_view(list[i].id);
        },
        [&](std::uint32_t id) -> std::optional<std::string> {
            if (id == static_cast<std::uint32_t>(known)) return "Play (button)";
            return std::nullopt;
        });
    EXPECT_EQ(*f.midi_map.read(), (std::vector<MidiMapping>{{2, "hpf"},
                                                            {3, "act:16777222:Tap (button)"},
                                                            {4, "act:16777223:Button"},
                                                            {5, "act:16777221:Play (button)"}}));
    // Slots 3 and 4 were in the old map, so slot 2 is the lowest one that is new.
    EXPECT_EQ(first_new, (MidiMapping{2, "hpf"}));
    // Copies the list, so the read guard is gone again by the end of this line.
    const auto opts = *f.midi_map_opts.read();
    // Slots 2 to 6 make five: the options include slot 6, although the map has no entry for it.
    ASSERT_EQ(opts.size(), 5u) << "every bound slot";
    EXPECT_EQ(opts[0], (MidiMappingOpt{2, 0.75f, 0.25f, 3}));
}

TEST(StoreMidiMap, ABrokenLockLeavesThatFieldAloneAndAnUnreadableOldMapCountsAsEmpty) {
    auto params = keld_params_default(true);
    auto shared = shared_state_new(take_recorder_new(), build_pitch_histories());
    auto& f = params->fields;
    shared->midi_links.target[1] = MIDI_ACTION_BASE + 1;
    // With neither ids nor names on offer, the action on slot 1 can only be stored as "Button".
    const auto none_id = [](std::size_t) { return std::optional<std::string_view>{}; };
    const auto none_name = [](std::uint32_t) { return std::optional<std::string>{}; };

    // Only the options are blocked here; the map has its own lock and must still be written.
    f.midi_map_opts.lock().mark_broken();
    EXPECT_EQ(store_midi_map(f, *shared, none_id, none_name), (MidiMapping{1, "act:16777217:Button"}));
    EXPECT_EQ(*f.midi_map.read(), (std::vector<MidiMapping>{{1, "act:16777217:Button"}}));

    // The first call has already stored this very entry, so with a readable map it would not count
    // as new. Getting it back again shows that the old map was taken as empty.
    f.midi_map.lock().mark_broken();
    EXPECT_EQ(store_midi_map(f, *shared, none_id, none_name), (MidiMapping{1, "act:16777217:Button"}))
        << "the old map reads as empty: the entry counts as new";
}

}  // namespace
}  // namespace keld
