#include "keld/editor/perform/arp_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace keld {
namespace {

TEST(ArpStatus, FirstMatchingLineOfTheTable) {
    const ArpStatusInput running{.on = true, .input_level = 0.1f, .source = 1};
    struct Case {
        const char* name;
        ArpStatusInput in;
        std::string_view starts;
    };
    auto with = [&](auto edit) {
        ArpStatusInput in = running;
        edit(in);
        return in;
    };
    const std::vector<Case> cases{
        {"off", with([](auto& i) {
             i.on = false;
             i.stopped = true;
         }),
         "OFF: switch it on"},
        {"stopped", with([](auto& i) {
             i.stopped = true;
             i.hold_only = true;
         }),
         "STOPPED:"},
        {"hold only", with([](auto& i) {
             i.hold_only = true;
             i.input_level = 0;
         }),
         "Every step is on HOLD"},
        {"no vocal", with([](auto& i) {
             i.input_level = 0.002f;
             i.daw_stopped = true;
         }),
         "No vocal is reaching"},
        {"daw stopped", with([](auto& i) { i.daw_stopped = true; }), "Your DAW is stopped"},
        {"notes", with([](auto& i) {
             i.note_count = 3;
             i.notes = {60, 64, 67, 0};
         }),
         "NOW: C4 + E4 + G4"},
        {"five notes show four", with([](auto& i) {
             i.note_count = 5;
             i.notes = {60, 61, 62, 63};
         }),
         "NOW: C4 + C#4 + D4 + D#4"},
        {"follow voice waits", with([](auto& i) { i.source = ARP_SOURCE_FOLLOW; }),
         "Waiting for you to sing..."},
        {"chord waits", running, "Play your vocal: the arp starts with it"},
        {"midi held, no notes yet", with([](auto& i) {
             i.source = 0;
             i.midi_held = true;
         }),
         "Play your vocal: the arp starts with it"},
        {"midi latched", with([](auto& i) {
             i.source = 0;
             i.latch = true;
             i.note_count = 1;
             i.notes[0] = 69;
         }),
         "NOW: A4"},
        {"midi, nothing held", with([](auto& i) { i.source = 0; }), "Waiting for MIDI notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = arp_status_line(c.in);
        EXPECT_TRUE(line.starts_with(c.starts)) << line;
        if (c.starts.starts_with("NOW")) {
            EXPECT_EQ(line, c.starts);
        }
    }
}

TEST(ArpStatus, HoldMessageNeedsTwoOnStepsAllHolding) {
    const ArpStep hold{.on = true, .tie = true}, rest{.on = false}, plain{.on = true};
    EXPECT_FALSE(arp_every_step_holds(std::vector<ArpStep>{hold, rest, rest}, 3));
    EXPECT_TRUE(arp_every_step_holds(std::vector<ArpStep>{hold, rest, hold}, 3));
    EXPECT_FALSE(arp_every_step_holds(std::vector<ArpStep>{hold, plain, hold}, 3));
    EXPECT_FALSE(arp_every_step_holds(std::vector<ArpStep>{hold, rest, plain, hold}, 2));
}

TEST(ArpStatus, VocalInMeter) {
    EXPECT_FLOAT_EQ(arp_meter_share(1.0f), 1.0f);
    EXPECT_NEAR(arp_meter_share(0.0316228f), 0.5f, 1e-5f);  // -30 dB
    EXPECT_FLOAT_EQ(arp_meter_share(0.001f), 0.0f);         // -60 dB
    EXPECT_FLOAT_EQ(arp_meter_share(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(arp_meter_share(NAN), 0.0f);
    EXPECT_EQ(arp_meter_text(0.002f, 1.0f), "VOCAL IN: nothing");
    EXPECT_EQ(arp_meter_text(0.1f, 0.9f), "VOCAL IN: sung (pitch found)");
    EXPECT_EQ(arp_meter_text(0.1f, 0.1f), "VOCAL IN: rap / breath (no pitch)");
}

}  // namespace
}  // namespace keld
