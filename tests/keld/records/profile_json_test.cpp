/*
 * Checks that a voice profile survives being written as JSON and read back, and that unreadable
 * text is refused with a specific message. One sample profile feeds the tests, and a small text
 * editor derives variants from its written form by replacing or removing one member. Reading
 * returns either a profile or an error, so each test asserts which one it holds before looking
 * inside.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <fmt/format.h>

#include "keld/records/profile_json.h"

namespace keld {
namespace {

// The values are multiples of 0.25, which floats hold exactly, so the round trip can be compared
// with == and the text with fixed strings. Bands run from -2.0 up in steps of 0.25, and chroma
// repeats 0 to 4.
Profile sample_profile() {
    Profile p;
    for (std::size_t i = 0; i < PROFILE_BANDS; ++i) p.bands[i] = 0.25f * static_cast<float>(i) - 2.0f;
    for (std::size_t i = 0; i < PROFILE_CHROMA; ++i) p.chroma[i] = static_cast<float>(i % 5);
    p.level_db = -18.5f, p.range_db = 12.0f, p.crest_db = 14.25f, p.tail_db = -32.0f, p.side_db = -20.0f;
    p.noise_db = -71.5f, p.active_s = 42.5f, p.sib_hz = 6350.0f, p.pitch_hz = 196.0f;
    p.pitch_lo_hz = 164.5f, p.off_cents = 17.0f, p.sung = 0.75f, p.onsets_ps = 2.5f;
    p.plosives_pm = 3.0f, p.breaths_pm = 9.5f, p.breath_db = -24.0f, p.clip_frames = 7;
    return p;
}

// The text of a profile with one member replaced (or removed when `value` is empty).
std::string with_member(std::string_view name, std::string_view value) {
    const std::string text = json_write_text(sample_profile());
    const std::string key = fmt::format("\"{}\":", name);
    // The name must be a member of the written text, since the result of this search is used
    // unchecked.
    const auto start = text.find(key);
    // For an array the search for the end starts at its closing bracket, because the commas inside
    // it would otherwise be taken for the end of the member. A plain value has none, so the search
    // can start at the key.
    auto end = text.find_first_of(",}", text[start + key.size()] == '[' ? text.find(']', start) : start);
    if (value.empty()) {
        if (text[end] == ',') return text.substr(0, start) + text.substr(end + 1);
        return text.substr(0, start - 1) + text.substr(end);  // the last member: drop the comma before it
    }
    return text.substr(0, start) + key + std::string(value) + text.substr(end);
}

TEST(ProfileJson, WritesEveryMemberInOrderAndReadsItBack) {
    const Profile p = sample_profile();
    const std::string text = json_write_text(p);
    // Floats keep a decimal part even when whole, as in -2.0, while the integer clip_frames is
    // written as a bare 7.
    EXPECT_TRUE(text.starts_with(R"({"bands":[-2.0,-1.75,)")) << text;
    EXPECT_NE(text.find(R"("onsets_ps":2.5,"chroma":[0.0,1.0,)"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(R"("breath_db":-24.0,"clip_frames":7})")) << text;
    const auto back = json_read_text<Profile>(text);
    ASSERT_TRUE(back) << back.error().describe();
    EXPECT_EQ(*back, p);
    EXPECT_EQ(json_write_text(*back), text);
    EXPECT_EQ(json_read_text<Profile>(json_write_text(Profile{})), Profile{});
}

TEST(ProfileJson, ReadsOtherOrdersExtraKeysAndTheArrayForm) {
    const Profile p = sample_profile();
    // The same members with "clip_frames" first and an unknown one in between.
    const std::string reordered =
        "{\"clip_frames\":7,\"mood\":[1,{}]," + with_member("clip_frames", "").substr(1);
    // The array form: the members' values in order.
    std::string array = "[" + json_write_text(p.bands);
    for (float v : {p.level_db, p.range_db, p.crest_db, p.tail_db, p.side_db, p.noise_db, p.active_s,
                    p.sib_hz, p.pitch_hz, p.pitch_lo_hz, p.off_cents, p.sung, p.onsets_ps})
        array += fmt::format(",{}", v);
    // This completes the 19 elements: bands, thirteen numbers, chroma and these last four. The
    // bare 3 and -24 also show that float members accept whole numbers without a decimal part.
    array += "," + json_write_text(p.chroma) + ",3,9.5,-24,7]";
    for (const std::string& text : {reordered, array}) {
        SCOPED_TRACE(text);
        const auto back = json_read_text<Profile>(text);
        ASSERT_TRUE(back) << back.error().describe();
        EXPECT_EQ(*back, p);
    }
}

TEST(ProfileJson, RefusesWhatItCannotRead) {
    struct Case {
        std::string text;
        const char* error;
    };
    // The duplicate is reported although most other members are missing too, so repeats are caught
    // before the check for absent ones. A -1 for clip_frames has the right type but not a possible
    // value, whereas text in place of a number is a wrong type.
    const std::array cases{
        Case{with_member("sung", ""), "missing field `sung`"},
        Case{with_member("clip_frames", ""), "missing field `clip_frames`"},
        Case{R"({"sung":0.5,"sung":0.5})", "duplicate field"},
        Case{with_member("bands", "[1,2]"), "bands: invalid length 2, expected an array of 26 elements"},
        Case{with_member("clip_frames", "-1"), "clip_frames: invalid value"},
        Case{with_member("sung", "\"half\""), "sung: invalid type"},
        Case{"[[0]]", "invalid length 1, expected struct Profile with 19 elements"},
        Case{"null", "invalid type: null, expected struct Profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = json_read_text<Profile>(c.text);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().describe().find(c.error), std::string::npos) << read.error().describe();
    }
}

}  // namespace
}  // namespace keld
