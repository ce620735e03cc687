#include "keld/state/state_record.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>

#include "keld/records/json_codec.h"
#include "keld/records/json_read.h"
#include "keld/state/preset_rename.h"
#include "keld/state/state_migration.h"
#include "saved_state.h"

namespace keld {
namespace {

using test_state::SAVED_VERSION;
using test_state::text_of;

fw::Param* param(KeldParams& params, std::string_view id) {
    for (const auto& entry : param_map(params))
        if (entry.id == id) return entry.param;
    return nullptr;
}

// Every parameter at a seeded random value, and fields of each kind edited, copies included.
void edit(KeldParams& params, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& entry : param_map(params)) entry.param->set_normalized(unit(rng));
    PersistedFields& f = params.fields;
    *f.preset_name.write() = "Edited \"one\"\n";
    *f.scenes.write() = {ParamSnapshot{{"gain", 0.25f}, {"dlydiv", 0.1f}}, std::nullopt, ParamSnapshot{},
                         std::nullopt};
    f.ab_slots.write()->a = ParamSnapshot{{"mix", 0.3f}};
    f.ab_slots.write()->active = 1;
    *f.chain_order.write() = {13, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    *f.ms_sync.write() = {MsSyncEntry{"dly", 7}};
    *f.midi_takeover.write() = 1;
    *f.pe_out.write() = 18446744073709551615u;
    *f.ui_scale.write() = 1.25f;
    *f.morph_path.write() = {{0.1f, 0.9f}};
    if (params.section_copies.copies.empty()) return;
    KeldParams& copy2 = *params.section_copies.copies.at(0);
    *copy2.fields.preset_name.write() = "Copy two";
    *copy2.fields.chain_locked.write() = true;
    *params.section_copies.copies.at(3)->fields.place_off.write() = 5;
}

std::vector<std::uint8_t> stream_of(std::string_view text) {
    return state_stream_bytes(text);
}

class StateRecord : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fresh_ = keld_params_new(KeldParamsInit{}, false);
        edited_ = keld_params_new(KeldParamsInit{}, false);
        edit(*edited_, 7);
    }
    static void TearDownTestSuite() {
        fresh_.reset();
        edited_.reset();
    }
    static std::shared_ptr<KeldParams> fresh_;
    static std::shared_ptr<KeldParams> edited_;
};
std::shared_ptr<KeldParams> StateRecord::fresh_;
std::shared_ptr<KeldParams> StateRecord::edited_;

