// zt_keld.clap through the CLAP boundary, as a host sees it: descriptor, the four port
// configurations, note ports, the whole parameter list with names, ranges and value texts,
// pass-through in every configuration, and many instances loaded and destroyed in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "keld_in_host.h"
#include "support/host_session.h"
#include "support/signal_measures.h"

namespace {

using namespace testhost;
using test::changes_of;
using test::expect_well_behaved;

using test::keld_in_host::KELD;
using test::keld_in_host::QUIET_SECTIONS;
using test::keld_in_host::RATE;
// The exact size of the parameter list, so adding or removing a parameter in the plug-in means
// changing this number too.
constexpr std::size_t PARAM_COUNT = 2179;
// These 1448 parameters are part of PARAM_COUNT, which leaves 731 outside the section copies.
constexpr std::size_t COPY_PARAM_COUNT = 4 * 362;

TEST(KeldClap, DescriptorNamesTheProduct) {
    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    ASSERT_EQ(host->descriptors().size(), 1u);
    const clap::clap_plugin_descriptor& d = host->descriptor();
    EXPECT_STREQ(d.id, "com.quillmoorrecords.ztkeld");
    EXPECT_STREQ(d.name, "ZT KELD");
    EXPECT_STREQ(d.vendor, "Quillmoor Keld");
    EXPECT_STREQ(d.version, "0.57.0");
    EXPECT_STREQ(d.description, "Vocal chain: tune, cleanup, tone, dynamics, space, FX");
    std::vector<std::string> features;
    // CLAP ends the feature list with a null pointer. The strings are copied into a vector so that
    // the comparison covers both their content and their order.
    for (const char* const* f = d.features; f != nullptr && *f != nullptr; ++f) features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "stereo", "pitch-shifter"}));
}

TEST(KeldClap, FourPortConfigurationsAndOneNotePortEachWay) {
    struct Case {
        std::string_view name;
        std::uint32_t inputs, outputs, main_in;
    };
    // The row number is the configuration index that select_config takes, so the order matters as
    // much as the values. The last row leaves its name empty to skip the name check, and it is the
    // one with no second input.
    constexpr std::array cases{Case{"Stereo + Sidechain + Stems", 2, 9, 2},
                               Case{"Stereo + Sidechain", 2, 1, 2}, Case{"Mono + Sidechain", 2, 1, 1},
                               Case{"", 1, 1, 2}};
    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    const auto configs = host->ports_configs();
    ASSERT_EQ(configs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = configs[i];
        if (!cases[i].name.empty()) {
            EXPECT_EQ(c.name, cases[i].name);
        }
        EXPECT_EQ(c.input_port_count, cases[i].inputs);
        EXPECT_EQ(c.output_port_count, cases[i].outputs);
        EXPECT_EQ(c.main_input_channel_count, cases[i].main_in);
        // The main output is stereo in each configuration, the one with a mono input included.
        EXPECT_EQ(c.main_output_channel_count, 2u);
    }
    // The port lists depend on the chosen configuration, so it is selected before they are read.
    // Configuration 0 is the one with all nine outputs.
    ASSERT_TRUE(host->select_config(0));
    const auto ins = host->audio_ports(true), outs = host->audio_ports(false);
    ASSERT_EQ(ins.size(), 2u);
    EXPECT_EQ(ins[0].name, "Vocal");
    EXPECT_EQ(ins[1].name, "Sidechain (Beat)");
    ASSERT_EQ(outs.size(), 9u);
    EXPECT_EQ(outs[0].name, "Output");
    EXPECT_EQ(outs[1].name, "Harmony 1");
    EXPECT_EQ(outs[8].name, "Keld Arp");

    const auto note_in = host->note_ports(true), note_out = host->note_ports(false);
    ASSERT_EQ(note_in.size(), 1u);
    ASSERT_EQ(note_out.size(), 1u);
    EXPECT_EQ(note_in[0].name, "Note Input");
    EXPECT_EQ(note_out[0].name, "Note Output");
    for (const auto& p : {note_in[0], note_out[0]}) {
        EXPECT_EQ(p.id, 0u);
        // The mask is compared whole, so a further dialect would fail the test just as a missing
        // one would.
        EXPECT_EQ(p.supported_dialects, clap::NOTE_DIALECT_CLAP | clap::NOTE_DIALECT_MIDI);
        EXPECT_EQ(p.preferred_dialect, clap::NOTE_DIALECT_CLAP);
    }
    expect_well_behaved(*host);
}

