// The built VST3 bundles, loaded as a Linux host loads them: factory and class identity, audio at
// several rates and block sizes, automation, state shared with the CLAP deliverable, latency
// restarts and MIDI controllers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "clap/entry.h"
#include "framework/param_list.h"
#include "host/plugin_host.h"
#include "host/signal.h"
#include "vst3/vst3_host.h"

namespace {

using vst3host::ParamPoint;
using vst3host::Vst3Host;

std::unique_ptr<Vst3Host> load(const char* bundle) {
    auto host = Vst3Host::load(bundle);
    EXPECT_TRUE(host.has_value()) << (host ? "" : host.error());
    return host ? std::move(*host) : nullptr;
}

// The bundle's library opened directly, for its exports.
struct Library {
    explicit Library(const char* bundle)
        : handle(dlopen(Vst3Host::library_of(bundle).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle != nullptr) dlclose(handle);
    }
    template <typename T>
    T symbol(const char* name) const {
        return reinterpret_cast<T>(dlsym(handle, name));
    }
    void* handle;
};

struct Identity {
    const char* bundle;
    std::string_view name, class_id, subcategories;
    std::array<std::uint8_t, 16> bytes;
};

TEST(Vst3Bundle, FactoryIsOneObjectWithOneClassUnderTheConfiguredId) {
    std::vector<Identity> products{
        {ZT_KELD_VST3,
         "ZT KELD",
         "5A544B656C645175696C6C6D6F6F7231",
         "Fx|Pitch Shifter",
         {0x65, 0x4B, 0x54, 0x5A, 0x64, 0x6C, 0x75, 0x51, 0x69, 0x6C, 0x6C, 0x6D, 0x6F, 0x6F, 0x72, 0x31}},
    };
#ifdef ZT_TARN_VST3
    products.push_back(
        {ZT_TARN_VST3,
         "ZT TARN",
         "5A545461726E5175696C6C6D6F6F7231",
         "Fx|EQ|Tools",
         {0x61, 0x54, 0x54, 0x5A, 0x6E, 0x72, 0x75, 0x51, 0x69, 0x6C, 0x6C, 0x6D, 0x6F, 0x6F, 0x72, 0x31}});
#endif
    for (const Identity& p : products) {
        SCOPED_TRACE(p.name);
        const Library lib{p.bundle};
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        using GetFactory = vst3::IPluginFactory* (*)();
        const auto get_factory = lib.symbol<GetFactory>("GetPluginFactory");
        ASSERT_NE(get_factory, nullptr);
        vst3::IPluginFactory* first = get_factory();
        vst3::IPluginFactory* second = get_factory();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        ASSERT_EQ(first->countClasses(), 1);
        vst3::PClassInfo info{};
        ASSERT_EQ(first->getClassInfo(0, &info), vst3::kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, p.bytes.data(), 16), 0);
        first->release();
        second->release();

        // The CLAP entry beside it offers the plug-in factory and nothing else.
        const auto* entry = lib.symbol<const clap::clap_plugin_entry*>("clap_entry");
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->get_factory("clap.plugin-factory"), nullptr);
        for (const char* id :
             {"clap.plugin-factory-info-as-vst3/1", "clap.plugin-factory-info-as-vst3/0",
              "clap.plugin-factory-info-as-auv2.draft0", "clap.plugin-factory-info-as-auv2-legacy/0",
              "clap.plugin-factory-info-as-aax/1", "org.ara-audio.ara.factory/2",
              "clap.preset-discovery-factory/2", "clap.preset-discovery-factory/draft-2"})
            EXPECT_EQ(entry->get_factory(id), nullptr) << id;

        const auto host = load(p.bundle);
        ASSERT_NE(host, nullptr);
        const auto& f = host->factory_info();
        EXPECT_EQ(f.vendor, "Quillmoor Keld");
        EXPECT_EQ(f.flags, vst3::PFactoryInfo::kUnicode);
        ASSERT_EQ(f.classes.size(), 1u);
        const auto& c = f.classes[0];
        EXPECT_EQ(c.class_id, p.class_id);
        EXPECT_EQ(c.name, p.name);
        EXPECT_EQ(c.vendor, "Quillmoor Keld");
        EXPECT_EQ(c.category, "Audio Module Class");
        EXPECT_EQ(c.subcategories, p.subcategories);
        EXPECT_EQ(c.sdk_version, "VST 3.8.0");
        EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
        EXPECT_EQ(c.class_flags, 0u);
    }
}

TEST(Vst3Bundle, FixtureProcessesAtEveryRateAndBlockSize) {
    const auto host = load(ZT_FIXTURE_VST3);
    ASSERT_NE(host, nullptr);
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const std::uint32_t block : {1u, 7u, 64u, 1000u, 4096u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, block " << block);
            ASSERT_TRUE(host->activate(rate, block).has_value());
            const std::size_t frames = std::max<std::size_t>(2 * block + 3, 500);
            const auto input = testhost::signal_generate("noise", rate, 2, frames);
            ASSERT_TRUE(input.has_value());
            const auto out = vst3host::render(*host, *input, frames, {});
            ASSERT_TRUE(out.has_value()) << out.error();
            // The fixture at its defaults passes audio through.
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < frames; i += 37)
                    ASSERT_NEAR(out->channels[c][i], input->channels[c][i], 1e-6f);
            host->deactivate();
        }
    }
}

