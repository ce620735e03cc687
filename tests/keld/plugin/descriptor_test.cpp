// The descriptor, the four port configurations and the note ports as the host is told them.
#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "keld/plugin/descriptor.h"

namespace keld {
namespace {

TEST(KeldDescriptor, IdentifiesTheProduct) {
    const fw::PluginDescriptor d = keld_descriptor();
    EXPECT_EQ(d.id, "com.quillmoorrecords.ztkeld");
    EXPECT_EQ(d.name, "ZT KELD");
    EXPECT_EQ(d.vendor, "Quillmoor Keld");
    EXPECT_EQ(d.version, "0.57.0");
    EXPECT_EQ(d.description, "Vocal chain: tune, cleanup, tone, dynamics, space, FX");
    EXPECT_TRUE(d.manual_url.empty());
    EXPECT_TRUE(d.support_url.empty());
    EXPECT_FALSE(d.url.empty());
    EXPECT_EQ(d.features, (std::vector<std::string>{"audio-effect", "stereo", "pitch-shifter"}));
}

TEST(KeldPorts, FourConfigurationsInTheHostsOrder) {
    struct Case {
        std::string_view name;
        std::uint32_t in_channels;
        std::size_t aux_in, aux_out;
    };
    constexpr std::array cases{Case{"Stereo + Sidechain + Stems", 2, 1, 8},
                               Case{"Stereo + Sidechain", 2, 1, 0}, Case{"Mono + Sidechain", 1, 1, 0},
                               Case{"", 2, 0, 0}};
    const auto configs = keld_audio_port_configs();
    ASSERT_EQ(configs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const fw::AudioPortConfig& c = configs[i];
        EXPECT_EQ(c.name, cases[i].name);
        EXPECT_EQ(c.main_input.channels, cases[i].in_channels);
        EXPECT_EQ(c.main_output.channels, 2u);
        ASSERT_EQ(c.aux_inputs.size(), cases[i].aux_in);
        ASSERT_EQ(c.aux_outputs.size(), cases[i].aux_out);
        for (const auto& p : c.aux_inputs) EXPECT_EQ(p.name, "Sidechain (Beat)");
        for (const auto& p : c.aux_outputs) EXPECT_EQ(p.channels, 2u);
        const bool named = i < 3;
        EXPECT_EQ(c.main_input.name, named ? "Vocal" : "");
        EXPECT_EQ(c.main_output.name, named ? "Output" : "");
    }
    const std::array stems{"Harmony 1", "Harmony 2", "Harmony 3", "Harmony 4",
                           "Harmony 5", "Harmony 6", "Harmony 7", "Keld Arp"};
    for (std::size_t i = 0; i < stems.size(); ++i) EXPECT_EQ(configs[0].aux_outputs[i].name, stems[i]);
}

TEST(KeldPorts, OneNotePortEachWayPreferringClapNotes) {
    const fw::NotePorts ports = keld_note_ports();
    ASSERT_TRUE(ports.input && ports.output);
    EXPECT_EQ(ports.input->name, "Note Input");
    EXPECT_EQ(ports.output->name, "Note Output");
    for (const auto& p : {*ports.input, *ports.output}) {
        EXPECT_EQ(p.dialects, fw::NOTE_DIALECT_CLAP | fw::NOTE_DIALECT_MIDI);
        EXPECT_EQ(p.preferred, fw::NOTE_DIALECT_CLAP);
    }
}

}  // namespace
}  // namespace keld
