// Incoming MIDI: learn, actions, the map's controller and note bindings, the instant controller
// layout, held and latched notes, the modulation inputs, and no allocation on the way.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "keld/plugin/midi_input.h"
#include "midi_fixture.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

using test_midi::cc;
using test_midi::midi_bytes;
using test_midi::MidiFixture;
using test_midi::note_off;
using test_midi::note_on;

constexpr std::size_t NOTE_SLOT = 128;  // slot of note k: 128 + k

void run(MidiFixture& f, std::initializer_list<fw::Event> events) {
    const std::vector<fw::Event> list(events);
    handle_midi_events(list, f.list, f.params, *f.shared, f.mod, f.state, f.out);
}

NoteSet notes(std::initializer_list<int> keys) {
    NoteSet s = 0;
    for (int k : keys) s |= NoteSet{1} << k;
    return s;
}

std::size_t slots_bound_to(const SharedState& shared, std::int32_t target) {
    std::size_t n = 0;
    for (const auto& t : shared.midi_links.target) n += t.load() == target ? 1 : 0;
    return n;
}

TEST(MidiLearn, ControllerBindsRemovesDuplicatesAndActsAtOnce) {
    MidiFixture f;
    const std::int32_t gain = f.index("gain");
    f.bind(21, gain, 0.3f, 0.4f, ENCODER_REL_2C);
    f.bind(NOTE_SLOT + 60, gain);
    f.shared->midi_takeover = TAKEOVER_PICK_UP;  // a learned knob is engaged: it moves the value at once
    f.shared->midi_links.learn_target = gain;

    run(f, {cc(22, 127)});
    EXPECT_EQ(f.shared->midi_links.target[22], gain);
    EXPECT_EQ(f.shared->midi_links.min[22], 0.0f);
    EXPECT_EQ(f.shared->midi_links.max[22], 1.0f);
    EXPECT_EQ(f.shared->midi_links.mode[22], ENCODER_ABS);
    EXPECT_EQ(f.shared->midi_links.target[21], NO_TARGET);
    EXPECT_EQ(f.shared->midi_links.target[NOTE_SLOT + 60], NO_TARGET);
    EXPECT_EQ(f.shared->midi_links.learn_target, NO_TARGET);
    EXPECT_EQ(f.shared->midi_links.learn_count, 1u);
    EXPECT_FLOAT_EQ(f.param("gain").unmodulated_normalized(), 1.0f);

    // A second learn of the same parameter leaves exactly one slot bound to it.
    f.shared->midi_links.learn_target = gain;
    run(f, {cc(23, 0)});
    EXPECT_EQ(slots_bound_to(*f.shared, gain), 1u);
    EXPECT_EQ(f.shared->midi_links.target[23], gain);
    EXPECT_EQ(f.shared->midi_links.learn_count, 2u);

    // No learn pending: a controller leaves the map alone.
    run(f, {cc(24, 64)});
    EXPECT_EQ(f.shared->midi_links.target[24], NO_TARGET);
    EXPECT_EQ(f.shared->midi_links.learn_count, 2u);
}

TEST(MidiLearn, NoteBindsItsSlotAndIsTakenFromTheHeldNotes) {
    MidiFixture f;
    const std::int32_t sw = f.index("sw");
    f.bind(7, sw);
    f.shared->midi_links.learn_target = sw;
    run(f, {note_on(64)});
    EXPECT_EQ(f.shared->midi_links.target[NOTE_SLOT + 64], sw);
    EXPECT_EQ(f.shared->midi_links.target[7], NO_TARGET);
    EXPECT_EQ(f.shared->midi_links.learn_count, 1u);
    EXPECT_EQ(f.state.held_notes, NoteSet{0});
    EXPECT_FLOAT_EQ(f.param("sw").unmodulated_normalized(), 1.0f);  // the same press toggles it

    // An action learned on a note fires on that very press.
    const std::int32_t action = MIDI_ACTION_BASE + 77;
    f.shared->midi_links.learn_target = action;
    run(f, {note_on(65)});
    EXPECT_EQ(f.shared->midi_links.target[NOTE_SLOT + 65], action);
    EXPECT_EQ(f.shared->midi_links.fired[NOTE_SLOT + 65], 1u);
}