TEST(Vst3Bundle, KeldProcessesAtEveryRate) {
    const auto host = load(ZT_KELD_VST3);
    ASSERT_NE(host, nullptr);
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const std::uint32_t block : {1u, 4096u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, block " << block);
            ASSERT_TRUE(host->activate(rate, block).has_value());
            const std::size_t frames = block == 1 ? 64 : 8192;
            const auto input = testhost::signal_generate("sine:220", rate, 2, frames);
            const auto out = vst3host::render(*host, *input, frames, {});  // fails on a non-finite sample
            ASSERT_TRUE(out.has_value()) << out.error();
            ASSERT_EQ(out->frames(), frames);
            host->deactivate();
        }
    }
}

TEST(Vst3Bundle, AutomationPointAtSample100ReachesThePlugInAtSample100) {
    const auto host = load(ZT_FIXTURE_VST3);
    ASSERT_NE(host, nullptr);
    const auto gain = host->find_param("Gain");
    ASSERT_TRUE(gain.has_value());
    ASSERT_TRUE(host->activate(48000, 256).has_value());
    testhost::Audio input{48000, {std::vector<float>(512, 0.5f), std::vector<float>(512, 0.5f)}};
    const std::array points{ParamPoint{gain->id, (-6.0 + 60.0) / 72.0, 100},
                            ParamPoint{gain->id, (-12.0 + 60.0) / 72.0, 256 + 100}};
    const auto out = vst3host::render(*host, input, 512, points);
    ASSERT_TRUE(out.has_value()) << out.error();
    const float minus6 = 0.5f * std::pow(10.0f, -6.0f / 20.0f),
                minus12 = 0.5f * std::pow(10.0f, -12.0f / 20.0f);
    for (std::size_t i = 0; i < 512; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NEAR(out->channels[0][i], i < 100 ? 0.5f : i < 356 ? minus6 : minus12, 1e-6f);
    }
}

TEST(Vst3Bundle, StateSavedThroughVst3LoadsThroughClapAndBack) {
    const auto vst = load(ZT_KELD_VST3);
    ASSERT_NE(vst, nullptr);
    const auto mix = vst->find_param("Mix");
    ASSERT_TRUE(mix.has_value());
    ASSERT_EQ(vst->controller()->setParamNormalized(mix->id, 0.25), vst3::kResultOk);
    const auto from_vst3 = vst->save_state(100);
    ASSERT_TRUE(from_vst3.has_value()) << from_vst3.error();

    auto clap = testhost::PluginHost::load(ZT_KELD_CLAP);
    ASSERT_TRUE(clap.has_value()) << clap.error();
    ASSERT_TRUE((*clap)->load_state(*from_vst3, 7).has_value());
    const auto through_clap = (*clap)->save_state();
    ASSERT_TRUE(through_clap.has_value());
    EXPECT_EQ(*through_clap, *from_vst3);

    const auto other = load(ZT_KELD_VST3);
    ASSERT_TRUE(other->load_state(*through_clap, 3).has_value());
    const auto again = other->save_state();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *from_vst3);
    EXPECT_NEAR(other->controller()->getParamNormalized(mix->id), 0.25, 1e-6);

    const std::vector<std::uint8_t> garbage{'{', 'x'};
    EXPECT_FALSE(other->load_state(garbage).has_value());
    EXPECT_EQ(*other->save_state(), *from_vst3);
}

TEST(Vst3Bundle, LatencyChangeReachesTheHostAsARestart) {
    const auto host = load(ZT_FIXTURE_VST3);
    ASSERT_NE(host, nullptr);
    const auto latency = host->find_param("Latency");
    ASSERT_TRUE(latency.has_value());
    ASSERT_TRUE(host->activate(48000, 128).has_value());
    EXPECT_EQ(host->processor()->getLatencySamples(), 0u);
    const std::array points{ParamPoint{latency->id, 16.0 / 64.0, 10}};
    testhost::Audio input = testhost::audio_silence(48000, 2, 128);
    ASSERT_TRUE(vst3host::render(*host, input, 128, points).has_value());
    // The wrapper serves the request from the host's run loop.
    for (int i = 0; i < 100 && host->reactivations() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(host->pump().has_value());
    }
    ASSERT_EQ(host->reactivations(), 1);
    EXPECT_NE(std::ranges::find(host->handler().restarts, vst3::kLatencyChanged),
              host->handler().restarts.end());
    EXPECT_EQ(host->processor()->getLatencySamples(), 16u);
    EXPECT_FALSE(host->handler().wrong_thread);
}

TEST(Vst3Bundle, KeldMidiControllerMovesItsParameterThroughTheMapping) {
    const auto host = load(ZT_KELD_VST3);
    ASSERT_NE(host, nullptr);
    void* found = nullptr;
    ASSERT_EQ(host->component()->queryInterface(reinterpret_cast<const char*>(vst3::IMidiMapping::iid.data()),
                                                &found),
              vst3::kResultOk);
    auto* mapping = static_cast<vst3::IMidiMapping*>(found);
    vst3::ParamID cc21 = 0;
    // Controller 21 drives the first quick control in the instant controller layout.
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 21, cc21), vst3::kResultTrue);
    mapping->release();
    const vst3::ParamID quick = fw::param_clap_id("qk1") & 0x7FFFFFFF;
    const double before = host->controller()->getParamNormalized(quick);

    ASSERT_TRUE(host->activate(48000, 256).has_value());
    std::vector<ParamPoint> sweep;
    for (int v = 0; v <= 127; ++v) sweep.push_back({cc21, v / 127.0, static_cast<std::uint64_t>(v) * 64});
    const auto input = testhost::audio_silence(48000, 2, 128 * 64);
    ASSERT_TRUE(vst3host::render(*host, input, 128 * 64, sweep).has_value());
    const double after = host->controller()->getParamNormalized(quick);
    EXPECT_NE(after, before);
    EXPECT_NEAR(after, 1.0, 0.02);
}

}  // namespace