TEST(KeldClap, EveryParameterHasANameARangeAndValueTexts) {
    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    const auto params = host->params();
    ASSERT_EQ(params.size(), PARAM_COUNT);
    std::set<clap::clap_id> ids;
    std::size_t copies = 0;
    for (const auto& p : params) {
        SCOPED_TRACE(p.name);
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id";
        EXPECT_FALSE(p.name.empty());
        // The comparison is strict, so a parameter whose range is a single value fails.
        EXPECT_LT(p.min, p.max);
        EXPECT_GE(p.default_value, p.min);
        EXPECT_LE(p.default_value, p.max);
        // The two ends and the default are where a formatter is most easily caught out. The ASSERT
        // is needed because text is dereferenced right after it.
        for (const double v : {p.min, p.default_value, p.max}) {
            const auto text = host->value_to_text(p.id, v);
            ASSERT_TRUE(text) << "no value text at " << v;
            EXPECT_FALSE(text->empty());
        }
        // The copies are recognised by the start of their module path, whatever follows it.
        if (p.module.starts_with("Section Copies")) ++copies;
    }
    EXPECT_EQ(copies, COPY_PARAM_COUNT);
    EXPECT_EQ(params.front().name, "Input");
    // Counts parameters whose module matches in full, so "Rack Slot 1" takes in neither "Rack Slot
    // 10" nor a longer path that contains it.
    const auto in_group = [&](std::string_view group) {
        return std::count_if(params.begin(), params.end(),
                             [&](const ParamInfo& p) { return p.module == group; });
    };
    EXPECT_EQ(in_group("Rack Slot 1"), 10);
    EXPECT_EQ(in_group("EQ Band 12"), 8);
}

// Hosts store automation under these numbers; the test host's text-id lookup (--set) takes the
// same rule.
// A host's text entry sends back what the plug-in showed: every parameter's texts read back, at
// a spread of values and in either case for choices.
TEST(KeldClap, EveryShownTextReadsBack) {
    auto host = test::load_plugin(ZT_KELD_CLAP);
    ASSERT_TRUE(host);
    const std::vector<std::string> faults = test::text_round_trip_faults(*host);
    // At most 40 faults are printed one by one to keep the log readable. The check below fails on
    // any fault and gives the full count.
    for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 40); ++i) ADD_FAILURE() << faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not read back";
}

TEST(KeldClap, HostNumbersComeFromTextIds) {
    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    const auto input = host->find_param("in");
    ASSERT_TRUE(input);
    // Both ids agree with a running hash, h * 31 + character, with the top bit cleared: 'i' is 105
    // and 'n' is 110, so "in" gives 105 * 31 + 110 = 3365. Renaming a text id would therefore move
    // its number.
    EXPECT_EQ(input->id, 3365u);
    EXPECT_EQ(input->name, "Input");
    const auto band = host->find_param("hpan_3");
    ASSERT_TRUE(band);
    EXPECT_EQ(band->id, 936380841u);
}

