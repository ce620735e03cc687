// The hand-over's contract: what the main side builds reaches the audio side whole, what the audio
// side lets go of is freed on the main side, a box for a stale key is never swapped in, and the
// audio side neither allocates nor frees.
#include "framework/handover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "support/alloc_counter.h"

namespace {

// Every element names the key the value was built for, and the length depends on it too, so a
// value mixed from two builds or swapped in half shows.
using Value = std::vector<std::uint64_t>;
Value build(std::uint64_t key) {
    return Value(16 + key, key);
}
bool whole(const Value& v, std::uint64_t key) {
    return v.size() == 16 + key && std::ranges::all_of(v, [&](std::uint64_t x) { return x == key; });
}

struct AudioCount {
    std::size_t allocations = 0, frees = 0;
};

// One audio-side step as the users make it: ask, take, swap the value in, hand the box back.
// Counts what the calling thread allocates and frees meanwhile.
bool audio_step(fw::Handover<Value>& h, Value& mine, std::uint64_t key, AudioCount& seen) {
    const test::AllocationCounter counter;
    h.ask(key);
    fw::HandoverBox<Value>* box = h.take();
    if (box != nullptr) {
        std::swap(mine, box->value);
        h.give_back(box);
    }
    seen.allocations += counter.count();
    seen.frees += counter.frees();
    return box != nullptr;
}

TEST(Handover, OnlyTheBoxForTheKeyAskedForIsSwappedInAndEveryBoxIsFreedOnTheMainSide) {
    struct Case {
        const char* name;
        std::uint64_t built_for;  // the key asked for when the main side builds
        std::uint64_t held;       // what the audio side holds, without a box, when it takes
        std::uint64_t asked;      // the key it asks for when it takes
        bool taken;
    };
    constexpr std::array cases{
        Case{"built for the key asked for", 3, 0, 3, true},
        Case{"another key asked for since", 3, 0, 5, false},
        Case{"asked back for the key held", 3, 0, 0, false},
        Case{"the key held already, switched to without a box", 3, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Handover<Value> h;
        Value mine;  // the audio side's own, holding key 0: nothing
        AudioCount seen;
        audio_step(h, mine, c.built_for, seen);
        h.serve(build);
        EXPECT_FALSE(h.asked()) << "a visit answers the request";

        h.hold(c.held);
        EXPECT_EQ(audio_step(h, mine, c.asked, seen), c.taken);
        if (c.taken) {
            EXPECT_TRUE(whole(mine, c.built_for)) << "reached the audio side whole";
            EXPECT_EQ(h.held(), c.built_for);
        } else {
            EXPECT_TRUE(mine.empty()) << "a stale box is never swapped in";
            EXPECT_EQ(h.held(), c.held);
        }
        EXPECT_TRUE(h.asked()) << "what went back asks for a visit";

        // The main side frees what came back (the box, and the value in it when it went back
        // unused) and builds what is asked for now.
        {
            const test::AllocationCounter counter;
            h.serve(build);
            EXPECT_EQ(counter.frees(), c.taken ? 1u : 2u);
        }
        const bool more = c.asked != h.held();
        const Value before = mine;
        EXPECT_EQ(audio_step(h, mine, c.asked, seen), more);
        if (more)
            EXPECT_TRUE(whole(mine, c.asked)) << "the key asked for arrives";
        else
            EXPECT_EQ(mine, before);

        EXPECT_EQ(seen.allocations, 0u);
        EXPECT_EQ(seen.frees, 0u);
    }
}

// Posts: the latest replaces one not taken, which the poster frees; the audio side takes the latest
// and hands back what it held, freed by the next post.
TEST(Handover, ThePostedLatestArrivesAndThePosterFreesTheRest) {
    fw::Handover<Value> h;
    Value mine;
    AudioCount seen;
    const auto take = [&] {
        const test::AllocationCounter counter;
        fw::HandoverBox<Value>* box = h.take_posted();
        if (box != nullptr) {
            std::swap(mine, box->value);
            h.give_back(box);
        }
        seen.allocations += counter.count();
        seen.frees += counter.frees();
        return box != nullptr;
    };
    h.post(build(1));
    {
        const test::AllocationCounter counter;
        h.post(build(2));
        EXPECT_EQ(counter.frees(), 2u) << "the post not taken, box and value";
    }
    ASSERT_TRUE(take());
    EXPECT_TRUE(whole(mine, 2));
    EXPECT_EQ(h.held(), 2u) << "posts are numbered";
    EXPECT_FALSE(take()) << "nothing new";
    {
        const test::AllocationCounter counter;
        h.post(build(3));
        EXPECT_EQ(counter.frees(), 1u) << "the box handed back, holding the empty value";
    }
    h.post(build(4));
    ASSERT_TRUE(take());
    EXPECT_TRUE(whole(mine, 4));
    EXPECT_EQ(seen.allocations, 0u);
    EXPECT_EQ(seen.frees, 0u);
}

// The two sides on two threads: the audio side changes its key after every swap, and now and then
// asks for a key it drops at once, so boxes built for it go back. It swaps in only whole values of
// the key it asks for, and allocates and frees nothing; the sanitizers watch the frees.
TEST(Handover, TwoThreadsSwapOnlyWholeValuesOfTheKeyAskedFor) {
    constexpr int SWAPS = 300;
    constexpr std::uint64_t KEYS = 5;
    fw::Handover<Value> h;
    std::atomic<bool> done{false};
    AudioCount seen;
    int wrong = 0;
    std::thread audio([&] {
        Value mine;
        std::uint64_t key = 1;
        for (int swaps = 0, tries = 0; swaps < SWAPS; ++tries) {
            if (tries % 7 == 0) audio_step(h, mine, key % KEYS + 1, seen);  // asked for and dropped
            if (audio_step(h, mine, key, seen)) {
                if (!whole(mine, key)) ++wrong;
                ++swaps;
                key = key % KEYS + 1;
            }
            std::this_thread::yield();
        }
        done = true;
    });
    while (!done) {
        h.serve(build);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(seen.allocations, 0u);
    EXPECT_EQ(seen.frees, 0u);
}

}  // namespace
