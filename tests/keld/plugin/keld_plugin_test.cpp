// The plug-in object: construction, the editor hook, pass-through before the engine exists, the
// link-registry release on drop, and many instances in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/param_list.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/link_registry.h"
#include "support/null_editor_host.h"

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
    EXPECT_EQ(plugin->shared()->midi_target[7].load(),
              static_cast<std::int32_t>(*find_param_index(list, "mac2")));
    for (std::size_t i = 0; i < MACRO_COUNT; ++i) {
        SCOPED_TRACE(i);
        const auto index = find_param_index(list, "mac" + std::to_string(i + 1));
        ASSERT_TRUE(index);
        EXPECT_EQ(plugin->macro_last()[i], list[*index].param->plain_value());
    }
    EXPECT_EQ(plugin->shared()->chain_order[4].load(), 12) << "the default order";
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
