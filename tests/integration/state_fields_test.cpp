// One persisted field read from and written into a saved state: the rest of the record stays
// as it was, and a state or field the host cannot use is refused with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/state_fields.h"

namespace {

using namespace testhost;

// The stream starts with the text's length as eight bytes, lowest byte first, and the text follows
// with no terminator. A text of 300 characters (0x12C) starts with 0x2C, 0x01 and six zero bytes.
std::vector<std::uint8_t> stream(std::string_view text) {
    std::vector<std::uint8_t> out(8);
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(text.size() >> (8 * i));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The keys are out of alphabetical order (b before a, y before x), so a writer that sorts them
// fails the byte comparison below.
constexpr std::string_view RECORD =
    R"({"version":"1.0","params":{"b":{"f32":0.1},"a":{"i32":3}},"fields":{"y":"false","x":"[1,2]"}})";

TEST(StateFields, WritesOneFieldAndKeepsTheRest) {
    const auto field = field_assignment_parse(R"(y=[{"k":0.1}])");
    ASSERT_TRUE(field) << field.error();
    const auto written = state_with_field(stream(RECORD), *field);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(state_field(*written, "y").value_or(""), R"([{"k":0.1}])");
    // The value is JSON text kept inside a JSON string: its quotes are escaped in the stream,
    // while state_field gives them back unescaped.
    EXPECT_EQ(*written, stream(R"({"version":"1.0","params":{"b":{"f32":0.1},"a":{"i32":3}},)"
                               R"("fields":{"y":"[{\"k\":0.1}]","x":"[1,2]"}})"));
}

TEST(StateFields, RefusesWhatItCannotUse) {
    EXPECT_FALSE(field_assignment_parse("midi-map"));
    EXPECT_FALSE(field_assignment_parse("=[]"));
    // There is a name and a value here, but the value is not complete JSON.
    EXPECT_FALSE(field_assignment_parse("midi-map=[["));
    const auto y = *field_assignment_parse("y=1");
    const auto z = *field_assignment_parse("z=1");
    EXPECT_FALSE(state_with_field(stream(RECORD), z)) << "a field the state does not hold";
    EXPECT_FALSE(state_field(stream(RECORD), "z"));
    auto cut = stream(RECORD);
    // The length in front now counts one byte more than follows.
    cut.pop_back();
    EXPECT_FALSE(state_with_field(cut, y)) << "shorter than its length";
    EXPECT_FALSE(state_with_field(stream(R"({"params":{}})"), y)) << "no fields";
    EXPECT_FALSE(state_field(std::vector<std::uint8_t>{1, 2}, "y"));
}

}  // namespace