// Bypassed, with level matching off, the output is the input delayed by exactly the latency the
// plug-in reports, unscaled, once the 20 ms glide to the dry path has all but ended (a quarter
// second: the wet share left is below 1e-5).
TEST(KeldClap, BypassPlaysTheInputDelayedByTheReportedLatencyInEveryConfiguration) {
    constexpr std::uint64_t FRAMES = 24000, SETTLED = 12000;
    for (std::uint32_t config = 0; config < 4; ++config) {
        SCOPED_TRACE(::testing::Message() << "configuration " << config);
        auto host = test::load_plugin(KELD);
        ASSERT_TRUE(host);
        // CLAP allows a change of port configuration only while the plug-in is inactive, so this
        // comes before activate.
        ASSERT_TRUE(host->select_config(config));
        const auto bypass = host->find_param("byp");
        const auto lmatch = host->find_param("lmatch");
        ASSERT_TRUE(bypass && lmatch);
        ASSERT_TRUE(host->activate(RATE, 256));
        const auto latency = host->latency();
        ASSERT_TRUE(latency);
        const auto input = signal_generate("sine:440", RATE, 2, FRAMES);
        ASSERT_TRUE(input);
        // Both changes land on sample 0 of the render, with the plug-in already active, so the
        // glide to the dry path takes place inside the output and has to be skipped by starting at
        // SETTLED.
        const std::array changes{ParamChange{bypass->id, 1.0, 0}, ParamChange{lmatch->id, 0.0, 0}};
        const auto out = render(*host, *input, FRAMES, changes);
        ASSERT_TRUE(out) << out.error();
        // Configuration 2 takes a mono input, so just the first channel is compared with what was
        // fed in.
        const std::size_t channels = config == 2 ? 1 : 2;
        for (std::size_t c = 0; c < channels; ++c) {
            for (std::uint64_t i = SETTLED; i < FRAMES; ++i) {
                // The index is unsigned, and i starts at 12000, so it stays inside the input as
                // long as the latency is no more than SETTLED.
                ASSERT_NEAR(out->channels[c][i], input->channels[c][i - *latency], 1e-5)
                    << "channel " << c << " at " << i;
            }
        }
        host->deactivate();
        expect_well_behaved(*host);
    }
}

// [SECTION] Restoration and the equaliser, heard through the host

// Parameter values by id and value text, for changes_of.
using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Loads a plug-in with the sections in QUIET_SECTIONS off and then the caller's values applied.
// The values are appended last, so one that names a quiet section again comes after its "Off". The
// host is returned inactive, and the caller picks the block size and activates it. A failed load
// gives nullptr, which callers must check; a failed flush is recorded as a test failure but still
// returns the host.
std::unique_ptr<PluginHost> quiet_keld(Values values) {
    auto host = test::load_plugin(KELD);
    if (!host) return nullptr;
    std::vector<ParamChange> changes;
    for (const char* id : QUIET_SECTIONS) {
        const auto off = changes_of(*host, {{id, "Off"}});
        changes.insert(changes.end(), off.begin(), off.end());
    }
    const auto more = changes_of(*host, values);
    changes.insert(changes.end(), more.begin(), more.end());
    if (!host->flush(changes)) ADD_FAILURE() << "flush failed";
    return host;
}

TEST(KeldClap, RestorationLatencyIsReportedAndFollowsItsSwitches) {
    // A plug-in without restoration gives the base latency, so the checks below measure only what
    // restoration adds.
    auto plain = quiet_keld({});
    ASSERT_TRUE(plain);
    ASSERT_TRUE(plain->activate(RATE, 256));
    const auto base = plain->latency();
    ASSERT_TRUE(base);

    auto host = quiet_keld({{"rnoise", "On"}});
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->activate(RATE, 256));
    // With "rfast" left at its default, the noise remover adds 1023 samples; the first step below
    // brings that down to 511.
    EXPECT_EQ(host->latency(), *base + 1023);
    // Each change while playing asks for a restart that the render serves.
    struct Step {
        std::string_view id;
        std::string_view value;
        // The total above the base once this step has been applied, not the change from the step
        // before.
        std::uint32_t added;
    };
    // The switches accumulate on one running instance. With noise and room both on, the figure
    // stays 511 rather than doubling to 1022. Either one alone also gives 511, and with both off
    // it falls to 0 even though "rfast" is still on. The last step shows that "rfast" has kept its
    // setting, as noise adds 511 and not 1023.
    constexpr std::array steps{Step{"rfast", "On", 511}, Step{"rroom", "On", 511}, Step{"rnoise", "Off", 511},
                               Step{"rroom", "Off", 0}, Step{"rnoise", "On", 511}};
    const auto input = signal_generate("noise", RATE, 2, 2048);
    ASSERT_TRUE(input);
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.id << " " << s.value);
        // The change travels with the render's events, so the latency is read only after the
        // render has returned.
        const auto out = render(*host, *input, 2048, changes_of(*host, {{s.id, s.value}}));
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(host->latency(), *base + s.added);
    }
    host->deactivate();
    expect_well_behaved(*host);
}