TEST(MidiActions, ControllerFiresOncePerRiseThroughTheMiddle) {
    MidiFixture f;
    f.bind(30, MIDI_ACTION_BASE + 5);
    struct Step {
        std::uint8_t value;
        std::uint32_t fired;
    };
    // 64 / 127 is just above the middle, 63 / 127 just below.
    constexpr std::array steps{Step{0, 0},  Step{40, 0}, Step{64, 1}, Step{100, 1}, Step{127, 1},
                               Step{70, 1}, Step{63, 1}, Step{64, 2}, Step{0, 2},   Step{127, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(fmt::format("value {}", s.value));
        run(f, {cc(30, s.value)});
        EXPECT_EQ(f.shared->midi_links.fired[30], s.fired);
    }
    // Notes bound to an action fire on every press and are not held.
    f.bind(NOTE_SLOT + 40, MIDI_ACTION_BASE + 6);
    run(f, {note_on(40), note_off(40), note_on(40)});
    EXPECT_EQ(f.shared->midi_links.fired[NOTE_SLOT + 40], 2u);
    EXPECT_EQ(f.state.held_notes, NoteSet{0});
}

TEST(MidiMap, ControllersMoveParametersThroughTheirSlot) {
    MidiFixture f;
    f.bind(7, f.index("gain"), 0.2f, 0.6f);
    run(f, {cc(7, 127)});
    EXPECT_FLOAT_EQ(f.param("gain").unmodulated_normalized(), 0.6f);
    run(f, {cc(7, 0)});
    EXPECT_FLOAT_EQ(f.param("gain").unmodulated_normalized(), 0.2f);

    // A relative encoder steps from the value now: 1 = one step of (MAX - MIN) / 127 up.
    f.bind(8, f.index("p0"), 0.0f, 1.0f, ENCODER_REL_2C);
    f.set("p0", 0.5f);
    run(f, {cc(8, 1), cc(8, 1)});
    EXPECT_NEAR(f.param("p0").unmodulated_normalized(), 0.5f + 2.0f / 127.0f, 1e-6f);

    // Targets past the list and the instant layout while it is off do nothing.
    f.bind(9, static_cast<std::int32_t>(f.list.size()));
    f.set("qk1", 0.5f);
    run(f, {cc(9, 127), cc(21, 127)});
    EXPECT_FLOAT_EQ(f.param("qk1").unmodulated_normalized(), 0.5f);
}

TEST(MidiMap, InstantLayoutDrivesQuickControlsAndMacros) {
    MidiFixture f;
    f.set("midiinst", 1.0f);
    struct Case {
        std::uint8_t controller;
        const char* id;  // moved to the controller's value; nullptr: nothing moves
    };
    constexpr std::array cases{Case{21, "qk1"}, Case{26, "qk6"},  Case{27, "mac1"},  Case{28, "mac2"},
                               Case{70, "qk1"}, Case{77, "mac2"}, Case{29, nullptr}, Case{69, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("CC {}", c.controller));
        MidiFixture g;
        g.set("midiinst", 1.0f);
        run(g, {cc(c.controller, 127)});
        for (const char* id : {"qk1", "qk6", "mac1", "mac2"}) {
            const float want = (c.id != nullptr && std::string_view(id) == c.id) ? 1.0f : 0.0f;
            EXPECT_FLOAT_EQ(g.param(id).unmodulated_normalized(), want) << id;
        }
    }
    // A bound slot wins over the layout.
    f.bind(21, f.index("gain"));
    run(f, {cc(21, 127)});
    EXPECT_FLOAT_EQ(f.param("gain").unmodulated_normalized(), 1.0f);
    EXPECT_FLOAT_EQ(f.param("qk1").unmodulated_normalized(), 0.0f);
}

TEST(MidiMap, BoundNotesPressTheirParameter) {
    MidiFixture f;
    f.bind(NOTE_SLOT + 50, f.index("throw"));
    f.bind(NOTE_SLOT + 51, f.index("gain"), 0.2f, 0.9f);
    f.bind(NOTE_SLOT + 52, f.index("mode"));  // 0..3: three steps
    f.bind(NOTE_SLOT + 53, f.index("sw"));

    // "throw" is momentary: on while the note is held.
    run(f, {note_on(50)});
    EXPECT_FLOAT_EQ(f.param("throw").unmodulated_normalized(), 1.0f);
    run(f, {note_off(50)});
    EXPECT_FLOAT_EQ(f.param("throw").unmodulated_normalized(), 0.0f);

    // A float jumps to the end of the range farther from where it is.
    f.set("gain", 0.3f);
    run(f, {note_on(51)});
    EXPECT_FLOAT_EQ(f.param("gain").unmodulated_normalized(), 0.9f);
    run(f, {note_off(51), note_on(51)});
    EXPECT_FLOAT_EQ(f.param("gain").unmodulated_normalized(), 0.2f);

    // An integer steps and wraps; a switch toggles; releases leave both.
    constexpr std::array<float, 5> mode_steps{1.0f / 3, 2.0f / 3, 1.0f, 0.0f, 1.0f / 3};
    for (float want : mode_steps) {
        run(f, {note_on(52), note_off(52)});
        EXPECT_NEAR(f.param("mode").unmodulated_normalized(), want, 1e-6f);
    }
    run(f, {note_on(53), note_off(53)});
    EXPECT_FLOAT_EQ(f.param("sw").unmodulated_normalized(), 1.0f);
    run(f, {note_on(53)});
    EXPECT_FLOAT_EQ(f.param("sw").unmodulated_normalized(), 0.0f);

    EXPECT_EQ(f.state.held_notes, NoteSet{0});
    EXPECT_EQ(f.state.note_count, 0u);
}

// One step of a note sequence and the sets it leaves.
struct NoteStep {
    fw::Event event;
    NoteSet held;
    NoteSet latched;
    std::vector<std::uint8_t> stack;
};

void play(MidiFixture& f, const std::vector<NoteStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(fmt::format("step {}", i));
        run(f, {steps[i].event});
        EXPECT_TRUE(f.state.held_notes == steps[i].held);
        EXPECT_TRUE(f.state.latched_notes == steps[i].latched);
        EXPECT_EQ(std::vector<std::uint8_t>(f.state.note_stack.begin(),
                                            f.state.note_stack.begin() + f.state.note_count),
                  steps[i].stack);
    }
}

