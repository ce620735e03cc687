#include "keld/presets/preset_pack.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/temp_user_folders.h"
#include "support/test_files.h"

namespace keld {
namespace {

class PresetPack : public ::testing::Test {
  protected:
    test::TempUserFolders folders_{"keld_preset_pack_test"};
};

TEST_F(PresetPack, ExportWritesThePrettyFormUnderASafeName) {
    std::vector<UserPresetData> presets{{"Lead", {{"speed", 20.0f}, {"air", 1.5f}, {"Zed", -3.0f}}},
                                        {"Empty", {}}};
    const auto path = export_pack("a/b:c", presets, {}, std::nullopt);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, packs_dir() / "a-b-c.ztkeld");
    // Ids in byte order ("Zed" before "air"), empty lists and maps inline, no final line break.
    EXPECT_EQ(test::file_bytes(*path), R"({
  "format": "ztkeld-pack-2",
  "name": "a/b:c",
  "presets": [
    {
      "name": "Lead",
      "values": {
        "Zed": -3.0,
        "air": 1.5,
        "speed": 20.0
      }
    },
    {
      "name": "Empty",
      "values": {}
    }
  ],
  "artists": [],
  "chains": [],
  "morph": null
})");

    // A second export of the same name replaces the file.
    ASSERT_TRUE(export_pack("a/b:c", {}, {}, std::nullopt));
    const auto again = read_pack_file(*path);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again->presets.empty());
    EXPECT_EQ(again->name, "a/b:c");
}

TEST_F(PresetPack, EverythingWrittenReadsBack) {
    Pack pack;
    pack.name = "Studio \u00E9";
    pack.presets = {{"P", {{"air", 0.25f}}}};
    pack.artists = {Artist{.name = "Ann",
                           .values = {{"key", 0.5f}},
                           .scenes = {std::nullopt, ParamSnapshot{{"mix", 1.0f}}, std::nullopt, std::nullopt},
                           .ver = 49}};
    ChainPreset chain;
    chain.name = "Chain";
    chain.order = {0, 1, 2};
    pack.chains = {chain};
    pack.morph =
        ChainMorph{.a = ChainSide{.vals = {{"air", 0.5f}}, .order = {2, 1}}, .b = ChainSide{}, .gen = 3};
    const auto back = pack_from_text(pack_text(pack));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, pack);
}

TEST_F(PresetPack, ReadersTakeOnlyWholeValidPacks) {
    struct Case {
        std::string_view what, text;
        bool reads;
    };
    const std::array cases{
        Case{"no chains, no morph", R"({"format":"old","name":"N","presets":[],"artists":[]})", true},
        Case{
            "keys in any order, unknown skipped",
            R"({"x":{"y":1},"artists":[],"presets":[{"values":{"a":1},"name":"P","z":0}],"name":"N","format":"f"})",
            true},
        Case{"no artists", R"({"format":"f","name":"N","presets":[]})", false},
        Case{"no presets", R"({"format":"f","name":"N","artists":[]})", false},
        Case{"preset without values", R"({"format":"f","name":"N","presets":[{"name":"P"}],"artists":[]})",
             false},
        Case{"a value that is no number",
             R"({"format":"f","name":"N","presets":[{"name":"P","values":{"a":"1"}}],"artists":[]})", false},
        Case{"a bad chain", R"({"format":"f","name":"N","presets":[],"artists":[],"chains":[{"name":5}]})",
             false},
        Case{"an artist without scenes",
             R"({"format":"f","name":"N","presets":[],"artists":[{"name":"A","values":[]}]})", false},
        Case{"a key given twice", R"({"format":"f","name":"N","name":"M","presets":[],"artists":[]})", false},
        Case{"an array at the top", R"(["f","N",[],[]])", false},
        Case{"not UTF-8", "{\"format\":\"f\",\"name\":\"\xC3\x28\",\"presets\":[],\"artists\":[]}", false},
        Case{"cut off", R"({"format":"f","name":"N","presets":[],"artists":[])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        const auto pack = pack_from_text(c.text);
        EXPECT_EQ(pack.has_value(), c.reads) << (pack ? "" : pack.error());
        if (pack) {
            EXPECT_TRUE(pack->chains.empty());
            EXPECT_FALSE(pack->morph);
        }
    }
}

TEST_F(PresetPack, AFolderNamedLikeAPackIsListedButDoesNotRead) {
    const auto folder = packs_dir() / "y.ztkeld";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(is_pack_file(folder));
    EXPECT_FALSE(read_pack_file(folder));
}

TEST(PackFileNames, OnlyTheExactExtensionCounts) {
    struct Case {
        std::string_view name;
        bool pack;
    };
    constexpr std::array cases{
        Case{"x.ztkeld", true},       Case{".ztkeld", true},       Case{"a.b.ztkeld", true},
        Case{"x.ZTKELD", false},      Case{"x.ztkeld.bak", false}, Case{"xztkeld", false},
        Case{"x.ztkeld.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(is_pack_file(std::filesystem::path("/p") / c.name), c.pack);
    }
}

}  // namespace
}  // namespace keld