TEST(KeldClap, RestorationListenHearsOnlyWhatItTakesAway) {
    // A steady tone under the room remover at amount 0 passes untouched: listening to what is
    // taken away hears about nothing, while the tone itself plays on.
    constexpr std::uint64_t FRAMES = 96000, TAIL = 24000;
    const auto input = signal_generate("sine:1000", RATE, 2, FRAMES);
    ASSERT_TRUE(input);
    // Index 0 holds the level with listening off and index 1 with it on.
    std::array<double, 2> level{};
    for (const bool listen : {false, true}) {
        auto host = quiet_keld({{"rroom", "On"}, {"rramt", "0"}, {"rlisten", listen ? "On" : "Off"}});
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->activate(RATE, 512));
        const auto out = render(*host, *input, FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        // Measures the last half second of two, by which time the start-up has passed. The 24000
        // samples hold 500 whole cycles of 1000 Hz, so the ends of the window don't skew the
        // amplitude.
        level[listen ? 1 : 0] = test::amplitude_at(std::span(out->channels[0]).last(TAIL), 1000.0, RATE);
        host->deactivate();
        expect_well_behaved(*host);
    }
    // Shows that the tone does play with listening off, which gives the ratio below a real level
    // to be measured against.
    EXPECT_GT(level[0], 0.1);
    EXPECT_LT(level[1], level[0] * 1e-3) << "listen should be 60 dB below the tone";
}

TEST(KeldClap, EqBandBoostShowsInTheSpectrumInBothModes) {
    // Two tones; a +12 dB bell on the upper one raises it against the lower by 12 dB, with the
    // linear-phase form 3072 samples later.
    constexpr std::uint64_t FRAMES = 48000, TAIL = 24000;
    // Both tones have the same amplitude, so an untouched signal has a balance of 0 dB. The tail
    // holds 150 cycles of one and 1500 of the other, whole numbers that keep each from leaking
    // into the other's measurement.
    Audio input = audio_silence(RATE, 2, FRAMES);
    for (auto& ch : input.channels)
        for (std::size_t i = 0; i < FRAMES; ++i) {
            const double t = static_cast<double>(i) / RATE;
            ch[i] = static_cast<float>(0.05 * std::sin(2 * 3.141592653589793 * 300 * t) +
                                       0.05 * std::sin(2 * 3.141592653589793 * 3000 * t));
        }
    // Renders the two tones through a fresh instance and returns the level of 3000 Hz over 300 Hz
    // in dB, with the latency handed back through the reference. It returns a value, so the ASSERT
    // macros, which need a void function, can't be used; a failed render is recorded with
    // ADD_FAILURE instead.
    const auto balance_db = [&](bool boost, bool linear, std::uint32_t& latency) {
        auto host = quiet_keld({{"eqlin", linear ? "On" : "Off"},
                                {"on_1", boost ? "On" : "Off"},
                                {"t_1", "0"},
                                {"f_1", "3000"},
                                {"g_1", "12"},
                                {"q_1", "1"}});
        if (!host || !host->activate(RATE, 512)) return 0.0;
        // Latency is read while the plug-in is active, before the deactivate further down.
        latency = host->latency().value_or(0);
        const auto out = render(*host, input, FRAMES, {});
        if (!out) {
            ADD_FAILURE() << out.error();
            return 0.0;
        }
        host->deactivate();
        expect_well_behaved(*host);
        const auto tail = std::span(out->channels[0]).last(TAIL);
        // Taking a ratio of two tones from the same output cancels any overall gain. A 12 dB boost
        // is an amplitude ratio of about 3.98.
        return 20.0 *
               std::log10(test::amplitude_at(tail, 3000.0, RATE) / test::amplitude_at(tail, 300.0, RATE));
    };
    std::uint32_t plain_latency = 0, latency = 0;
    const double flat = balance_db(false, false, plain_latency);
    EXPECT_NEAR(flat, 0.0, 0.5);
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        // Subtracting the flat balance removes whatever tilt the rest of the chain adds, leaving
        // the bell's own effect.
        EXPECT_NEAR(balance_db(true, linear, latency) - flat, 12.0, 0.5);
        // The ordinary form must add no latency of its own, even with the band on.
        EXPECT_EQ(latency, plain_latency + (linear ? 3072u : 0u));
    }
}