TEST_F(StateRecord, NewInstanceWritesEveryParameterAndThe215FieldsInByteOrder) {
    const std::vector<std::uint8_t> stream = state_save(*fresh_, SAVED_VERSION);
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < 8; ++i) n |= std::uint64_t{stream[i]} << (8 * i);
    ASSERT_EQ(n, stream.size() - 8);
    const std::string text = text_of(stream);

    const auto root = json_parse(text, STATE_MAX_DEPTH);
    ASSERT_TRUE(root.has_value()) << root.error();
    ASSERT_EQ(root->keys, (std::vector<std::string>{"version", "params", "fields"}));
    EXPECT_EQ(root->items[0].text, "0.57.0");
    const JsonNode& params = root->items[1];
    const JsonNode& fields = root->items[2];
    EXPECT_EQ(params.keys.size(), INSTANCE_PARAM_COUNT);
    EXPECT_EQ(fields.keys.size(), 5 * PERSISTED_FIELD_COUNT);
    EXPECT_TRUE(std::ranges::is_sorted(params.keys));
    EXPECT_TRUE(std::ranges::is_sorted(fields.keys));
    EXPECT_EQ(fields.keys.front(), "ab-slots");
    EXPECT_EQ(fields.keys.back(), "x5:ui-scale");
    const auto name = std::ranges::find(fields.keys, "preset-name");
    ASSERT_NE(name, fields.keys.end());
    EXPECT_EQ(fields.items[static_cast<std::size_t>(name - fields.keys.begin())].text, "\"Init\"");
    EXPECT_NE(text.find(R"("preset-name":"\"Init\"")"), std::string::npos);
    EXPECT_NE(text.find(R"("editor-state":"{\"size\":[1240,954]}")"), std::string::npos);
    EXPECT_NE(text.find(R"("dlydiv":{"i32":14})"), std::string::npos);
    EXPECT_EQ(text.find_first_of(" \n\t\r"), std::string::npos);
}

TEST_F(StateRecord, NewInstanceStoresEveryFloatAtItsDefaultExactly) {
    const PluginState state = state_record_of(*fresh_, SAVED_VERSION);
    std::size_t floats = 0;
    for (const auto& entry : param_map(*fresh_)) {
        if (entry.param->kind() != fw::ParamKind::Float) continue;
        ++floats;
        const StoredParamValue& stored = state.params.at(entry.id);
        ASSERT_EQ(stored.kind, StoredParamValue::Kind::f32) << entry.id;
        EXPECT_EQ(stored.f32, static_cast<const fw::FloatParam&>(*entry.param).default_value()) << entry.id;
    }
    EXPECT_GT(floats, 1000u);
    EXPECT_EQ(state.params.at("f_7").f32, 1000.0f);
}

TEST_F(StateRecord, SaveLoadSaveIsByteIdentical) {
    for (KeldParams* source : {fresh_.get(), edited_.get()}) {
        const std::vector<std::uint8_t> saved = state_save(*source, SAVED_VERSION);
        auto target = keld_params_new(KeldParamsInit{}, false);
        edit(*target, 99);  // every value differs before the load
        ASSERT_TRUE(state_load(*target, saved).has_value());
        const std::vector<std::uint8_t> again = state_save(*target, SAVED_VERSION);
        EXPECT_EQ(text_of(again), text_of(saved));
        ASSERT_TRUE(state_load(*source, saved).has_value());
        EXPECT_EQ(state_save(*source, SAVED_VERSION), saved);
    }
}

TEST_F(StateRecord, RefusedStreamsChangeNothing) {
    const std::vector<std::uint8_t> before = state_save(*edited_, SAVED_VERSION);
    const std::string good = text_of(state_save(*fresh_, SAVED_VERSION));
    std::vector<std::uint8_t> truncated = stream_of(good);
    truncated.pop_back();
    std::vector<std::uint8_t> huge = stream_of(good);
    std::fill_n(huge.begin(), 8, 0xff);
    std::string duplicate = good;
    duplicate.insert(duplicate.size() - 1, R"(,"fields":{})");
    std::string repeated_param = good;
    repeated_param.replace(repeated_param.find(R"("params":{)") + 10, 0,
                           R"("gain":{"f32":1.0},"gain":{"f32":1.0},)");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
    };
    const std::array cases{
        Case{"empty", {}},
        Case{"length only", {4, 0, 0, 0, 0, 0, 0, 0}},
        Case{"N = 0", std::vector<std::uint8_t>(8, 0)},
        Case{"huge N", huge},
        Case{"truncated", truncated},
        Case{"trailing text", stream_of(good + " x")},
        Case{"duplicate member", stream_of(duplicate)},
        Case{"duplicate parameter", stream_of(repeated_param)},
        Case{"missing params", stream_of(R"({"version":"0.57.0","fields":{"preset-name":"\"X\""}})")},
        Case{"missing fields", stream_of(R"({"version":"0.57.0","params":{"gain":{"f32":1.0}}})")},
        Case{"a params value of the wrong JSON type",
             stream_of(R"({"params":{"gain":{"f32":true}},"fields":{}})")},
        Case{"garbage", {'G', 'A', 'R', 'B', 'A', 'G', 'E', '!', '!', '!'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state_load(*edited_, c.stream).has_value());
        EXPECT_EQ(state_save(*edited_, SAVED_VERSION), before);
    }
}

TEST(StateRecordFields, EachFieldAndParameterIsAppliedOnItsOwnTerms) {
    auto params = keld_params_new(KeldParamsInit{}, false);
    *params->fields.midi_takeover.write() = 1;
    *params->fields.harm_anchor.write() = 7;
    *params->section_copies.copies.at(0)->fields.preset_name.write() = "Copy";
    fw::Param& gain = *param(*params, "ldrv");  // any float parameter
    ASSERT_EQ(gain.kind(), fw::ParamKind::Float);
    const float gain_before = gain.unmodulated_normalized();
    const std::string text =
        R"({"version":"0.57.0","unknown":[1],"params":{)"
        R"("ldrv":{"bool":true},"nosuchid":{"f32":1.0},"dlydiv":{"i32":3},)"
        R"("x2_dlydiv":{"i32":2}},"fields":{)"
        R"("midi-takeover":"300","preset-name":"\"Main\"","x2:preset-name":"\"Second\"",)"
        R"("x6:preset-name":"\"Sixth\"","nonsense":"1","ui-scale":"1.3"}})";
    ASSERT_TRUE(state_load(*params, stream_of(text)).has_value());
    EXPECT_EQ(*params->fields.midi_takeover.read(), 1);  // "300" is no u8: the old value stays
    EXPECT_EQ(*params->fields.harm_anchor.read(), 7);    // not in the record: unchanged
    EXPECT_EQ(*params->fields.preset_name.read(), "Main");
    EXPECT_EQ(*params->section_copies.copies.at(0)->fields.preset_name.read(), "Second");
    for (std::size_t k = 1; k < params->section_copies.copies.size(); ++k)
        EXPECT_EQ(*params->section_copies.copies[k]->fields.preset_name.read(), "Init");
    EXPECT_EQ(*params->fields.ui_scale.read(), 1.3f);       // activation, not the load, sets it back
    EXPECT_EQ(gain.unmodulated_normalized(), gain_before);  // a switch value for a float parameter
    EXPECT_EQ(param(*params, "dlydiv")->plain_value(), 3.0f);
    EXPECT_EQ(param(*params, "x2_dlydiv")->plain_value(), 2.0f);

    // "fields" empty: no field changes, the parameters still apply.
    ASSERT_TRUE(
        state_load(*params, stream_of(R"({"version":"0.57.0","params":{"dlydiv":{"i32":4}},"fields":{}})"))
            .has_value());
    EXPECT_EQ(param(*params, "dlydiv")->plain_value(), 4.0f);
    EXPECT_EQ(*params->fields.preset_name.read(), "Main");
}

