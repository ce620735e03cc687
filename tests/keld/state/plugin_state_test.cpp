#include "keld/state/plugin_state.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace keld {
namespace {

TEST(PluginStateRecord, WritesCompactInByteOrderAndReadsBack) {
    PluginState state{"0.57.0",
                      {{"x2_gain", StoredParamValue::of_f32(-0.0f)},
                       {"b", StoredParamValue::of_i32(-7)},
                       {"a", StoredParamValue::of_f32(100.0f)},
                       {"on", StoredParamValue::of_bool(true)},
                       {"s", StoredParamValue{.kind = StoredParamValue::Kind::string, .text = "x\"y"}}},
                      {{"x2:preset-name", R"("B")"}, {"preset-name", R"("Init")"}, {"ab-slots", "{}"}}};
    const std::string text = plugin_state_json(state);
    EXPECT_EQ(text, R"({"version":"0.57.0","params":{"a":{"f32":100.0},"b":{"i32":-7},"on":{"bool":true},)"
                    R"("s":{"string":"x\"y"},"x2_gain":{"f32":-0.0}},"fields":{"ab-slots":"{}",)"
                    R"("preset-name":"\"Init\"","x2:preset-name":"\"B\""}})");
    EXPECT_EQ(plugin_state_parse(text), state);
}

TEST(PluginStateRecord, ReaderRefusesWhatIsNotARecord) {
    struct Case {
        std::string text;
        const char* error;  // nullptr: reads
    };
    const std::array cases{
        Case{R"({"params":{},"fields":{}})", nullptr},  // no version
        Case{R"({"fields":{},"extra":[1,{"a":2}],"params":{}} )", nullptr},
        Case{R"({"params":{"a":{"f32":1}},"fields":{}})", nullptr},  // an integer is a number
        Case{"", "syntax error"},
        Case{"[]", "not an object"},
        Case{R"({"params":{}})", "missing field `fields`"},
        Case{R"({"fields":{}})", "missing field `params`"},
        Case{R"({"params":{},"fields":{},"params":{}})", "duplicate field `params`"},
        Case{R"({"params":{"a":{"i32":1},"a":{"i32":1}},"fields":{}})", "duplicate field `a`"},
        Case{R"({"params":{},"fields":{"k":"1","k":"1"}})", "duplicate field `k`"},
        Case{R"({"params":{},"fields":{}} x)", "syntax error"},
        Case{R"({"version":1,"params":{},"fields":{}})", "version"},
        Case{R"({"params":[],"fields":{}})", "params"},
        Case{R"({"params":{},"fields":{"k":1}})", "fields.k"},
        Case{R"({"params":{"a":{"f32":"1"}},"fields":{}})", "params.a"},
        Case{R"({"params":{"a":{"i32":1.5}},"fields":{}})", "params.a"},
        Case{R"({"params":{"a":{"i32":2147483648}},"fields":{}})", "params.a"},
        Case{R"({"params":{"a":{"bool":1}},"fields":{}})", "params.a"},
        Case{R"({"params":{"a":{"f32":1e39}},"fields":{}})", "params.a"},
        Case{R"({"params":{"a":{"f64":1}},"fields":{}})", "unknown kind"},
        Case{R"({"params":{"a":{}},"fields":{}})", "params.a"},
        Case{R"({"params":{"a":{"f32":1,"i32":1}},"fields":{}})", "params.a"},
        Case{std::string(200, '[') + std::string(200, ']'), "nesting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const auto state = plugin_state_parse(c.text);
        if (c.error == nullptr) {
            EXPECT_TRUE(state.has_value()) << state.error();
        } else {
            ASSERT_FALSE(state.has_value());
            EXPECT_NE(state.error().find(c.error), std::string::npos) << state.error();
        }
    }
}

TEST(PluginStateStream, LengthIsCheckedBeforeAnythingIsRead) {
    const std::vector<std::uint8_t> bytes = state_stream_bytes("{}");
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(state_stream_text(bytes), "{}");

    std::vector<std::uint8_t> trailing = bytes;
    trailing.push_back('x');  // bytes after the text are not read
    EXPECT_EQ(state_stream_text(trailing), "{}");

    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        const char* error;
    };
    const auto length_prefix = [](std::uint64_t n) {
        std::vector<std::uint8_t> prefix(STATE_LENGTH_BYTES);
        for (std::size_t i = 0; i < STATE_LENGTH_BYTES; ++i)
            prefix[i] = static_cast<std::uint8_t>(n >> (8 * i));
        return prefix;
    };
    const std::array cases{
        Case{"empty", {}, "ends after 0"},
        Case{"short length", {2, 0, 0, 0}, "ends after 4"},
        Case{"truncated text", {3, 0, 0, 0, 0, 0, 0, 0, '{', '}'}, "announces 3 bytes but holds 2"},
        Case{"huge length", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "more than"},
        Case{"at the cap, text missing", length_prefix(MAX_STATE_TEXT_BYTES), "but holds 0"},
        Case{"just over the cap", length_prefix(MAX_STATE_TEXT_BYTES + 1), "more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = state_stream_text(c.stream);
        ASSERT_FALSE(text.has_value());
        EXPECT_NE(text.error().find(c.error), std::string::npos) << text.error();
    }
    // N = 0 is an empty text, which the record reader refuses.
    const std::vector<std::uint8_t> zero(8, 0);
    ASSERT_EQ(state_stream_text(zero), "");
    EXPECT_FALSE(plugin_state_parse(*state_stream_text(zero)).has_value());
}

}  // namespace
}  // namespace keld
