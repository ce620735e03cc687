// zt_keld.clap moving its own parameters as a host hears it: a saved state with scenes, scene
// chains and a macro is loaded into a new instance; a scene change by automation and a macro move
// are heard in the output and reported back as parameter values; the section layout follows the
// scenes and a save between switches stores whole layouts. Two instances of one process form a
// vocal bus: the backing one ducks under the lead's published level and follows its sound.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "keld_in_host.h"
#include "support/host_session.h"

namespace {

using namespace testhost;
using nlohmann::ordered_json;
using test::expect_well_behaved;

using test::keld_in_host::KELD;
using test::keld_in_host::QUIET_SECTIONS;
using test::keld_in_host::RATE;
constexpr std::uint32_t BLOCK = 512;
constexpr std::size_t LENGTH_BYTES = 8;  // the state stream's little-endian text length

clap::clap_id id_of(const PluginHost& host, std::string_view id) {
    const auto p = host.find_param(id);
    if (!p) ADD_FAILURE() << "no parameter " << id;
    return p ? p->id : clap::INVALID_ID;
}

// The host's value of `id` for a value text ("-12", "On", "2").
double value_of(const PluginHost& host, std::string_view id, std::string_view text) {
    const auto v = host.text_to_value(id_of(host, id), text);
    if (!v) ADD_FAILURE() << "no value " << text << " for " << id;
    return v.value_or(0.0);
}

ParamChange change(const PluginHost& host, std::string_view id, std::string_view text) {
    return {id_of(host, id), value_of(host, id, text), 0};
}

void set_values(PluginHost& host,
                std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::vector<ParamChange> changes;
    for (const char* id : QUIET_SECTIONS) changes.push_back(change(host, id, "Off"));
    for (const auto& [id, text] : values) changes.push_back(change(host, id, text));
    if (!host.flush(changes)) ADD_FAILURE() << "flush failed";
}

// The state's JSON record and back.
ordered_json state_json(const std::vector<std::uint8_t>& bytes) {
    return ordered_json::parse(bytes.begin() + LENGTH_BYTES, bytes.end());
}
std::vector<std::uint8_t> state_bytes(const ordered_json& record) {
    const std::string text = record.dump();
    std::vector<std::uint8_t> out(LENGTH_BYTES);
    for (std::size_t i = 0; i < LENGTH_BYTES; ++i) out[i] = static_cast<std::uint8_t>(text.size() >> (8 * i));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The value the last block reported for parameter `id`, if any.
std::optional<double> reported(const PluginHost& host, clap::clap_id id) {
    std::optional<double> v;
    const auto& events = host.output_events();
    for (std::size_t k = 0; k < events.size(); ++k) {
        if (events.at(k).type != clap::EVENT_PARAM_VALUE) continue;
        const auto& e = reinterpret_cast<const clap::clap_event_param_value&>(events.at(k));
        if (e.param_id == id) v = e.value;
    }
    return v;
}

double rms_db(const Audio& a) {
    double sum = 0.0;
    for (const float x : a.channels[0]) sum += double{x} * x;
    return 10.0 * std::log10(sum / static_cast<double>(a.frames()) + 1e-30);
}

// One block of `input` with `changes` at its start, the plug-in's requests served after it.
Audio block(PluginHost& host, const Audio& input, std::span<const ParamChange> changes = {}) {
    auto out = render(host, input, BLOCK, changes);
    if (!out) ADD_FAILURE() << out.error();
    return out ? std::move(*out) : Audio{};
}

// Level over 20 blocks, after 10 to let gain changes settle.
double level_db(PluginHost& host, const Audio& input) {
    constexpr std::uint64_t SETTLE = 10 * BLOCK, MEASURE = 20 * BLOCK;
    if (!render(host, input, SETTLE, {})) ADD_FAILURE() << "render failed";
    auto out = render(host, input, MEASURE, {});
    if (!out) ADD_FAILURE() << out.error();
    return out ? rms_db(*out) : -300.0;
}

std::string order_text(std::initializer_list<int> order) {
    return ordered_json(std::vector<int>(order)).dump();
}

TEST(KeldScenes, LoadedScenesAndAMacroAreHeardAndReportedAndTheLayoutFollows) {
    const std::string moved_order = order_text({12, 0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10});
    std::vector<std::uint8_t> saved;
    {
        auto source = test::load_plugin(KELD);
        ASSERT_TRUE(source);
        set_values(*source, {{"scn_on", "On"},
                             {"scnchain", "On"},
                             {"sglide", "0"},
                             {"scene", "0"},
                             {"mac1", "0"},
                             {"dly", "10"},
                             {"out", "0"}});
        const auto bytes = source->save_state();
        ASSERT_TRUE(bytes) << bytes.error();
        ordered_json record = state_json(*bytes);
        const double loud = value_of(*source, "out", "0"), quiet = value_of(*source, "out", "-12");
        ordered_json& fields = record["fields"];
        fields["scenes"] = ordered_json::array({ordered_json::array({ordered_json::array({"out", loud})}),
                                                ordered_json::array({ordered_json::array({"out", quiet})})})
                               .dump();
        fields["scene-chains"] = ordered_json::array({nullptr,
                                                      {{"vals", ordered_json::array()},
                                                       {"order", ordered_json::parse(moved_order)},
                                                       {"tabs", ordered_json::array()},
                                                       {"at", ordered_json::array()},
                                                       {"opts", ordered_json::array()},
                                                       {"names", ordered_json::array()},
                                                       {"sec_opts", ordered_json::array()}}})
                                     .dump();
        fields["macros"] = ordered_json::array({{{"name", "Wet"}, {"targets", {{"dly", 0, 40}}}}}).dump();
        saved = state_bytes(record);
    }

    auto host = test::load_plugin(KELD);
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->load_state(saved));
    ASSERT_TRUE(host->activate(RATE, BLOCK));
    const auto sine = signal_generate("sine:440", RATE, 2, BLOCK);
    ASSERT_TRUE(sine);
    const double before = level_db(*host, *sine);

    // Host automation enters scene 1: its output level is heard and reported, its chain is live.
    const clap::clap_id out_id = id_of(*host, "out");
    block(*host, *sine, std::array{change(*host, "scene", "1")});
    EXPECT_NEAR(reported(*host, out_id).value_or(NAN), value_of(*host, "out", "-12"), 1e-6);
    EXPECT_NEAR(host->param_value(out_id).value_or(NAN), value_of(*host, "out", "-12"), 1e-6);
    EXPECT_NEAR(level_db(*host, *sine) - before, -12.0, 0.3);
    const auto in_scene_1 = host->save_state();
    ASSERT_TRUE(in_scene_1);
    const ordered_json fields_1 = state_json(*in_scene_1)["fields"];
    EXPECT_EQ(fields_1["chain-order"].get<std::string>(), moved_order);

    // The macro moves its target relatively and tells the host.
    const clap::clap_id dly_id = id_of(*host, "dly");
    block(*host, *sine, std::array{change(*host, "mac1", "50")});
    EXPECT_NEAR(reported(*host, dly_id).value_or(NAN), value_of(*host, "dly", "30"), 1e-4);

    // Back in scene 0: the level and the layout it left with.
    block(*host, *sine, std::array{change(*host, "scene", "0")});
    EXPECT_NEAR(level_db(*host, *sine) - before, 0.0, 0.3);
    const auto in_scene_0 = host->save_state();
    ASSERT_TRUE(in_scene_0);
    const ordered_json fields_0 = state_json(*in_scene_0)["fields"];
    EXPECT_EQ(fields_0["chain-order"], state_json(saved)["fields"]["chain-order"]);
    const ordered_json chains = ordered_json::parse(fields_0["scene-chains"].get<std::string>());
    ASSERT_GE(chains.size(), 2u);
    EXPECT_EQ(chains[1]["order"].dump(), moved_order) << "scene 1 keeps the layout it was left with";
    host->deactivate();
    expect_well_behaved(*host);
}

TEST(KeldScenes, ABackingInstanceDucksUnderTheLeadOfItsProcessAndFollowsItsSound) {
    auto lead = test::load_plugin(KELD);
    auto backing = test::load_plugin(KELD);
    ASSERT_TRUE(lead && backing);
    set_values(*lead, {{"busrole", "1"}, {"rev", "20"}});
    set_values(*backing, {{"busrole", "2"}, {"busduck", "12"}, {"busfollow", "50"}, {"rev", "40"}});
    ASSERT_TRUE(lead->activate(RATE, BLOCK));
    ASSERT_TRUE(backing->activate(RATE, BLOCK));
    const auto sung = signal_generate("sine:220", RATE, 2, BLOCK);
    const auto silent = signal_generate("silence", RATE, 2, BLOCK);
    const auto backing_voice = signal_generate("sine:330", RATE, 2, BLOCK);
    ASSERT_TRUE(sung && silent && backing_voice);

    // Blocks of the two instances in turn, as a host's graph runs them.
    const auto both = [&](const Audio& lead_in, int blocks) {
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b) {
            block(*lead, lead_in);
            sum += std::pow(10.0, rms_db(block(*backing, *backing_voice)) / 10.0);
        }
        return 10.0 * std::log10(sum / blocks);
    };
    const double alone = both(*silent, 40);
    const double under_the_lead = both(*sung, 40);
    EXPECT_LT(under_the_lead - alone, -6.0) << "the lead's level reaches the backing instance";

    // The lead's "rev" from 20 to 60: the backing's moves by half of that and reports it.
    const clap::clap_id rev_id = id_of(*backing, "rev");
    const double start = backing->param_value(rev_id).value_or(NAN);
    block(*lead, *sung, std::array{change(*lead, "rev", "60")});
    block(*backing, *backing_voice);
    const double now = backing->param_value(rev_id).value_or(NAN);
    EXPECT_NEAR(now - start, 0.5 * (value_of(*lead, "rev", "60") - value_of(*lead, "rev", "20")), 1e-3);
    EXPECT_NEAR(reported(*backing, rev_id).value_or(NAN), now, 1e-6);
    lead->deactivate();
    backing->deactivate();
    expect_well_behaved(*lead);
    expect_well_behaved(*backing);
}

}  // namespace
