/*
 * Walks the CLAP plugin factory as a host would: fetch it by id, count the plugins, read a
 * descriptor, create an instance and destroy it. The plugin types share one do-nothing base and
 * differ only in their static descriptor function, so the results depend on how the library
 * handles descriptors, not on audio code. One library mixes a working descriptor with a throwing
 * one, the other holds the working one alone.
 */
#include "framework/clap_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "test_host.h"

namespace {

class Silent : public fw::Plugin {
  public:
    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override {
        // Static because the returned span only points at the array, which has to outlive the
        // call.
        static const std::array CONFIGS{fw::AudioPortConfig{.main_input = {"", 2}, .main_output = {"", 2}}};
        return CONFIGS;
    }
    fw::ParamList param_list() override { return {}; }
    bool initialize(const fw::AudioLayout&, const fw::BufferConfig&, fw::InitContext&) override {
        return true;
    }
    fw::ProcessStatus process(const fw::Buffer&, const fw::AuxBuffers&,
                              fw::ProcessContext&) noexcept override {
        return {};
    }
    std::vector<std::uint8_t> save_state() override { return {}; }
    bool load_state(std::span<const std::uint8_t>) override { return true; }
};

struct Good : Silent {
    static fw::PluginDescriptor descriptor() { return {.id = "test.good", .name = "Good"}; }
};
struct Broken : Silent {
    static fw::PluginDescriptor descriptor() { throw std::runtime_error("no descriptor"); }
};

const clap::clap_plugin_factory* factory_of(const void* factory) {
    return static_cast<const clap::clap_plugin_factory*>(factory);
}

// A descriptor that throws while the factory builds it must not take the host down: the
// library offers nothing, and asking again gives the same answer.
TEST(ClapEntry, ThrowingDescriptorLeavesAnEmptyFactory) {
    using Library = fw::ClapLibrary<Good, Broken>;
    const auto* factory = factory_of(Library::get_factory(clap::PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    test::TestHost host;
    // The second pass shows that the failed build leaves a stable result: still no plugins, and no
    // exception on a later call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(factory->get_plugin_count(factory), 0u);
        EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), nullptr);
        // The id belongs to Good, whose own descriptor is fine; it is still refused because Broken
        // sits in the same library.
        EXPECT_EQ(factory->create_plugin(factory, host.host(), "test.good"), nullptr);
    }
}

TEST(ClapEntry, WorkingDescriptorsAreListed) {
    using Library = fw::ClapLibrary<Good>;
    const auto* factory = factory_of(Library::get_factory(clap::PLUGIN_FACTORY_ID));
    EXPECT_EQ(factory->get_plugin_count(factory), 1u);
    const clap::clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "test.good");
    // With one plugin listed, index 1 is the first out of range and must give null.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    test::TestHost host;
    const clap::clap_plugin* plugin = factory->create_plugin(factory, host.host(), "test.good");
    ASSERT_NE(plugin, nullptr);
    plugin->destroy(plugin);
}

}  // namespace
