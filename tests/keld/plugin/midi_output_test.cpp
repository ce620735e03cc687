// Outgoing MIDI: the nearest allowed note, the sung note with its hysteresis and release, the arp
// voices, and controller feedback with its cap per block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "keld/plugin/midi_output.h"
#include "midi_fixture.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

using test_midi::MidiFixture;

constexpr NoteMap C_MAJOR{0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};

// One message as the host sees it.
struct Sent {
    fw::EventKind kind;
    std::int16_t channel;
    int key;       // note, or controller for a control change
    double value;  // velocity, or the controller byte
    std::uint32_t time;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> sent(const fw::OutputEvents& out) {
    std::vector<Sent> list;
    for (const fw::Event& e : out.events()) {
        if (e.kind == fw::EventKind::Midi)
            list.push_back(
                {e.kind, static_cast<std::int16_t>(e.midi[0] & 0x0F), e.midi[1], double(e.midi[2]), e.time});
        else
            list.push_back({e.kind, e.channel, e.key, e.value, e.time});
    }
    return list;
}

struct Output {
    MidiFixture f;
    std::unique_ptr<fw::OutputEvents> out = std::make_unique<fw::OutputEvents>();
    MidiOutSource src{.sample_rate = 48000.0f, .note_map = C_MAJOR};

