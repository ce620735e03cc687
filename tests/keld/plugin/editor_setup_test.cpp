// What the plug-in restores into the shared state for its editor: MIDI map keys, ranges, modes
// and takeover, the normalised chain order and the time-sync slots.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string_view>

#include "keld/plugin/editor_setup.h"
#include "keld/presets/params_init.h"

namespace keld {
namespace {

TEST(ParseActionKey, AcceptsOnlyAPlainDecimalI32) {
    struct Case {
        std::string_view key;
        std::optional<std::int32_t> want;
    };
    const std::array cases{
        Case{"act:12:Open the tuner", 12},
        Case{"act:+7", 7},
        Case{"act:-3", -3},
        Case{"act:16777216", 16777216},
        Case{"act:2147483647", std::numeric_limits<std::int32_t>::max()},
        Case{"act:-2147483648", std::numeric_limits<std::int32_t>::min()},
        Case{"act:", std::nullopt},
        Case{"act:-", std::nullopt},
        Case{"act:+", std::nullopt},
        Case{"act:12a", std::nullopt},
        Case{"act:+-5", std::nullopt},
        Case{"act:++5", std::nullopt},
        Case{"act: 5", std::nullopt},
        Case{"act:2147483648", std::nullopt},
        Case{"act:99999999999999999999999", std::nullopt},
        Case{"act", std::nullopt},
        Case{"hpf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(parse_action_key(c.key), c.want);
    }
}

class EditorSetup : public ::testing::Test {
  protected:
    std::shared_ptr<KeldParams> params = keld_params_default(true);
    fw::ParamList list = param_map(*params);
    std::shared_ptr<SharedState> shared = shared_state_new(take_recorder_new(), build_pitch_histories());
};

TEST_F(EditorSetup, MidiMapRestoresTargetsRangesModesAndTakeover) {
    auto& f = params->fields;
    *f.midi_map.write() = {
        {1, "hpf"}, {2, "act:16777300:x"}, {3, "act:12a"}, {4, "no-such-id"}, {200, "out"}};
    *f.midi_map_opts.write() = {{1, -0.5f, 1.5f, 9}, {5, 0.25f, std::numeric_limits<float>::quiet_NaN(), 2}};
    *f.midi_takeover.write() = 7;
    shared->midi_links.learn_target = 40;
    restore_midi_map(f, list, *shared);

    EXPECT_EQ(shared->midi_links.target[1].load(), static_cast<std::int32_t>(*find_param_index(list, "hpf")));
    EXPECT_EQ(shared->midi_links.target[2].load(), 16777300);
    EXPECT_EQ(shared->midi_links.target[3].load(), NO_TARGET)
        << "a bad action number falls back to the id lookup";
    EXPECT_EQ(shared->midi_links.target[4].load(), NO_TARGET);
    EXPECT_EQ(shared->midi_links.target[200].load(),
              static_cast<std::int32_t>(*find_param_index(list, "out")));
    EXPECT_EQ(shared->midi_links.min[1].load(), 0.0f);
    EXPECT_EQ(shared->midi_links.max[1].load(), 1.0f);
    EXPECT_EQ(shared->midi_links.mode[1].load(), 3);
    EXPECT_EQ(shared->midi_links.min[5].load(), 0.25f);
    EXPECT_EQ(shared->midi_links.max[5].load(), 1.0f) << "a non-finite range end keeps its reset value";
    EXPECT_EQ(shared->midi_links.mode[5].load(), 2);
    EXPECT_EQ(shared->midi_takeover.load(), 2);
    EXPECT_EQ(shared->midi_links.learn_target.load(), NO_TARGET);
}

TEST_F(EditorSetup, BrokenLocksGiveTheDocumentedDefaults) {
    auto& f = params->fields;
    *f.midi_map.write() = {{1, "hpf"}};
    *f.midi_map_opts.write() = {{1, 0.2f, 0.8f, 1}};
    *f.midi_takeover.write() = 0;
    *f.chain_order.write() = {10, 9, 8};
    shared->midi_links.target[9] = 5;
    f.midi_map.lock().mark_broken();
    f.midi_map_opts.lock().mark_broken();
    f.midi_takeover.lock().mark_broken();
    f.chain_order.lock().mark_broken();
    f.ms_sync.lock().mark_broken();
    restore_midi_map(f, list, *shared);
    publish_chain_order(f, *shared);
    publish_time_sync(*params, *shared);

    EXPECT_EQ(shared->midi_links.target[1].load(), NO_TARGET);
    EXPECT_EQ(shared->midi_links.target[9].load(), NO_TARGET);
    EXPECT_EQ(shared->midi_links.min[1].load(), 0.0f);
    EXPECT_EQ(shared->midi_links.max[1].load(), 1.0f);
    EXPECT_EQ(shared->midi_takeover.load(), 2);
    const std::array<std::uint8_t, ORDER_LENGTH> default_order{0, 1, 2, 3, 12, 4, 13, 5, 6, 7, 8, 9, 10};
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i) EXPECT_EQ(shared->chain_order[i].load(), default_order[i]);
    for (const auto& slot : shared->tempo_sync.rows) EXPECT_EQ(slot.load(), -1);
}

TEST_F(EditorSetup, ChainOrderIsNormalisedAndTimeSyncFollowsTheList) {
    auto& f = params->fields;
    *f.chain_order.write() = {4, 3, 0, 1, 2, 5, 6, 7, 8, 9, 10};  // no pitch edit, no arp
    *f.ms_sync.write() = {{"rpre", 14}, {"hpf", 3}, {"trans", 0}};
    publish_chain_order(f, *shared);
    publish_time_sync(*params, *shared);

    const ChainOrder want = normalize_order(std::array<std::uint8_t, 11>{4, 3, 0, 1, 2, 5, 6, 7, 8, 9, 10});
    for (std::size_t i = 0; i < ORDER_LENGTH; ++i) EXPECT_EQ(shared->chain_order[i].load(), want[i]);
    EXPECT_EQ(shared->tempo_sync.rows[0].load(), 14);  // "rpre"
    EXPECT_EQ(shared->tempo_sync.rows[20].load(), 0);  // "trans"
    EXPECT_EQ(shared->tempo_sync.rows[1].load(), -1);  // "rbp": milliseconds
    // Without section copies the copies' rows keep their initial value.
    for (const auto& row : shared->tempo_sync.copy_rows)
        for (const auto& slot : row) EXPECT_EQ(slot.load(), 0);
}

}  // namespace
}  // namespace keld
