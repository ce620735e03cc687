// ZT KELD behind the CLAP adapter, driven as a host's audio thread drives it: what the host
// calls there between blocks (stop and start processing, reset) and the block in which a new
// quality mode arrives allocate nothing.

#include <gtest/gtest.h>

#include <memory>

#include "framework/clap_adapter.h"
#include "framework/test_host.h"
#include "keld/plugin/keld_plugin.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

constexpr std::uint32_t BLOCK = 512;

struct ClapInstance {
    ClapInstance() {
        clap = fw::clap_adapter_create(host.host(), &descriptor->clap, keld_plugin_default());
        EXPECT_TRUE(clap->init(clap));
        params = static_cast<const clap::clap_plugin_params*>(clap->get_extension(clap, clap::EXT_PARAMS));
        host.input.reserve(8);  // queuing an event must not count as the plug-in's allocation
    }
    ~ClapInstance() {
        clap->stop_processing(clap);
        clap->deactivate(clap);
        clap->destroy(clap);
    }

    // One block of a quiet sine-like ramp, with the events queued in `host.input`.
    void block() {
        for (std::uint32_t i = 0; i < BLOCK; ++i) {
            for (auto& channel : audio.in_data) channel[i] = 0.1f * static_cast<float>((i % 100)) / 100.0f;
        }
        const clap::clap_process p = audio.process(host, steady);
        steady += BLOCK;
        ASSERT_NE(clap->process(clap, &p), clap::PROCESS_ERROR);
        host.input.clear();
    }

    inline static const std::unique_ptr<fw::OwnedDescriptor> descriptor =
        fw::make_owned_descriptor(keld_descriptor());
    test::TestHost host;
    test::StereoBlock audio{BLOCK};
    const clap::clap_plugin* clap = nullptr;
    const clap::clap_plugin_params* params = nullptr;
    std::int64_t steady = 0;
};

TEST(KeldThroughClap, AudioThreadCallsBetweenBlocksAndAModeChangeAllocateNothing) {
    ClapInstance inst;
    ASSERT_TRUE(inst.clap->activate(inst.clap, 48000.0, 1, BLOCK));
    ASSERT_TRUE(inst.clap->start_processing(inst.clap));
    for (int b = 0; b < 8; ++b) inst.block();

    // "Latency Mode" to "Live": a new quality mode, which waits for the host's restart.
    clap::clap_id latmode = clap::INVALID_ID;
    for (std::uint32_t i = 0; i < inst.params->count(inst.clap); ++i) {
        clap::clap_param_info info{};
        ASSERT_TRUE(inst.params->get_info(inst.clap, i, &info));
        if (std::string_view(info.name) == "Latency Mode") latmode = info.id;
    }
    ASSERT_NE(latmode, clap::INVALID_ID);
    const auto live = test::param_event(0, latmode, 1.0);
    const int restarts_before = inst.host.restarts;

    const test::AllocationCounter count;
    inst.clap->stop_processing(inst.clap);
    ASSERT_TRUE(inst.clap->start_processing(inst.clap));
    inst.clap->reset(inst.clap);
    inst.block();
    inst.host.input.push_back(&live.header);
    inst.block();
    inst.block();
    EXPECT_EQ(count.count(), 0u);
    // The request reaches the host from the main thread.
    inst.clap->on_main_thread(inst.clap);
    EXPECT_EQ(inst.host.restarts, restarts_before + 1);
}

}  // namespace
}  // namespace keld
