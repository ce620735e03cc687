/*
 * Checks the complete list of top-level parameters: host order, kinds, flags, ranges, displayed
 * texts and the reading of typed text. build_top_level_params makes the parameter objects, and
 * top_level_specs gives the specs for the same rows in the same order, which lets a test see
 * whether a row has its own text functions. Both take an optional saved microphone that sets some
 * defaults. Most tests pass none, while the last one writes a file, loads it with load_my_mic and
 * rebuilds the list from it.
 */
#include "keld/params/top_level_params.h"

#include <gtest/gtest.h>

#include "support/temp_user_folders.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>

#include "keld/presets/my_mic.h"
#include "param_text.h"

namespace keld {
namespace {

// Searches in list order. An unknown id records a failure and yields a stand-by parameter, so the
// caller can carry on and report its other cases.
const fw::Param& find(const std::vector<TopLevelParam>& params, std::string_view id) {
    for (const auto& p : params)
        if (p.id == id) return *p.param;
    ADD_FAILURE() << "no parameter " << id;
    // Static because the function returns a reference, which would dangle if this were an ordinary
    // local.
    static const fw::BoolParam none(fw::BoolSpec{.name = "none"});
    return none;
}

// Value text of a plain value as the host shows it, unit included.
using test_params::text_at;

TEST(TopLevelParams, HostOrderCountsAndKinds) {
    const auto params = build_top_level_params(std::nullopt);
    // Has to stop the test when it fails, since the positions below index the list up to 337. The
    // total equals the kind counts at the end: 251 + 57 + 84 = 392.
    ASSERT_EQ(params.size(), 392u);
    EXPECT_EQ(params.front().id, "in");
    EXPECT_EQ(params.back().id, "xhigh");
    struct Position {
        std::size_t at;
        const char* id;
    };
    // First row of each table part, and the last row before the nested groups that follow it.
    constexpr std::array positions{Position{54, "aut_tgt"}, Position{55, "mac1"},  Position{114, "echoms"},
                                   Position{181, "arp_on"}, Position{215, "wdar"}, Position{216, "pad1"},
                                   Position{260, "mb_on"},  Position{307, "hhum"}, Position{308, "mt_on"},
                                   Position{337, "t_on"}};
    // Positions count from zero. A row added early in the table shifts the positions after it, and
    // pairs such as 54 and 55 or 307 and 308 show on which side of a border it went in.
    for (const auto& p : positions) EXPECT_EQ(params[p.at].id, p.id) << "position " << p.at;

    std::size_t floats = 0, ints = 0, bools = 0;
    std::set<std::string_view> ids;
    for (const auto& p : params) {
        SCOPED_TRACE(p.id);
        // insert reports false for an id already present. The set holds views into the ids, which
        // stay valid because the list is declared first and outlives it.
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id";
        EXPECT_GE(p.id.size(), 1u);
        // Ids are one to nine characters long and use lower-case letters, digits and underscores,
        // as the next check enforces.
        EXPECT_LE(p.id.size(), 9u);
        for (char c : p.id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << c;
        switch (p.param->kind()) {
            case fw::ParamKind::Float:
                ++floats;
                break;
            case fw::ParamKind::Int:
                ++ints;
                break;
            case fw::ParamKind::Bool:
                ++bools;
                break;
        }
    }
    // Pinned per kind, because a parameter that switched from int to float would leave the total
    // unchanged.
    EXPECT_EQ(floats, 251u);
    EXPECT_EQ(ints, 57u);
    EXPECT_EQ(bools, 84u);
}

TEST(TopLevelParams, FlagsAreBypassOnlyOnBypAndNotAutomatableOnFour) {
    const auto params = build_top_level_params(std::nullopt);
    // A parameter that is to be hidden from automation must be added here, or the exact comparison
    // below fails.
    const std::set<std::string_view> not_automatable{"latmode", "os_tone", "os_fx", "sm_lis"};
    for (const auto& p : params) {
        SCOPED_TRACE(p.id);
        // The bypass id is tested first, then the set, and the rest must have no flags at all.
        // Comparing the whole value and not a single bit also catches a flag set by mistake.
        const std::uint32_t want = p.id == "byp"                    ? fw::PARAM_BYPASS
                                   : not_automatable.contains(p.id) ? fw::PARAM_NOT_AUTOMATABLE
                                                                    : 0u;
        EXPECT_EQ(p.param->flags(), want);
    }
}

TEST(TopLevelParams, EveryDefaultLiesInsideItsRange) {
    // Walks the specs because they hold the range and default as declared. A bool spec has no
    // range and matches neither branch.
    for (const auto& [id, spec] : top_level_specs(std::nullopt)) {
        SCOPED_TRACE(id);
        if (const auto* f = std::get_if<fw::FloatSpec>(&spec)) {
            EXPECT_LE(f->range.min, f->default_value);
            EXPECT_LE(f->default_value, f->range.max);
            // Strictly less, so a range of zero width is refused even though its single value
            // would contain the default.
            EXPECT_LT(f->range.min, f->range.max);
        } else if (const auto* i = std::get_if<fw::IntSpec>(&spec)) {
            EXPECT_LE(i->range.min, i->default_value);
            EXPECT_LE(i->default_value, i->range.max);
            EXPECT_LT(i->range.min, i->range.max);
        }
    }
}

// plain is the value before normalizing, and want is the full text with its unit.
struct TextCase {
    const char* id;
    float plain;
    const char* want;
};

TEST(TopLevelParams, ValueTextsWithTheirUnits) {
    const auto params = build_top_level_params(std::nullopt);
    // Several pairs sit on both sides of a switch in the text: 16999 shows "17.0k" but 17000
    // "open", 0.99 has two decimals but 1 has one, and 20.5 is "Off" but 21 is "21 Hz". The unit
    // is appended to words too, hence "off dB". Some rows display a positive value with a minus
    // sign, so 40 on "grange" reads "-40 dB" and 0 on "busduck" reads "-0.0 dB".
    constexpr std::array cases{
        TextCase{"in", 0, "+0.0 dB"},
        TextCase{"revhc", 12000, "12.0k Hz"},
        TextCase{"lrel", 5, "5.0 ms"},
        TextCase{"lrel", 60, "60 ms"},
        TextCase{"outpan", -30, "L30"},
        TextCase{"outpan", 0.4f, "C"},
        TextCase{"grange", 40, "-40 dB"},
        TextCase{"hlead", -60, "off dB"},
        TextCase{"hlead", -6, "-6.0 dB"},
        TextCase{"micfromdb", 0, "generic pick"},
        TextCase{"micfromdb", 940, "slot 940 (empty)"},
        TextCase{"micfromsw", 1, "setting 2"},
        TextCase{"micfromsw", 31, "setting 32"},
        TextCase{"micfrom", 0, "Not sure / flat"},
        TextCase{"micdist", 12, "12 cm"},
        TextCase{"aut_tgt", -14, "-14.0 LUFS"},
        TextCase{"schpf", 20, "Off"},
        TextCase{"schpf", 120, "120 Hz"},
        TextCase{"knee", 0, "hard"},
        TextCase{"knee", 6, "6.0 dB"},
        TextCase{"ratio2", 2.5f, "2.5:1"},
        TextCase{"atk2", 0.1f, "0.1 ms"},
        TextCase{"atk2", 15, "15 ms"},
        TextCase{"chmorph", 0.5f, "50%"},
        TextCase{"dmrate", 6, "1/4"},
        TextCase{"droom", 6, "Star"},
        TextCase{"dsfreq", 6500, "6.5k Hz"},
        TextCase{"tilt", 0, "+0.0 dB"},
        TextCase{"thr2", -20, "-20.0 dB"},
        TextCase{"drsize", 10, "10.0 m"},
        TextCase{"echoptc", 0, "off"},
        TextCase{"echoptc", 7, "+7 st"},
        TextCase{"echoptc", -12, "-12 st"},
        TextCase{"apdiv", 0, "4 Bars"},
        TextCase{"apdiv", 15, "1/32"},
        TextCase{"apr", 0.25f, "0.25 Hz"},
        TextCase{"pncl", 100, "R100"},
        TextCase{"wdcl", 100, "W100"},
        TextCase{"rblc", 200, "200 Hz"},
        TextCase{"echot", 350, "350 ms"},
        TextCase{"echot", 1, "1.0 ms"},
        TextCase{"haas", 0, "0.0 ms"},
        TextCase{"arprat", 4, "1/2"},
        TextCase{"arprat", 13, "1/16"},
        TextCase{"arptone", 16999, "17.0k"},
        TextCase{"arptone", 17000, "open"},
        TextCase{"arptone", 300, "300"},
        TextCase{"arpfmt", 0, "+0.0 st"},
        TextCase{"arpgli", 60, "60 ms"},
        TextCase{"arpch", 21, "R&B Min11"},
        TextCase{"arpoct", 3, "3"},
        TextCase{"arpgrd", 2, "2.0 st"},
        TextCase{"wdar", 300, "W300"},
        TextCase{"mphx", 1, "100%"},
        TextCase{"mphrate", 0.99f, "0.99 Hz"},
        TextCase{"mphrate", 1, "1.0 Hz"},
        TextCase{"sglide", 4.9f, "off"},
        TextCase{"sglide", 8000, "8.0 s"},
        TextCase{"mphdiv", 1, "2 Bars"},
        TextCase{"busduck", 4, "-4.0 dB"},
        TextCase{"busduck", 0, "-0.0 dB"},
        TextCase{"hbtone", -40, "Dark 40"},
        TextCase{"rrsize", 0.5f, "0.50 s"},
        TextCase{"tmpbpm", 120, "120.0 BPM"},
        TextCase{"octupf", -6, "-6.0 st"},
        TextCase{"athrowev", 1, "Every 2nd"},
        TextCase{"mslc", 20.5f, "Off"},
        TextCase{"mslc", 21, "21 Hz"},
        TextCase{"rdrng", 6, "\u00b16 dB"},
        TextCase{"hrsize", 10, "10.0 m"},
        TextCase{"hmrate", 6, "1/4"},
        TextCase{"sm_mode", 1, "CUT"},
        TextCase{"mbr1", 3, "3.0:1"},
        TextCase{"mbxh", 4000, "4.0k Hz"},
        TextCase{"mbatk", 0.5f, "0.5 ms"},
        TextCase{"sm_lo", 200, "200%"},
        TextCase{"hmode", 1, "Scale"},
        TextCase{"hmode", 0, "Semitones"},
        TextCase{"gate", -80, "Off"},
        TextCase{"gate", -40, "-40 dB"},
        TextCase{"dbllcr", 12, "reso 12%"},
        TextCase{"mtamt", 0, "0.0%"},
        TextCase{"mtamt", -100, "-100.0%"},
        TextCase{"atk", 5, "5.0 ms"},
        TextCase{"rel", 120, "120 ms"},
        TextCase{"hpf", 90, "90 Hz"},
        TextCase{"tapmr", 0.3f, "0.30 Hz"},
        TextCase{"dblhcs", 3, "48 dB"},
        TextCase{"scale", 2, "Minor"},
        TextCase{"shift", 0, "+0 st"},
        TextCase{"shift", -24, "-24 st"},
        TextCase{"formant", 0, "+0.0 st"},
        TextCase{"disttype2", 11, "Off"},
        TextCase{"dlydiv", 14, "1/4"},
        TextCase{"dlyfb", 95, "95%"},
        TextCase{"rpre", 0, "0.0 ms"},
        TextCase{"rpre", 20, "20 ms"},
        TextCase{"chorate", 0.8f, "0.80 Hz"},
        TextCase{"xlow", 250, "250 Hz"},
        TextCase{"wlow", 300, "300%"},
        TextCase{"byp", 0, "Off"},
    };
    for (const auto& c : cases) {
        // Ids occur more than once in the table, so the trace names the value as well.
        SCOPED_TRACE(fmt::format("{} at {}", c.id, c.plain));
        const fw::Param& p = find(params, c.id);
        EXPECT_EQ(text_at(p, c.plain), c.want);
        // Typing back what the host shows must not move the value elsewhere. (A bool reads only
        // "on" and "true" as on.)
        if (p.kind() == fw::ParamKind::Bool) continue;
        // A text that cannot be read gives no value and is passed over. Where one is read, the
        // texts are compared and not the numbers, since display may round: 0.4 on "outpan" shows
        // "C", and reading "C" need not return 0.4.
        if (const auto typed = p.text_to_plain(c.want)) {
            EXPECT_EQ(p.plain_to_text(*typed), c.want);
        }
    }
}

// Pins points on the curves between plain and normalized values. For "arprat", 0.5/11 lies half a
// step above the lowest value on a range of eleven steps, and 4.5 has to become 5.
TEST(TopLevelParams, RangeMappings) {
    const auto params = build_top_level_params(std::nullopt);
    // The mix widths put 100 in the middle of the travel.
    EXPECT_FLOAT_EQ(find(params, "wdcl").plain_to_normalized(100), 0.5f);
    EXPECT_FLOAT_EQ(find(params, "wdcl").default_normalized(), 0.5f);
    // 200 is half-way between the centre 100 and the maximum 300, so it sits half-way along the
    // upper half of the travel: 0.5 + 0.25.
    EXPECT_FLOAT_EQ(find(params, "wdcl").plain_to_normalized(200), 0.75f);
    // Skew 2 on hlead: half-way up the range sits a quarter of the way along the travel.
    EXPECT_FLOAT_EQ(find(params, "hlead").plain_to_normalized(-30), 0.25f);
    // Integers round halves away from zero on the way back.
    EXPECT_EQ(find(params, "arprat").normalized_to_plain(0.5f / 11.0f), 5.0f);
    // "Output Pan" snaps to whole steps, halves away from zero: -0.5 arrives as -1.
    const auto& outpan = find(params, "outpan");
    // Formatting the normalized value, not the plain one, is what lets the snapping take effect
    // before the text is made.
    EXPECT_EQ(outpan.normalized_to_text(outpan.plain_to_normalized(-0.5f)), "L1");
}

TEST(TopLevelParams, TypedTextIsReadByPanParseOnlyOnOutputPan) {
    const auto params = build_top_level_params(std::nullopt);
    const auto& outpan = find(params, "outpan");
    // text_to_normalized returns an optional. An empty one never equals a number, so these
    // comparisons also prove that the text was accepted, here with a lower-case letter.
    EXPECT_EQ(outpan.text_to_normalized("l30"), outpan.plain_to_normalized(-30));
    EXPECT_EQ(outpan.text_to_normalized("C"), outpan.plain_to_normalized(0));
    EXPECT_EQ(outpan.text_to_normalized("R12"), outpan.plain_to_normalized(12));
    // A space between the letter and the number is refused, with no attempt to read the 25.
    EXPECT_FALSE(outpan.text_to_normalized("L 25"));
    // The section pans read plain numbers, and their own texts.
    const auto& pncl = find(params, "pncl");
    // Compares texts, so this holds whatever wording the section pan uses for -30, provided it can
    // read its own output.
    EXPECT_EQ(pncl.normalized_to_text(*pncl.text_to_normalized(pncl.plain_to_text(-30))),
              pncl.plain_to_text(-30));
    EXPECT_EQ(pncl.text_to_normalized("-30"), pncl.plain_to_normalized(-30));
}

// Plain size of one step of a parameter, for comparing a value read back from its text.
float one_step(const fw::Param& p) {
    // The step and the range are asked of the concrete float type, hence the cast. A parameter of
    // another kind gives a null pointer and falls through to the last line.
    if (const auto* f = dynamic_cast<const fw::FloatParam*>(&p)) {
        // The step is optional. Where it exists it is the tolerance, because a text may round by
        // up to that much.
        if (f->step()) return *f->step();
        return (f->range().max - f->range().min) * 1e-3f;  // continuous: a thousandth of the range
    }
    // Half a unit accepts the exact integer and rejects its neighbour, which would be 1 away.
    return 0.5f;  // ints and bools come back exactly
}

TEST(TopLevelParams, DefaultsReadBackFromTheirTextWhereTheTextParses) {
    const auto params = build_top_level_params(std::nullopt);
    // Joined with the parameters by index in the loop, which relies on both lists having the same
    // rows in the same order.
    const auto specs = top_level_specs(std::nullopt);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto& p = *params[i].param;
        SCOPED_TRACE(params[i].id);
        // Only texts that a reader exists for: a row's own reader, or the framework's default text.
        const bool own_reader =
            std::visit([](const auto& s) { return static_cast<bool>(s.from_text); }, specs[i].spec);
        // A spec without to_text falls back to the framework's own formatting, which the framework
        // can also read.
        const bool default_text = std::visit([](const auto& s) { return !s.to_text; }, specs[i].spec);
        // Skips rows that format their text themselves but bring no reader. The builder for
        // decibel values makes such specs: it sets to_text and leaves from_text empty.
        if (!own_reader && !default_text) continue;
        const std::string text = p.normalized_to_text(p.default_normalized());
        const auto back = p.text_to_normalized(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Compared on the plain scale so that the tolerance has the parameter's own units. On the
        // normalized scale a skewed range would stretch one step differently from place to place.
        EXPECT_NEAR(p.normalized_to_plain(*back), p.normalized_to_plain(p.default_normalized()), one_step(p))
            << text;
        ++checked;
    }
    // Guards the filter above: if it began to skip nearly every row, the loop would pass without
    // testing anything.
    EXPECT_GT(checked, 80u);  // bools, plain ints, framework-text floats and "outpan"
}

// The user's folders pointed at a fresh folder for one test, restored afterwards.
class SavedMicFolder : public ::testing::Test {
  protected:
    void write_my_mic(std::string_view text) {
        // The path has to be the place where load_my_mic looks under the user's home, or the cases
        // would run as if there were no file.
        const auto dir = folders_.home() / ".config" / "Quillmoor" / "ZT KELD";
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories(dir);
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the loader opens the file.
        std::ofstream(dir / "my_mic.txt") << text;
    }
    // A member of the fixture, and the framework builds a new fixture for each test, so the
    // redirected folders last exactly as long as one test.
    test::TempUserFolders folders_{"keld_params_test"};
};

TEST_F(SavedMicFolder, RecordedWithDefaultsFollowTheSavedMicrophone) {
    struct Case {
        // A null pointer and an empty string are separate cases: the first leaves no file, the
        // second writes a file with nothing in it.
        const char* file;  // nullptr: no file
        std::int32_t micfrom, micfromdb, micfromsw;
    };
    // A "generic:" line sets micfrom, and a "mic:" line sets micfromdb to the slot of the maker
    // and model, so the two are not set together. The third part of a "mic:" line is optional, and
    // lower-case names find their slot too. An unknown microphone, unreadable text, an empty file
    // and the number 8 all end at 0.
    constexpr std::array cases{
        Case{nullptr, 0, 0, 0},
        Case{"generic:5", 5, 0, 0},
        // No row has variant lists yet, so a stored setting falls back to 0.
        Case{"mic:shure|sm7b|3", 0, 817, 0},
        Case{"mic:Neumann|U 87 Ai", 0, 537, 0},
        Case{"mic:Nobody|Nothing|1", 0, 0, 0},
        Case{"garbage", 0, 0, 0},
        Case{"", 0, 0, 0},
        Case{"generic:8", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        std::error_code ec;
        // Removes what the previous case wrote, or a case without a file would read the old one.
        // The form with an error code does not throw on a file system error.
        std::filesystem::remove_all(folders_.home() / ".config", ec);
        if (c.file) write_my_mic(c.file);
        // The list is rebuilt per case because the saved microphone enters through the argument
        // and decides the defaults at that moment.
        const auto params = build_top_level_params(load_my_mic());
        // Reads the default the way a host would, from the normalized value. The cast drops a
        // fraction, which loses nothing as integer parameters come back as whole numbers.
        const auto value = [&](std::string_view id) {
            const auto& p = find(params, id);
            return static_cast<std::int32_t>(p.normalized_to_plain(p.default_normalized()));
        };
        EXPECT_EQ(value("micfrom"), c.micfrom);
        EXPECT_EQ(value("micfromdb"), c.micfromdb);
        EXPECT_EQ(value("micfromsw"), c.micfromsw);
        // The saved microphone describes the recording side, so the three target parameters must
        // stay at 0 in each case.
        EXPECT_EQ(value("micto"), 0);
        EXPECT_EQ(value("mictodb"), 0);
        EXPECT_EQ(value("mictosw"), 0);
    }
}

}  // namespace
}  // namespace keld
