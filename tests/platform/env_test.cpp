/*
 * Checks how environment variables are read, how paths are joined, which base folders follow from
 * the variables, and that the millisecond clock never runs backwards. The tables run case by case;
 * those that need variables set them through a scoped helper whose destructor puts the old values
 * back. The environment belongs to the whole process, so each case has its own helper and leaves
 * nothing for the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/folders.h"

namespace {

// Sets (or unsets, for nullopt) environment variables for one test and restores them afterwards.
class ScopedEnv {
  public:
    // Keeps the name as a pointer, so it has to outlive the object; the callers pass literals. The
    // old value is copied before the change, since setenv may invalidate what getenv returned.
    void set(const char* name, std::optional<std::string> value) {
        const char* old = getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>{old} : std::nullopt});
        apply(name, value);
    }
    ~ScopedEnv() {
        // Undone in reverse, so a name set twice ends at its first value: from a to b to c, it
        // goes back to b and then to a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->name, it->value);
    }

  private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        // An empty string still sets the variable; only nullopt removes it.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};

TEST(EnvVar, OnlySetValidUtf8Counts) {
    struct Case {
        const char* label;
        std::optional<std::string> value;
        bool counts;
    };
    // The last three are well-formed in shape but not allowed in UTF-8: C0 AF would decode to "/",
    // ED A0 80 to U+D800 and F4 90 80 80 to U+110000. An empty value counts as set.
    const std::array cases{
        Case{"unset", std::nullopt, false},
        Case{"plain", "/home/u", true},
        Case{"empty", "", true},
        Case{"two-byte and four-byte", "/home/J\xC3\xBCrgen/\xF0\x9F\x8E\xA4", true},
        Case{"Latin-1 byte", "/home/J\xFCrgen", false},
        Case{"cut sequence", "/home/\xE2\x82", false},
        Case{"overlong slash", "/home\xC0\xAF", false},
        Case{"surrogate", "/home/\xED\xA0\x80", false},
        Case{"above U+10FFFF", "/home/\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv env;
        env.set("ZT_PLATFORM_TEST_VAR", c.value);
        const auto got = platform::env_var("ZT_PLATFORM_TEST_VAR");
        ASSERT_EQ(got.has_value(), c.counts);
        if (c.counts) {
            EXPECT_EQ(*got, *c.value);
        }
    }
}

TEST(Join, AddsSeparatorOnlyWhereMissing) {
    struct Case {
        const char* base;
        std::initializer_list<std::string_view> parts;
        const char* want;
    };
    // An absolute part is appended as text, where the / operator of std::filesystem would drop the
    // base and give "/etc". An empty base adds no leading separator, which would make the path
    // absolute.
    const std::array cases{
        Case{"/home/u", {"Quillmoor", "ZT KELD"}, "/home/u/Quillmoor/ZT KELD"},
        Case{"/home/u/", {"Quillmoor", "ZT KELD"}, "/home/u/Quillmoor/ZT KELD"},
        Case{".", {"Quillmoor", "ZT KELD", "settings.json"}, "./Quillmoor/ZT KELD/settings.json"},
        Case{"", {"Quillmoor"}, "Quillmoor"},
        Case{"/base", {"/etc"}, "/base//etc"},  // never escapes the base
        Case{"/base", {}, "/base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(platform::join(c.base, c.parts).native(), c.want);
    }
}

TEST(Folders, FollowTheVariablesInOrder) {
    struct Case {
        const char* label;
        std::optional<std::string> app_data, local_app_data, user_profile, home;
        std::string roaming;
        std::optional<std::string> local, profile;
    };
    const char* bad = "/x\xFF";
    // The roaming folder is APPDATA, then .config under HOME, then ".". The profile falls back
    // from USERPROFILE to HOME, while the local folder has no fallback. A value that is not valid
    // UTF-8 is passed over like an unset one.
    const std::array cases{
        Case{"all set", "/ad", "/lad", "/up", "/h", "/ad", "/lad", "/up"},
        Case{"only HOME", {}, {}, {}, "/home/u", "/home/u/.config", {}, "/home/u"},
        Case{"HOME with separator", {}, {}, {}, "/home/u/", "/home/u//.config", {}, "/home/u/"},
        Case{"nothing", {}, {}, {}, {}, ".", {}, {}},
        Case{"invalid ones skipped", bad, bad, bad, "/h", "/h/.config", {}, "/h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv env;
        env.set("APPDATA", c.app_data);
        env.set("LOCALAPPDATA", c.local_app_data);
        env.set("USERPROFILE", c.user_profile);
        env.set("HOME", c.home);
        EXPECT_EQ(platform::roaming_app_data_base().native(), c.roaming);
        const auto local = platform::local_app_data_base();
        EXPECT_EQ(local ? std::optional{local->native()} : std::nullopt, c.local);
        const auto profile = platform::user_profile_base();
        EXPECT_EQ(profile ? std::optional{profile->native()} : std::nullopt, c.profile);
    }
}

TEST(Folders, TempFolderExists) {
    EXPECT_TRUE(std::filesystem::is_directory(platform::temp_folder()));
    ScopedEnv env;
    env.set("TMPDIR", "/no/such/folder");
    // TMPDIR is set but names no existing folder, so the fixed folder is used.
    EXPECT_EQ(platform::temp_folder(), "/tmp");
}

TEST(Clock, MonotonicMsNeverGoesBack) {
    std::uint64_t last = platform::monotonic_ms();
    EXPECT_GT(last, 0u);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t now = platform::monotonic_ms();
        // Equal values are fine, since many calls fall within one millisecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
