// States from outside whose lists or texts are far larger than the product uses: each loads, is
// saved no larger than a fully used state, and the saved state loads again unchanged. The long
// field goes in through the state's field reader; the record around it adds nothing but time.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "keld/params/persisted_caps.h"
#include "keld/records/json_codec.h"
#include "keld/records/json_read.h"
#include "keld/records/profile_json.h"
#include "keld/state/state_record.h"
#include "platform/text.h"
#include "saved_state.h"

namespace keld {
namespace {

using test_state::SAVED_VERSION;
using test_state::text_of;
constexpr std::size_t MILLION = 1'000'000;
constexpr std::size_t TEXT_BYTES = 50'000'000;
// A fully used state is well below this; the field alone is what grows.
constexpr std::size_t SAVED_MAX_BYTES = std::size_t{4} << 20;

// "[e(0),e(1),...]" with `count` elements.
std::string list_text(std::size_t count, const std::function<std::string(std::size_t)>& element) {
    // The comma goes before each element except the first, so a count of 0 gives "[]" and no list
    // ends in a comma. With count 3 and the index as element the result is "[0,1,2]".
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += element(i);
    }
    return text + "]";
}

// The element is JSON text and goes in as it stands: "[]" with count 3 gives "[[],[],[]]", and a
// string element has to bring its own quotes.
std::string same(std::size_t count, std::string_view element) {
    return list_text(count, [&](std::size_t) { return std::string(element); });
}

// Two instances, each put back to a new instance's state before a case.
class StoredCaps : public ::testing::Test {
  protected:
    // Runs once per suite, so the cases of a suite share both instances. The fresh state is saved
    // here, before a case has touched either instance; taken later it would carry a case's data
    // into each reset.
    static void SetUpTestSuite() {
        loaded_ = keld_params_new(KeldParamsInit{}, false);
        again_ = keld_params_new(KeldParamsInit{}, false);
        fresh_ = state_save(*loaded_, SAVED_VERSION);
    }
    static void TearDownTestSuite() {
        loaded_.reset();
        again_.reset();
    }

    // Loads `text` into field `key` the way a state load does, saves, loads the saved state into
    // the other instance and saves again. Returns the saved field's text.
    static std::string load_save_load(const std::string& key, const std::string& text) {
        // Both instances are reset, not just the first. What an earlier case left in the second
        // could otherwise stand in for something the saved state fails to carry.
        EXPECT_TRUE(state_load(*loaded_, fresh_).has_value());
        EXPECT_TRUE(state_load(*again_, fresh_).has_value());
        deserialize_persisted_fields(*loaded_, FieldTexts{{key, text}});

        const std::vector<std::uint8_t> saved = state_save(*loaded_, SAVED_VERSION);
        EXPECT_LT(saved.size(), SAVED_MAX_BYTES);
        const auto loaded = state_load(*again_, saved);
        EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error());
        // Byte equality shows that loading and saving has settled: the caps cut nothing more on
        // the second pass and the entries keep their order.
        EXPECT_EQ(state_save(*again_, SAVED_VERSION), saved);

        const auto record = plugin_state_parse(text_of(saved));
        EXPECT_TRUE(record.has_value());
        // ASSERT macros need a function that returns void, so a failed parse is recorded by the
        // EXPECT above and this return keeps the empty record from being dereferenced.
        if (!record) return {};
        return record->fields.at(key);
    }

    // Static because the suite's set-up is static. The derived suites share these same members,
    // and each suite's set-up fills them anew.
    static std::shared_ptr<KeldParams> loaded_;
    static std::shared_ptr<KeldParams> again_;
    static std::vector<std::uint8_t> fresh_;
};
std::shared_ptr<KeldParams> StoredCaps::loaded_;
std::shared_ptr<KeldParams> StoredCaps::again_;
std::vector<std::uint8_t> StoredCaps::fresh_;

// Text that does not parse, or is not an array, gives SIZE_MAX. That never passes for a correct
// count, because rows that want SIZE_MAX skip the comparison.
std::size_t entries_of(const std::string& field) {
    const auto node = json_parse(field);
    if (!node || node->kind != JsonNode::Kind::array) return SIZE_MAX;
    return node->items.size();
}

