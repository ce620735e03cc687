// The state record through the CLAP boundary: a plug-in whose state hooks are `state_save` and
// `state_load` over a whole parameter set, driven by a host whose streams move one byte per
// call.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "framework/clap_adapter.h"
#include "framework/test_host.h"
#include "keld/state/state_record.h"
#include "saved_state.h"

namespace keld {
namespace {

using test_state::SAVED_VERSION;

class StatePlugin final : public fw::Plugin {
  public:
    StatePlugin() : params_(keld_params_new(KeldParamsInit{}, false)) {}

    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override {
        static const std::array CONFIGS{fw::AudioPortConfig{.main_input = {"", 2}, .main_output = {"", 2}}};
        return CONFIGS;
    }
    fw::ParamList param_list() override { return param_map(*params_); }
    bool initialize(const fw::AudioLayout&, const fw::BufferConfig&, fw::InitContext&) override {
        return true;
    }
    fw::ProcessStatus process(const fw::Buffer&, const fw::AuxBuffers&,
                              fw::ProcessContext&) noexcept override {
        return fw::ProcessStatus::normal();
    }
    std::vector<std::uint8_t> save_state() override { return state_save(*params_, SAVED_VERSION); }
    bool load_state(std::span<const std::uint8_t> bytes) override {
        return state_load(*params_, bytes).has_value();
    }

    KeldParams& params() { return *params_; }

  private:
    std::shared_ptr<KeldParams> params_;
};

struct Instance {
    Instance() {
        auto owned = std::make_unique<StatePlugin>();
        plugin = owned.get();
        clap = fw::clap_adapter_create(host.host(), &descriptor->clap, std::move(owned));
        EXPECT_TRUE(clap->init(clap));
        state = static_cast<const clap::clap_plugin_state*>(clap->get_extension(clap, clap::EXT_STATE));
    }
    ~Instance() { clap->destroy(clap); }

    std::vector<std::uint8_t> save() {
        test::ByteStreams streams;  // one byte per write
        const auto out = streams.ostream();
        EXPECT_TRUE(state->save(clap, &out));
        return streams.bytes;
    }
    bool load(std::vector<std::uint8_t> bytes) {
        test::ByteStreams streams{.bytes = std::move(bytes)};  // one byte per read
        const auto in = streams.istream();
        return state->load(clap, &in);
    }

    inline static const std::unique_ptr<fw::OwnedDescriptor> descriptor =
        fw::make_owned_descriptor({.id = "test.keld.state", .name = "State", .features = {"audio-effect"}});
    test::TestHost host;
    StatePlugin* plugin = nullptr;
    const clap::clap_plugin* clap = nullptr;
    const clap::clap_plugin_state* state = nullptr;
};

TEST(StateThroughClap, OneInstanceLoadsAnothersStateWithOneByteStreams) {
    Instance source, target;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& entry : param_map(source.plugin->params())) entry.param->set_normalized(unit(rng));
    *source.plugin->params().fields.preset_name.write() = "Moved";
    *source.plugin->params().section_copies.copies.at(2)->fields.harm_anchor.write() = 9;

    const std::vector<std::uint8_t> saved = source.save();
    ASSERT_GT(saved.size(), 8u);
    ASSERT_TRUE(target.load(saved));
    EXPECT_EQ(target.save(), saved);
    EXPECT_EQ(*target.plugin->params().section_copies.copies.at(2)->fields.harm_anchor.read(), 9);

    // Activated: the load runs activation and reset again and the state still holds.
    ASSERT_TRUE(target.clap->activate(target.clap, 48000.0, 1, 256));
    ASSERT_TRUE(target.load(saved));
    EXPECT_EQ(target.save(), saved);
    target.clap->deactivate(target.clap);
}

// Values as a host sets them, through its normalised (f64) parameter values: what is saved
// loads back and saves again to the same bytes, and the host reads texts of exact plain values.
TEST(StateThroughClap, HostSetValuesSaveLoadSaveTheSameBytes) {
    Instance source, target;
    const auto* params = static_cast<const clap::clap_plugin_params*>(
        source.clap->get_extension(source.clap, clap::EXT_PARAMS));
    ASSERT_NE(params, nullptr);

    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::uint32_t count = params->count(source.clap);
    std::vector<clap::clap_event_param_value> events;
    events.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        clap::clap_param_info info{};
        ASSERT_TRUE(params->get_info(source.clap, i, &info));
        events.push_back(
            test::param_event(0, info.id, info.min_value + (info.max_value - info.min_value) * unit(rng)));
    }
    for (const auto& e : events) source.host.input.push_back(&e.header);
    params->flush(source.clap, source.host.in(), source.host.out());

    const std::vector<std::uint8_t> saved = source.save();
    ASSERT_TRUE(target.load(saved));
    EXPECT_EQ(target.save(), saved);

    // A 1000 Hz band's default reads as the text of exactly 1000.
    clap::clap_param_info info{};
    for (std::uint32_t i = 0; i < count && info.id != fw::param_clap_id("f_7"); ++i)
        ASSERT_TRUE(params->get_info(target.clap, i, &info));
    ASSERT_EQ(info.id, fw::param_clap_id("f_7"));
    std::array<char, 64> text{};
    ASSERT_TRUE(params->value_to_text(target.clap, info.id, info.default_value, text.data(), text.size()));
    EXPECT_STREQ(text.data(), "1.00k Hz");
    double typed = 0;
    ASSERT_TRUE(params->text_to_value(target.clap, info.id, "1000", &typed));
    EXPECT_EQ(typed, info.default_value);
}

TEST(StateThroughClap, GarbageEmptyAndTruncatedStreamsAreRefused) {
    Instance inst;
    const std::vector<std::uint8_t> before = inst.save();
    std::vector<std::uint8_t> truncated = before;
    truncated.resize(truncated.size() / 2);
    const std::array<std::vector<std::uint8_t>, 4> streams{
        std::vector<std::uint8_t>{},
        std::vector<std::uint8_t>{0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05},
        truncated,
        std::vector<std::uint8_t>(before.begin(), before.begin() + 5),
    };
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.size());
        EXPECT_FALSE(inst.load(stream));
        EXPECT_EQ(inst.save(), before);
    }
    EXPECT_TRUE(inst.load(before));  // still takes a good state
}

}  // namespace
}  // namespace keld
