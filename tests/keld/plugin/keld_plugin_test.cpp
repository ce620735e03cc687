// The plug-in object: construction, the editor hook, pass-through before the engine exists, the
// link-registry release on drop, many instances in a row, and the daily update check that the
// first activation starts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <expected>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/param_list.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/link_registry.h"
#include "support/null_editor_host.h"
#include "support/temp_user_folders.h"
#include "update/update_cache.h"
#include "update/update_check.h"

namespace keld {
namespace {

TEST(KeldPlugin, ConstructionBuildsTheWholeParameterSetAndSharedState) {
    const auto plugin = keld_plugin_default();
    const fw::ParamList list = plugin->param_list();
    EXPECT_EQ(list.size(), INSTANCE_PARAM_COUNT);
    EXPECT_TRUE(fw::check_param_list(list).has_value());
    EXPECT_EQ(list.front().id, "in");
    EXPECT_EQ(list.back().id, "xhigh");
    EXPECT_EQ(plugin->params().section_copies.copies.size(), SECTION_COPY_COUNT);
    EXPECT_EQ(plugin->persisted_fields().size(), PERSISTED_FIELD_COUNT);
    ASSERT_NE(plugin->shared(), nullptr);
    for (const auto& h : plugin->shared()->pitch_histories) EXPECT_NE(h, nullptr);
    for (const auto& p : plugin->midi_pickup()) EXPECT_TRUE(std::isnan(p.last) && !p.engaged);
    for (const float m : plugin->macro_last()) EXPECT_TRUE(std::isnan(m));
}

TEST(KeldPlugin, EditorHookPreparesTheSharedStateOnce) {
    const auto plugin = keld_plugin_default();
    auto& f = plugin->params().fields;
    *f.ui_scale.write() = 1.5f;
    *f.midi_map.write() = {{7, "mac2"}};
    test::NullEditorHost host;
    EXPECT_EQ(plugin->create_editor(host), nullptr) << "no editor exists yet";
    EXPECT_EQ(*f.ui_scale.read(), 0.9f);
    const fw::ParamList list = plugin->param_list();
    EXPECT_EQ(plugin->shared()->midi_links.target[7].load(),
              static_cast<std::int32_t>(*find_param_index(list, "mac2")));
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) {
        SCOPED_TRACE(i);
        const auto index = find_param_index(list, "mac" + std::to_string(i + 1));
        ASSERT_TRUE(index);
        EXPECT_EQ(plugin->macro_last()[i], list[*index].param->plain_value());
    }
    EXPECT_EQ(plugin->shared()->chain_order[4].load(), 12) << "the default order";
}

class QuietHost final : public fw::HostServices {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

// A fresh instance in an empty user folder: its first activation asks the version file once (a
// second activation does not ask again) and stores the answer in ZT KELD's own update cache,
// which the editor's notice reads. The fetcher stands in for the network.
TEST(KeldPlugin, FirstActivationRunsTheDailyUpdateCheckOnce) {
    test::TempUserFolders folders("keld_update_check");
    folders.unset("LOCALAPPDATA");
    const auto fetches = std::make_shared<std::atomic<int>>(0);
    {
        auto plugin = keld_plugin_default();
        plugin->set_update_context(
            {.url = "https://updates.test/version.json",
             .fetch = [fetches](const std::string& url, const std::atomic<bool>&) {
                 ++*fetches;
                 EXPECT_EQ(url, "https://updates.test/version.json");
                 return std::expected<std::string, std::string>(
                     R"({"ztkeld":{"version":"9.1.0","note":"Faster tuner"},"zttarn":{"version":"2.0"}})");
             }});
        QuietHost host;
        fw::LatencyReport latency;
        fw::InitContext init{latency, host};
        for (const float rate : {48000.0f, 44100.0f})
            ASSERT_TRUE(plugin->initialize(keld_audio_port_configs()[1],
                                           {.sample_rate = rate, .max_block = 256}, init));
    }  // the instance waits for its check's thread as it goes
    EXPECT_EQ(fetches->load(), 1);
    std::ifstream file(update::cache_path(KELD_PRODUCT_WORD));
    ASSERT_TRUE(file) << "no update cache at " << update::cache_path(KELD_PRODUCT_WORD);
    std::stringstream text;
    text << file.rdbuf();
    const auto cache = update::read_update_cache(text.str());
    ASSERT_TRUE(cache) << cache.error();
    EXPECT_EQ(cache->latest, "9.1.0");
    EXPECT_EQ(cache->note, "Faster tuner");
    EXPECT_GT(cache->checked_at, 0u);
}

TEST(KeldPlugin, ProcessLeavesTheAudioUntouched) {
    auto plugin = keld_plugin_default();
    std::vector<float> left{0.1f, -0.2f, 0.3f}, right{1.0f, 0.0f, -1.0f};
    const std::vector<float> left_in = left, right_in = right;
    std::array<float*, 2> channels{left.data(), right.data()};
    const fw::Buffer main{channels, 3};
    fw::Transport transport;
    fw::OutputEvents out;
    fw::LatencyReport latency;
    fw::ProcessContext context{transport, {}, out, latency};
    EXPECT_EQ(plugin->process(main, {}, context).kind, fw::ProcessStatus::Kind::Normal);
    EXPECT_EQ(left, left_in);
    EXPECT_EQ(right, right_in);
    EXPECT_EQ(out.size(), 0u);
}

TEST(KeldPlugin, DropReleasesTheLinkSlot) {
    const auto slot = [] {
        auto plugin = keld_plugin_default();
        const auto claimed = link_registry_claim();
        EXPECT_TRUE(claimed);
        plugin->set_link_slot(claimed);
        link_registry_slots()[*claimed].role = 1;
        link_registry_slots()[*claimed].level = 0.5f;
        return claimed;
    }();
    ASSERT_TRUE(slot);
    const LinkSlot& s = link_registry_slots()[*slot];
    EXPECT_EQ(s.in_use.load(), 0);
    EXPECT_EQ(s.role.load(), 0);
    EXPECT_EQ(s.level.load(), 0.0f);
    EXPECT_EQ(s.number.load(), *slot + 1) << "a released slot keeps its number until claimed again";
}

TEST(LinkRegistry, ThirtyTwoSlotsThenNone) {
    std::vector<std::size_t> held;
    while (const auto slot = link_registry_claim()) held.push_back(*slot);
    EXPECT_EQ(held.size(), LINK_SLOT_COUNT);
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(link_registry_slots()[held[i]].number.load(), i + 1);
    link_registry_release(LINK_SLOT_COUNT);  // beyond the table: ignored
    link_registry_release(5);
    EXPECT_EQ(link_registry_claim(), std::optional<std::size_t>(5));
    for (const std::size_t i : held) link_registry_release(i);
}

// Under AddressSanitizer the leak check at exit covers every one of them.
TEST(KeldPlugin, FiftyInstancesInARow) {
    test::NullEditorHost host;
    for (int i = 0; i < 50; ++i) {
        auto plugin = keld_plugin_default();
        (void)plugin->create_editor(host);
    }
}

}  // namespace
}  // namespace keld