    std::vector<Sent> block(std::uint32_t n = 512) {
        out->clear();
        send_midi_out(*out, n, src, f.list, f.params, *f.shared, f.state);
        return sent(*out);
    }
};

Sent on(std::int16_t ch, int key, double velocity, std::uint32_t time) {
    return {fw::EventKind::NoteOn, ch, key, velocity, time};
}
Sent off(std::int16_t ch, int key) {
    return {fw::EventKind::NoteOff, ch, key, 0.0, 0};
}
Sent control(int c, int value) {
    return {fw::EventKind::Midi, 0, c, double(value), 0};
}

TEST(SnapToAllowedNote, NearestAllowedNoteTiesDown) {
    constexpr NoteMap ALL_OFF{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    constexpr NoteMap ONLY_C_AND_D{0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // D passes unprocessed: allowed
    constexpr NoteMap ONLY_F_SHARP{1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
    struct Case {
        float pitch;
        const NoteMap* map;
        float want;
    };
    const std::array cases{
        Case{61.4f, &ALL_OFF, 61.0f},
        Case{61.2f, &C_MAJOR, 62.0f},
        Case{60.6f, &C_MAJOR, 60.0f},
        Case{61.0f, &ONLY_C_AND_D, 60.0f},  // tie: the lower
        Case{61.1f, &ONLY_C_AND_D, 62.0f},
        Case{60.0f, &ONLY_F_SHARP, 54.0f},  // 54 and 66 tie
        Case{-3.2f, &C_MAJOR, -3.0f},
        Case{std::numeric_limits<float>::quiet_NaN(), &C_MAJOR, 0.0f},
        Case{1e30f, &C_MAJOR, float(std::numeric_limits<std::int32_t>::max())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("pitch {}", c.pitch));
        EXPECT_FLOAT_EQ(snap_to_allowed_note(c.pitch, *c.map), c.want);
    }
}

TEST(MidiOut, SungNoteFollowsThePitchWithHysteresisAndRelease) {
    Output o;
    o.f.set("midiout", 1.0f / 3.0f);  // "Voice"
    o.src.voiced = true;
    o.src.pitch = 60.2f;
    EXPECT_EQ(o.block(), (std::vector{on(0, 60, 0.8f, 1)}));
    o.src.pitch = 60.65f;  // wavering within 0.7 semitone
    EXPECT_TRUE(o.block().empty());
    o.src.pitch = 59.35f;
    EXPECT_TRUE(o.block().empty());
    o.src.pitch = 60.8f;  // beyond: off, then the new note one sample later
    EXPECT_EQ(o.block(), (std::vector{off(0, 60), on(0, 61, 0.8f, 1)}));
    o.src.pitch = 200.0f;
    EXPECT_EQ(o.block(1), (std::vector{off(0, 61), on(0, 127, 0.8f, 0)}));  // one-sample block: offset 0

    // Unvoiced: the note ends once 40 ms (1920 samples at 48 kHz) passed without a voice.
    o.src.voiced = false;
    EXPECT_TRUE(o.block(1024).empty());
    EXPECT_EQ(o.block(1024), (std::vector{off(0, 127)}));
    EXPECT_TRUE(o.block(1024).empty());

    // Voice again, then the mode goes off: the note ends at once.
    o.src.voiced = true;
    o.src.pitch = 64.0f;
    EXPECT_EQ(o.block(), (std::vector{on(0, 64, 0.8f, 1)}));
    o.f.set("midiout", 2.0f / 3.0f);  // "Arp"
    EXPECT_EQ(o.block(), (std::vector{off(0, 64)}));
    EXPECT_TRUE(o.block().empty());
}

TEST(MidiOut, SungNoteInKeySnapsToTheNoteMap) {
    Output o;
    o.f.set("midiout", 1.0f);  // "Voice + Arp"
    o.f.set("midikey", 1.0f);
    o.src.voiced = true;
    o.src.pitch = 61.2f;  // C# is not in C major: D is nearer
    EXPECT_EQ(o.block(), (std::vector{on(0, 62, 0.8f, 1)}));
    o.src.pitch = 60.9f;  // snaps to C: more than 0.7 from D
    EXPECT_EQ(o.block(), (std::vector{off(0, 62), on(0, 60, 0.8f, 1)}));
    o.src.pitch = std::numeric_limits<float>::quiet_NaN();  // no pitch: the note sounds on
    EXPECT_TRUE(o.block().empty());
}

TEST(MidiOut, ArpVoicesSoundWhileTheGateIsOpen) {
    Output o;
    o.f.set("midiout", 2.0f / 3.0f);  // "Arp"
    o.src.arp_gate = 0.5f;
    o.src.arp_count = 2;
    o.src.arp_notes = {60.0f, 64.4f, 67.0f, 72.0f};
    EXPECT_EQ(o.block(), (std::vector{on(1, 60, 0.5f, 1), on(1, 64, 0.5f, 1)}));
    EXPECT_TRUE(o.block().empty());

    o.src.arp_count = 3;
    o.src.arp_notes[0] = 62.0f;
    o.src.arp_gate = 0.07f;  // a low gate plays at the softest velocity, 0.1
    EXPECT_EQ(o.block(), (std::vector{off(1, 60), on(1, 62, 0.1f, 1), on(1, 67, 0.1f, 1)}));

    o.src.arp_count = 1;
    EXPECT_EQ(o.block(), (std::vector{off(1, 64), off(1, 67)}));
    o.src.arp_gate = 0.05f;  // closed
    EXPECT_EQ(o.block(), (std::vector{off(1, 62)}));
}

TEST(MidiFeedback, TwentyChangedControllersSendSixteenThenFour) {
    Output o;
    o.f.set("midifb", 1.0f);
    for (int c = 0; c < 20; ++c) {
        o.f.bind(static_cast<std::size_t>(c), o.f.index(fmt::format("p{}", c)));
        o.f.set(fmt::format("p{}", c), static_cast<float>(c + 1) / 20.0f);
    }
    const auto value_of = [](int c) { return static_cast<int>(std::round((c + 1) / 20.0 * 127.0)); };

    std::vector<Sent> want;
    for (int c = 0; c < 16; ++c) want.push_back(control(c, value_of(c)));
    EXPECT_EQ(o.block(), want);
    want.clear();
    for (int c = 16; c < 20; ++c) want.push_back(control(c, value_of(c)));
    EXPECT_EQ(o.block(), want);
    EXPECT_TRUE(o.block().empty());

    // Only a change is sent again; switching the feedback off and on sends everything afresh.
    o.f.set("p5", 0.0f);
    EXPECT_EQ(o.block(), (std::vector{control(5, 0)}));
    o.f.set("midifb", 0.0f);
    EXPECT_TRUE(o.block().empty());
    o.f.set("midifb", 1.0f);
    EXPECT_EQ(o.block().size(), FEEDBACK_PER_BLOCK);
}

TEST(MidiFeedback, WhichSlotsEchoAndHowTheRangeScales) {
    Output o;
    o.f.set("midifb", 1.0f);
    o.f.set("gain", 0.5f);
    o.f.set("qk1", 0.25f);
    o.f.bind(2, o.f.index("gain"), 0.25f, 0.75f);                // the middle of the range: 64
    o.f.bind(3, o.f.index("gain"), 0.75f, 0.25f);                // backwards
    o.f.bind(4, o.f.index("gain"), 0.8f, 1.0f);                  // below the range: 0
    o.f.bind(5, o.f.index("gain"), 0.5f, 0.5f);                  // a flat range: 0
    o.f.bind(6, o.f.index("gain"), 0.0f, 1.0f, ENCODER_REL_BO);  // relative: no position to show
    o.f.bind(7, MIDI_ACTION_BASE);                               // actions have no value
    o.f.bind(8, static_cast<std::int32_t>(o.f.list.size()));     // past the list
    EXPECT_EQ(o.block(), (std::vector{control(2, 64), control(3, 64), control(4, 0), control(5, 0)}));

    // The instant layout echoes its unbound controllers over the whole range: qk1 on 21 and 70 at
    // 0.25, the other seven at 0.
    o.f.set("midiinst", 1.0f);
    std::vector<Sent> want;
    for (int row : {21, 70})
        for (int c = row; c < row + 8; ++c) want.push_back(control(c, c == row ? 32 : 0));
    EXPECT_EQ(o.block(), want);
}

TEST(MidiOut, BlockAllocatesNothing) {
    Output o;
    o.f.set("midiout", 1.0f);
    o.f.set("midifb", 1.0f);
    o.f.set("midikey", 1.0f);
    o.f.set("midiinst", 1.0f);
    for (int c = 0; c < 20; ++c) o.f.bind(static_cast<std::size_t>(c), o.f.index(fmt::format("p{}", c)));
    o.src.voiced = true;
    o.src.pitch = 61.3f;
    o.src.arp_gate = 0.6f;
    o.src.arp_count = 4;
    o.src.arp_notes = {48.0f, 52.0f, 55.0f, 60.0f};
    o.out->clear();
    test::AllocationCounter allocations;
    send_midi_out(*o.out, 256, o.src, o.f.list, o.f.params, *o.f.shared, o.f.state);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(o.out->size(), 1u + 4u + FEEDBACK_PER_BLOCK);
}

}  // namespace
}  // namespace keld
