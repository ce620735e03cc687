#include "keld/plugin/settings_dump.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "keld/plugin/settings_snapshot.h"
#include "snapshot_fixture.h"

namespace keld {
namespace {

using SettingsDump = test_snapshot::SnapshotFixture;

TEST_F(SettingsDump, StartsWithTheRecordNameAndNamesSubRecords) {
    const std::string text = settings_dump(build_settings(src()));
    EXPECT_EQ(text.rfind("Settings { input_db: ", 0), 0u) << text.substr(0, 40);
    for (const char* name : {"Band {", "TuneSettings {", "HarmVoice {", "ArpSettings {", "ArpStep {",
                             "DblVoice {", "Tap {", "RevLayer {", "SlotSettings {", "MbBand {",
                             "SmoothSettings {", "RestoreSettings {", "PadFx {", "CopyOpt {", "throw: "}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

// Every bit of the record that changes its value (by the record's own field-by-field equality,
// which padding never touches) must change the text: no field is left out and no two values of a
// field print alike.
TEST_F(SettingsDump, EqualRecordsGiveEqualTextAndEveryFieldChangesIt) {
    set("aut_on", 1);  // the optional target engaged, so its value is part of the record
    set("hmix", 37.5f);
    const Settings base = build_settings(src());
    const Settings copy = base;
    const std::string base_text = settings_dump(base);
    ASSERT_EQ(settings_dump(copy), base_text);

    // Bit 0 of every byte: a bool stays a valid bool, every other field gets another value.
    std::size_t value_bytes = 0;
    for (std::size_t i = 0; i < sizeof(Settings); ++i) {
        alignas(Settings) std::array<unsigned char, sizeof(Settings)> raw;
        std::memcpy(raw.data(), &base, sizeof(Settings));
        raw[i] ^= 1u;
        Settings changed;
        std::memcpy(&changed, raw.data(), sizeof(Settings));
        if (changed == base) continue;  // padding
        ++value_bytes;
        EXPECT_NE(settings_dump(changed), base_text) << "byte " << i << " of " << sizeof(Settings);
    }
    EXPECT_GT(value_bytes, sizeof(Settings) / 2);
}

}  // namespace
}  // namespace keld
