// The check, the notice and the dismissal over a cache file in temporary user folders, with an
// injected fetcher and clock: no test here reaches the network.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>

#include "platform/atomic_file.h"
#include "support/temp_user_folders.h"
#include "update/update_cache.h"
#include "update/update_check.h"

namespace {

using namespace update;

constexpr std::int64_t NOW = 1'800'000'000;
const Product TARN{"zttarn", "1.2.0"};

// Temporary user folders with only HOME set, and a scripted server.
struct Fixture {
    test::TempUserFolders folders{"update_check"};
    std::string body = R"({"zttarn":{"version":"1.3.0","note":"Faster fit"}})";
    bool fail = false;
    int fetches = 0;
    std::optional<std::int64_t> now = NOW;

    Fixture() { folders.unset("LOCALAPPDATA"); }

    CheckContext context() {
        return {.url = "https://updates.test/version.json",
                .fetch = [this](const std::string& url,
                                const std::atomic<bool>&) -> std::expected<std::string, std::string> {
                    EXPECT_EQ(url, "https://updates.test/version.json");
                    ++fetches;
                    if (fail) return std::unexpected(std::string("offline"));
                    return body;
                },
                .now = [this] { return now; }};
    }
    void write_cache(const UpdateCache& cache) {
        ASSERT_TRUE(platform::write_file_atomic(cache_path(TARN.word), write_update_cache(cache)));
    }
    std::optional<UpdateCache> cache() {
        const auto text = platform::read_file(cache_path(TARN.word));
        if (!text) return std::nullopt;
        auto c = read_update_cache(*text);
        return c ? std::optional(*c) : std::nullopt;
    }
};

TEST(UpdateCheck, DataDirsFollowTheEnvironment) {
    test::TempUserFolders folders("update_dirs");
    folders.unset("LOCALAPPDATA");
    EXPECT_EQ(data_dirs(), std::vector{folders.home() / ".config" / "quillmoor-keld"});
    folders.set("LOCALAPPDATA", folders.root() / "local");
    EXPECT_EQ(data_dirs(), std::vector{folders.root() / "local" / "Quillmoor Keld"});
    folders.set("APPDATA", folders.root() / "roaming");
    EXPECT_EQ(data_dirs(), (std::vector{folders.root() / "roaming" / "Quillmoor Keld",
                                        folders.root() / "local" / "Quillmoor Keld"}));
    folders.unset("APPDATA");
    folders.unset("LOCALAPPDATA");
    folders.unset("HOME");
    ASSERT_EQ(data_dirs().size(), 1u);
    EXPECT_EQ(data_dirs()[0].filename(), "Quillmoor Keld");
    EXPECT_EQ(cache_path("zttarn").filename(), "updates-zttarn.json");
}

TEST(UpdateCheck, RunsOncePerDayUnlessForced) {
    struct Case {
        std::int64_t age;
        bool force, fetches;
    };
    for (const auto& c : {Case{86'399, false, false}, Case{86'400, false, true}, Case{10, true, true},
                          Case{-500, false, false}}) {
        SCOPED_TRACE(c.age);
        Fixture fx;
        fx.write_cache({static_cast<std::uint64_t>(NOW - c.age), "1.2.5", "old", "1.2.5"});
        check_for_update(TARN, c.force, fx.context());
        EXPECT_EQ(fx.fetches, c.fetches ? 1 : 0);
        const auto cache = fx.cache();
        ASSERT_TRUE(cache);
        const UpdateCache want =
            c.fetches ? UpdateCache{NOW, "1.3.0", "Faster fit", "1.2.5"}
                      : UpdateCache{static_cast<std::uint64_t>(NOW - c.age), "1.2.5", "old", "1.2.5"};
        EXPECT_EQ(*cache, want);
    }
}

TEST(UpdateCheck, NoReadableCacheChecksAtOnceAndAClocklessCheckWaits) {
    Fixture fx;
    ASSERT_TRUE(platform::write_file_atomic(cache_path(TARN.word), "{broken"));
    check_for_update(TARN, false, fx.context());
    EXPECT_EQ(fx.fetches, 1);
    EXPECT_EQ(fx.cache(), (UpdateCache{NOW, "1.3.0", "Faster fit", ""}));

    Fixture clockless;
    clockless.now.reset();
    check_for_update(TARN, false, clockless.context());
    EXPECT_EQ(clockless.fetches, 0);
}

TEST(UpdateCheck, FailuresLeaveTheCacheAsItWas) {
    for (const std::string body : {"not json", ""}) {
        Fixture fx;
        const UpdateCache before{1, "1.2.5", "", ""};
        fx.write_cache(before);
        fx.body = body;
        check_for_update(TARN, false, fx.context());
        EXPECT_EQ(fx.cache(), before);
    }
    Fixture fx;
    fx.fail = true;
    check_for_update(TARN, true, fx.context());
    EXPECT_FALSE(fx.cache());
}

TEST(UpdateCheck, AnAnswerWithoutTheProductIsStoredAsNoVersion) {
    Fixture fx;
    fx.body = R"({"ztkeld":{"version":"0.58"},"zttarn":{"version":7}})";
    check_for_update(TARN, true, fx.context());
    EXPECT_EQ(fx.cache(), (UpdateCache{NOW, "", "", ""}));
    EXPECT_FALSE(pending_update(TARN));
}

TEST(UpdateNotice, ShowsNewerVersionsUntilDismissed) {
    Fixture fx;
    EXPECT_FALSE(pending_update(TARN)) << "no cache, no notice";
    check_for_update(TARN, false, fx.context());
    EXPECT_EQ(pending_update(TARN), (PendingUpdate{"1.3.0", "Faster fit"}));
    EXPECT_FALSE(pending_update({"zttarn", "1.3.0"}));

    dismiss_update(TARN);
    EXPECT_FALSE(pending_update(TARN));
    EXPECT_EQ(fx.cache()->dismissed, "1.3.0");

    // A later check keeps the dismissal; a newer version shows again.
    fx.now = NOW + 86'400;
    fx.body = R"({"zttarn":{"version":"1.4.0","note":""}})";
    check_for_update(TARN, false, fx.context());
    EXPECT_EQ(fx.cache()->dismissed, "1.3.0");
    EXPECT_EQ(pending_update(TARN), (PendingUpdate{"1.4.0", ""}));
}

TEST(UpdateNotice, ComparesNumbersAgainstTheRunningVersion) {
    struct Case {
        std::string_view latest, running;
        bool notice;
    };
    const std::array cases{
        Case{"0.57.0", "0.57.0", false}, Case{"0.57.0.1", "0.57.0", true}, Case{"0.57", "0.57.0", false},
        Case{"1.10", "1.9", true},       Case{"", "0.57.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " against " + std::string(c.running));
        Fixture fx;
        fx.write_cache({NOW, std::string(c.latest), "", ""});
        EXPECT_EQ(pending_update({"zttarn", std::string(c.running)}).has_value(), c.notice);
    }
}

TEST(UpdateCheck, BackgroundCheckRunsOnceAndCancelsOnTheWayOut) {
    Fixture fx;
    std::atomic<bool> saw_cancel = false;
    {
        CheckContext ctx = fx.context();
        ctx.fetch = [&](const std::string&,
                        const std::atomic<bool>& cancel) -> std::expected<std::string, std::string> {
            while (!cancel.load()) std::this_thread::yield();  // a server that never answers
            saw_cancel = true;
            return std::unexpected(std::string("cancelled"));
        };
        BackgroundCheck check(TARN, ctx);
    }
    EXPECT_TRUE(saw_cancel);
    EXPECT_FALSE(fx.cache());
}

}  // namespace