TEST(StateRecordFields, OlderRecordsAreMigratedBeforeTheyApply) {
    auto params = keld_params_new(KeldParamsInit{}, true);
    const PresetRename& row = PRESET_RENAMES.back();
    const std::string name_text = json_write_text(fmt::format("{}", row.legacy_name));
    struct Case {
        std::string version;
        std::int32_t dlydiv_in, dlydiv_out;
    };
    const std::array cases{Case{"0.24.3", 1, 5}, Case{"0.24.3", 14, 19}, Case{"", 0, 0}, Case{"0.25", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.version, c.dlydiv_in));
        PluginState record{c.version,
                           {{"dlydiv", StoredParamValue::of_i32(c.dlydiv_in)}},
                           {{"preset-base", R"([["rkk_1",0.5]])"},
                            {"ms-sync", R"([["dly",4],["pre",-1]])"},
                            {"preset-name", name_text}}};
        ASSERT_TRUE(state_load(*params, stream_of(plugin_state_json(record))).has_value());
        EXPECT_EQ(param(*params, "dlydiv")->plain_value(), static_cast<float>(c.dlydiv_out));
        const bool pre25 = version_before_0_25(c.version), pre44 = version_is_before(c.version, 0, 44);
        EXPECT_EQ(*params->fields.preset_base.read(),
                  (ParamSnapshot{ParamValue{"rkk_1", pre44 ? 0.4375f : 0.5f}}));
        EXPECT_EQ(*params->fields.ms_sync.read(),
                  (std::vector<MsSyncEntry>{MsSyncEntry{"dly", pre25 ? 5 : 4}, MsSyncEntry{"pre", -1}}));
        EXPECT_EQ(*params->fields.preset_name.read(), row.current_name);
    }
}

// The audio thread reads parameters and try-reads fields while the main thread loads a state;
// run under ThreadSanitizer to show the hand-over has no data race.
TEST(StateRecordThreads, LoadWhileTheAudioThreadReads) {
    auto params = keld_params_new(KeldParamsInit{}, true);
    auto other = keld_params_new(KeldParamsInit{}, true);
    edit(*other, 3);
    const std::vector<std::uint8_t> a = state_save(*params, SAVED_VERSION),
                                    b = state_save(*other, SAVED_VERSION);
    const fw::ParamList list = param_map(*params);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> reads{0};
    std::thread audio([&] {
        float sink = 0.0f;
        while (!stop.load(std::memory_order_relaxed)) {
            for (const auto& entry : list) sink += entry.param->plain_value();
            if (auto order = params->fields.chain_order.try_read()) sink += static_cast<float>(order->size());
            if (auto scenes = params->fields.scenes.try_read()) sink += static_cast<float>(scenes->size());
            if (auto sync = params->fields.ms_sync.try_read()) sink += static_cast<float>(sync->size());
            reads.fetch_add(1, std::memory_order_relaxed);
        }
        EXPECT_TRUE(std::isfinite(sink));
    });
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(state_load(*params, i % 2 ? a : b).has_value());
    stop = true;
    audio.join();
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(state_save(*params, SAVED_VERSION), a);
}

}  // namespace
}  // namespace keld