// Every text in the value: at most a name's length, valid UTF-8.
void expect_short_texts(const JsonNode& n) {
    if (n.kind == JsonNode::Kind::string) {
        EXPECT_LE(n.text.size(), STORED_NAME_BYTES);
        EXPECT_TRUE(platform::is_valid_utf8(n.text));
    }
    // Object keys are held apart from the child values, so the recursion below would not reach
    // them.
    for (const std::string& key : n.keys) EXPECT_LE(key.size(), STORED_NAME_BYTES);
    for (const JsonNode& item : n.items) expect_short_texts(item);
}

// The text is a function, so a list of a million entries is built only when its own test runs, not
// for all rows at once. Keys may repeat: "macros" has one row for its outer list and one for a
// list inside an entry.
struct ListCase {
    std::string_view key;
    std::function<std::string()> text;
    std::size_t want;  // entries kept; SIZE_MAX when the list is nested
};

// One row per list, stored lists and lists inside records; each runs as a test of its own.
const std::array<ListCase, 35>& list_cases() {
    // Has to stay constexpr. The lambdas only pass it by value, so they capture nothing; an
    // ordinary local would be captured by reference and be gone when the static rows are called
    // after this function returns.
    constexpr auto n = MILLION;
    // Where an index is taken modulo something, the entries repeat after a while and also test
    // duplicates. For the section copies, i = 27 gives [6,3] and i = 28 starts again at [0,0], so
    // a million entries name only 28 different pairs.
    static const std::array<ListCase, 35> cases{{
        {"harm-snaps", [&] { return same(n, "[]"); }, HARM_SNAP_SLOTS},
        {"macros", [&] { return same(n, R"(["m",[]])"); }, STORED_MACROS},
        {"midi-map",
         [&] { return list_text(n, [](auto i) { return fmt::format(R"([{},"gain"])", i % 256); }); },
         STORED_MIDI_SLOTS},
        {"midi-map-opts",
         [&] { return list_text(n, [](auto i) { return fmt::format("[{},0.0,1.0,2]", i % 256); }); },
         STORED_MIDI_SLOTS},
        {"scenes", [&] { return same(n, "null"); }, SCENE_SLOTS},
        {"pad-cfg", [&] { return same(n, "[0,0.5,0.5,0.5,1.0]"); }, PAD_COUNT},
        {"locks", [&] { return list_text(n, [](auto i) { return fmt::format(R"("T{}")", i); }); },
         SECTION_COUNT},
        {"pitch-edits", [&] { return list_text(n, [](auto i) { return fmt::format("[{},0.5]", i); }); },
         STORED_PITCH_STEPS},
        {"pitch-capture", [&] { return list_text(n, [](auto i) { return fmt::format("[{},60.5]", i); }); },
         STORED_PITCH_STEPS},
        {"pitch-gains", [&] { return list_text(n, [](auto i) { return fmt::format("[{},-3.0]", i); }); },
         STORED_PITCH_STEPS},
        {"pitch-cuts", [&] { return list_text(n, [](auto i) { return fmt::format("{}", i); }); },
         STORED_PITCH_STEPS},
        {"pitch-fx", [&] { return list_text(n, [](auto i) { return fmt::format("[{},1]", i); }); },
         STORED_PITCH_STEPS},
        {"pitch-shifts", [&] { return list_text(n, [](auto i) { return fmt::format("[{},2.0]", i); }); },
         STORED_PITCH_STEPS},
        {"section-copies",
         [&] { return list_text(n, [](auto i) { return fmt::format("[{},{}]", i % 7, i / 7 % 4); }); },
         COPY_CELLS},
        {"section-copies-at",
         [&] { return list_text(n, [](auto i) { return fmt::format("[{},{},0]", i % 7, i / 7 % 4); }); },
         COPY_CELLS},
        {"section-copies-opts",
         [&] { return list_text(n, [](auto i) { return fmt::format("[{},{},{{}}]", i % 7, i / 7 % 4); }); },
         COPY_CELLS},
        {"section-copies-names", [&] { return same(n, R"([0,0,"n",0])"); }, COPY_CELLS},
        {"section-opts",
         [&] { return list_text(n, [](auto i) { return fmt::format("[{},{{}}]", i % 14); }); },
         SECTION_COUNT},
        {"scene-chains", [&] { return same(n, "null"); }, SCENE_SLOTS},
        {"copy-frozen", [&] { return same(n, "[0,0,[]]"); }, COPY_CELLS},
        {"arp-grid", [&] { return same(n, "{}"); }, ARP_STEP_COUNT},
        {"morph-path", [&] { return same(n, "[0.5,0.5]"); }, STORED_MORPH_POINTS},
        {"chain-order", [&] { return list_text(n, [](auto i) { return fmt::format("{}", i % 14); }); },
         ORDER_LENGTH},
        {"ms-sync",
         [&] {
             // The ids repeat every 21 entries: entry 21 names the same slot as entry 0. The
             // divisor must not exceed the length of the id table.
             return list_text(n, [](auto i) { return fmt::format(R"(["{}",1])", MS_SYNC_SLOT_IDS[i % 21]); });
         },
         MS_SYNC_SLOT_COUNT},
        {"section-names", [&] { return same(n, R"(["EQ","n"])"); }, SECTION_COUNT},
        {"preset-base", [&] { return same(n, R"(["gain",0.5])"); }, STORED_SNAPSHOT_VALUES},
        // Lists inside records.
        {"ab-slots", [&] { return R"({"active":0,"a":)" + same(n, R"(["gain",0.5])") + R"(,"b":[]})"; },
         SIZE_MAX},
        {"ab-slots", [&] { return R"({"active":0,"a":[],"b":[],"xa":{"arp_grid":)" + same(n, "{}") + "}}"; },
         SIZE_MAX},
        {"mod-cfg", [&] { return R"({"routes":)" + same(n, R"(["gain",0,0.5])") + "}"; }, SIZE_MAX},
        {"mod-cfg", [&] { return R"({"routes":[["gain",0,0.5,)" + same(n, "[0.5,0.5]") + "]]}"; }, SIZE_MAX},
        {"mod-cfg", [&] { return R"({"seq":[{"vals":)" + same(n, "0.5") + "}]}"; }, SIZE_MAX},
        {"mod-cfg", [&] { return R"({"off":)" + same(n, "3") + "}"; }, SIZE_MAX},
        {"macros", [&] { return R"([["m",)" + same(n, R"(["gain",0.0,1.0])") + "]]"; }, SIZE_MAX},
        {"chain-morph", [&] { return R"({"a":[)" + same(n, R"(["gain",0.5])") + ",[],[],[],[],[],[]]}"; },
         SIZE_MAX},
        {"theme-custom", [&] { return R"({"name":"t","slots":)" + same(n, "[1,2,3]") + "}"; }, SIZE_MAX},
    }};
    return cases;
}