TEST(MidiNotes, LatchKeepsTheLastChordUntilAFreshPress) {
    MidiFixture f;
    f.set("arplat", 1.0f);
    constexpr std::int16_t C = 60, E = 64, G = 67;
    play(f, {
                {note_on(C), notes({C}), notes({C}), {C}},
                {note_on(E), notes({C, E}), notes({C, E}), {C, E}},
                {note_off(C), notes({E}), notes({C, E}), {C, E}},
                {note_off(E), notes({}), notes({C, E}), {C, E}},
                {note_on(G), notes({G}), notes({G}), {G}},
                {note_on(C), notes({G, C}), notes({G, C}), {G, C}},
            });
}

TEST(MidiNotes, WithoutLatchTheArpPlaysTheHeldNotes) {
    MidiFixture f;
    constexpr std::int16_t C = 60, E = 64, G = 67;
    play(f, {
                {note_on(C), notes({C}), notes({C}), {C}},
                {note_on(E), notes({C, E}), notes({C, E}), {C, E}},
                {note_on(G), notes({C, E, G}), notes({C, E, G}), {C, E, G}},
                {note_off(E), notes({C, G}), notes({C, G}), {C, G}},
                // Velocity 0 releases, in both dialects.
                {note_on(C, 0.0), notes({G}), notes({G}), {G}},
                {midi_bytes(0x90, G, 0), notes({}), notes({}), {}},
                {midi_bytes(0x91, E, 100), notes({E}), notes({E}), {E}},
                {midi_bytes(0x80, E, 0), notes({}), notes({}), {}},
                // Keys above 127 are 127.
                {note_on(300), notes({127}), notes({127}), {127}},
                {note_off(127), notes({}), notes({}), {}},
            });
}