TEST(KeldClap, HeldNoteMakesTheArpSingItAndSendItOut) {
    // A sung A3 with E4 held on the note input ("arpsrc" 0 is MIDI, "midiout" 2 the arp notes):
    // at full arp mix the output sings E4 and not A3,
    // and the first block sends E4 on MIDI channel 2.
    constexpr std::uint64_t FRAMES = 48000, TAIL = 12000;
    const auto input = signal_generate("sine:220", RATE, 2, FRAMES);
    ASSERT_TRUE(input);
    // The run with the arp off is the control: the same held note must then neither be sent out
    // nor be heard.
    for (const bool arp : {false, true}) {
        SCOPED_TRACE(arp);
        auto host = quiet_keld({{"arp_on", arp ? "On" : "Off"},
                                {"arpsrc", "0"},
                                {"arpmix", "100"},
                                {"arpgat", "100"},
                                {"midiout", "2"}});
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->activate(RATE, 512));
        // Key 64 is E4, 329.63 Hz. No note-off follows, so the key stays held through the longer
        // render below.
        const std::array notes{NoteChange{.on = true, .key = 64, .velocity = 0.8, .sample = 0}};
        // 512 frames match the maximum block size given to activate, and the output events are
        // examined before another render takes place.
        const auto first = render(*host, *input, 512, {}, notes);
        ASSERT_TRUE(first) << first.error();
        bool sent = false;
        const auto& events = host->output_events();
        for (std::size_t k = 0; k < events.size(); ++k) {
            if (events.at(k).type != clap::EVENT_NOTE_ON) continue;
            // The cast is valid only after the type check above, since a CLAP note event begins
            // with the common header that at() returns.
            const auto& note = reinterpret_cast<const clap::clap_event_note&>(events.at(k));
            // CLAP numbers channels from 0, so channel 1 here is MIDI channel 2.
            sent = sent || (note.key == 64 && note.channel == 1);
        }
        EXPECT_EQ(sent, arp);
        const auto out = render(*host, *input, FRAMES, {});
        ASSERT_TRUE(out) << out.error();
        // The last quarter second, well after the arp has taken over from the dry voice.
        const auto tail = std::span(out->channels[0]).last(TAIL);
        const double sung = test::amplitude_at(tail, 220.0, RATE),
                     played = test::amplitude_at(tail, 329.63, RATE);
        if (arp) {
            EXPECT_GT(played, 0.02);
            // The absolute floor above rules out near-silence, and this ratio shows that the sung
            // note has given way to the held one.
            EXPECT_GT(played, 4.0 * sung);
        } else {
            // With the arp off, the sung A3 must dominate, with E4 below a tenth of its amplitude.
            EXPECT_LT(played, 0.1 * sung);
        }
        host->deactivate();
        expect_well_behaved(*host);
    }
}

TEST(KeldClap, FiftyInstancesLoadAndGo) {
    for (int i = 0; i < 50; ++i) {
        // The host is owned by the loop body, so each instance is destroyed before the next is
        // loaded. None is activated; the full parameter count shows that each one came up
        // complete.
        auto host = test::load_plugin(KELD);
        ASSERT_TRUE(host) << "instance " << i;
        ASSERT_EQ(host->params().size(), PARAM_COUNT);
        expect_well_behaved(*host);
    }
}

}  // namespace