// The parameter is an index into the rows, which the test body and the test's name both look up.
class StoredCapsList : public StoredCaps, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StoredCapsList, MillionEntriesLoadSaveAndLoadAgain) {
    const ListCase& c = list_cases()[GetParam()];
    {
        const std::string field = load_save_load(std::string(c.key), c.text());
        // In these rows the long list sits inside a record, so the number of top-level entries
        // says nothing about it. They rely on the round trip and on the size limits.
        if (c.want != SIZE_MAX) {
            EXPECT_EQ(entries_of(field), c.want);
        }
        // 1 MiB is 1,048,576 bytes. Even the shortest input, the "off" row with two bytes per
        // entry, is about 2,000,000 bytes, so a list saved uncut would fail here.
        EXPECT_LT(field.size(), std::size_t{1} << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, StoredCapsList, ::testing::Range<std::size_t>(0, list_cases().size()),
                         [](const auto& info) {
                             // The index comes first because googletest needs unique names and
                             // keys repeat: the two "macros" rows become 1_macros and 32_macros.
                             std::string name =
                                 fmt::format("{}_{}", info.param, list_cases()[info.param].key);
                             // Names of parameterized tests may hold only letters, digits and
                             // underscores, so "0_harm-snaps" becomes "0_harm_snaps".
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

struct TextCase {
    std::string_view key;
    std::string_view form;  // "{}" stands for the long text as a JSON string
};

// One byte, then two-byte characters, as a JSON string: a cut at an even byte count would split one.
std::string long_text() {
    // The size is two quotes, one 'a' and 25,000,000 pairs, 50,000,003 bytes in all. Filling with
    // quotes sets the first and last byte at once; the loop stops before the last one.
    std::string text(3 + TEXT_BYTES / 2 * 2, '"');
    text[1] = 'a';
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
        text[i] = '\xC3';  // é
        text[i + 1] = '\xA9';
    }
    return text;
}

// The forms are format strings, so braces that belong to the JSON are doubled:
// {{"name":{},"slots":[]}} becomes an object whose name is the long text. Each form has one place
// for that text, which brings its own quotes.
constexpr std::array<TextCase, 12> TEXT_CASES{{
    {"preset-name", "{}"},
    {"locks", "[{}]"},
    {"midi-map", "[[1,{}]]"},
    {"section-copies-names", "[[0,0,{},0]]"},
    {"section-names", R"([["EQ",{}]])"},
    {"theme-custom", R"({{"name":{},"slots":[]}})"},
    {"macros", "[[{},[]]]"},
    {"pad-cfg", "[[0,0.5,0.5,0.5,1.0,{}]]"},
    {"preset-base", "[[{},0.5]]"},
    {"mod-cfg", R"({{"routes":[[{},0,0.5]]}})"},
    {"ab-slots", R"({{"active":0,"a":[],"b":[],"xa":{{"preset_name":{}}}}})"},
    {"match-ref", "[{},PROFILE]"},
}};

class StoredCapsText : public StoredCaps, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StoredCapsText, FiftyMegabytesAreCutAtACharacter) {
    const TextCase& c = TEXT_CASES[GetParam()];
    const std::string profile = json_write_text(Profile{});
    const PluginState fresh = plugin_state_parse(text_of(fresh_)).value();
    {
        // The form is picked at run time, so it has to be wrapped in fmt::runtime to pass fmt's
        // compile-time check of format strings.
        std::string text = fmt::format(fmt::runtime(c.form), long_text());
        // The profile goes in after formatting, because its JSON braces would be read as format
        // fields. The long text holds no capital letters and so cannot match the marker.
        if (const auto at = text.find("PROFILE"); at != std::string::npos) text.replace(at, 7, profile);
        const std::string field = load_save_load(std::string(c.key), text);
        // Guards against an empty success: a reader that refused the whole text would leave the
        // fresh value, and that would pass the length checks below.
        EXPECT_NE(field, fresh.fields.at(std::string(c.key))) << "the long text was not taken in";
        const auto node = json_parse(field);
        ASSERT_TRUE(node.has_value());
        expect_short_texts(*node);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, StoredCapsText, ::testing::Range<std::size_t>(0, TEXT_CASES.size()),
                         [](const auto& info) {
                             std::string name = fmt::format("{}_{}", info.param, TEXT_CASES[info.param].key);
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

TEST_F(StoredCaps, NameKeepsEveryWholeCharacterThatFits) {
    ASSERT_TRUE(loaded_->fields.preset_name.load(long_text()).has_value());
    // Builds the longest prefix that ends on a whole character. Its size is 1 plus a multiple of
    // 2, so an odd cap is filled exactly and an even cap leaves one byte unused. The quotes of the
    // JSON text are not part of the name.
    std::string want = "a";
    while (want.size() + 2 <= STORED_NAME_BYTES) want += "\xC3\xA9";
    EXPECT_EQ(*loaded_->fields.preset_name.read(), want);
}

TEST_F(StoredCaps, EveryParameterIdFitsTheIdCap) {
    std::size_t count = 0;
    for (const auto& entry : param_map(*loaded_)) {
        // Strictly less: an id exactly as long as the cap fails.
        EXPECT_LT(entry.id.size(), STORED_ID_BYTES) << entry.id;
        ++count;
    }
    // The snapshot cap equals the number of parameters, so a snapshot of all of them fits with
    // nothing to spare. Adding or removing a parameter has to move the cap too.
    EXPECT_EQ(count, STORED_SNAPSHOT_VALUES);
}

}  // namespace
}  // namespace keld