TEST(MidiNotes, StackHoldsSixteenWhileTheMasksTakeEveryNote) {
    MidiFixture f;
    for (std::int16_t k = 40; k < 60; ++k) run(f, {note_on(k)});
    EXPECT_EQ(f.state.note_count, NOTE_STACK_SIZE);
    EXPECT_EQ(f.state.note_stack.back(), 55);
    NoteSet all = 0;
    for (int k = 40; k < 60; ++k) all |= NoteSet{1} << k;
    EXPECT_TRUE(f.state.held_notes == all);
    // Pressing a held note again does not stack it twice.
    run(f, {note_off(41), note_on(40)});
    EXPECT_EQ(f.state.note_count, NOTE_STACK_SIZE - 1);
}

TEST(MidiInputs, ModulationValuesAndActivityWord) {
    MidiFixture f;
    run(f, {cc(1, 127), cc(7, 100), midi_bytes(0xD0, 64, 0), midi_bytes(0xE0, 0, 0x40)});
    EXPECT_FLOAT_EQ(f.mod.cc[1], 1.0f);
    EXPECT_FLOAT_EQ(f.mod.mod_wheel, 1.0f);
    EXPECT_FLOAT_EQ(f.mod.cc[7], 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(f.mod.aftertouch, 64.0f / 127.0f);
    EXPECT_NEAR(f.mod.pitch_bend, 0.5f, 1e-4f);  // 0x2000 is the wheel at rest
    EXPECT_EQ(f.shared->last_midi, 0x10000u + 7 * 256 + 100);
    EXPECT_EQ(f.shared->midi_count, 2u);

    run(f, {note_on(60, 1.0)});
    EXPECT_EQ(f.shared->last_midi, 0x20000u + 60 * 256 + 127);
    EXPECT_FLOAT_EQ(f.mod.velocity, 1.0f);
    EXPECT_EQ(f.shared->midi_count, 3u);

    // A release, by either form, is no activity; other kinds are skipped.
    run(f, {note_on(61, 0.0), note_off(60), midi_bytes(0xA0, 60, 90),
            fw::Event{.kind = fw::EventKind::NoteChoke, .key = 62}});
    EXPECT_EQ(f.shared->last_midi, 0x20000u + 60 * 256 + 127);
    EXPECT_EQ(f.shared->midi_count, 3u);
    EXPECT_EQ(f.state.held_notes, NoteSet{0});
}

TEST(MidiInputs, EventLoopAllocatesNothing) {
    MidiFixture f;
    f.set("midiinst", 1.0f);
    f.bind(7, f.index("gain"));
    f.bind(30, MIDI_ACTION_BASE);
    f.bind(NOTE_SLOT + 50, f.index("mode"));
    f.shared->midi_takeover = TAKEOVER_SCALING;
    const std::vector<fw::Event> events{cc(7, 90),
                                        cc(30, 127),
                                        cc(21, 64),
                                        note_on(60),
                                        note_on(64),
                                        note_on(50),
                                        note_off(60),
                                        midi_bytes(0xE0, 3, 9),
                                        midi_bytes(0xD0, 9, 0),
                                        note_off(64),
                                        cc(1, 20)};
    f.shared->midi_links.learn_target = f.index("p3");
    test::AllocationCounter allocations;
    handle_midi_events(events, f.list, f.params, *f.shared, f.mod, f.state, f.out);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(f.shared->midi_links.target[7], f.index("p3"));  // the learn ran inside the counted call
}

TEST(MidiInput, EveryValueTheMapSetsIsReportedToTheHost) {
    MidiFixture f;
    f.bind(7, f.index("gain"));
    f.bind(NOTE_SLOT + 60, f.index("sw"));
    fw::Event moved = cc(7, 127);
    moved.time = 5;
    fw::Event pressed = note_on(60);
    pressed.time = 9;
    run(f, {cc(8, 64), moved, pressed});  // controller 8 is bound to nothing
    const auto events = f.out.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, fw::EventKind::ParamValue);
    EXPECT_EQ(events[0].param_index, static_cast<std::uint32_t>(f.index("gain")));
    EXPECT_EQ(events[0].time, 5u);
    EXPECT_EQ(events[0].value, f.param("gain").unmodulated_normalized());
    EXPECT_EQ(events[1].param_index, static_cast<std::uint32_t>(f.index("sw")));
    EXPECT_EQ(events[1].time, 9u);
    EXPECT_EQ(events[1].value, 1.0);
}

}  // namespace
}  // namespace keld
