// Macros, quick controls and frozen section copies: relative moves, re-anchoring after a rest,
// switches on a raise, the frozen hold, reports to the host and no allocation.
#include "keld/plugin/macro_controls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "keld/params/default_macros.h"
#include "own_moves_fixture.h"
#include "support/alloc_counter.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
// The cast drops any fraction of a sample, so the added one keeps a step of this length from
// falling short of the rest time.
constexpr auto REST = static_cast<std::uint32_t>(MOVE_REST_S * RATE) + 1;

using Macros = std::array<float, MACRO_COUNT>;
using Quicks = std::array<float, QUICK_COUNT>;

// Plays the part of one audio block. The macros run first and the block's length is counted as
// rest afterwards, so a step of REST samples ends a move only for the steps after it. The output
// is cleared on entry, so reported() sees just the latest step.
struct MacroRig : test_support::OwnMoves {
    MacroMoves moves;
    void step(const Macros& m, std::uint32_t n = 64) {
        out.clear();
        run_macros(moves, plugin->params().fields.macros, m, index, writer());
        macro_rest(moves, m, n, RATE);
    }
};

TEST(Macros, MoveShiftsTargetsFromTheirStartAndReanchorsAfterARest) {
    MacroRig r;
    *r.plugin->params().fields.macros.write() = {
        MacroDef{.name = "M", .targets = {{"rev", 0, 10}, {"nope", 0, 10}}}};
    r.set("rev", 3);
    r.step(Macros{});  // the first block only records
    EXPECT_FLOAT_EQ(r.plain("rev"), 3);

    // Half of the 0 to 10 span is added to the start value: 3 + 0.5 x 10 = 8. The id "nope"
    // matches no parameter and must not disturb the other target.
    r.step(Macros{50});
    EXPECT_NEAR(r.plain("rev"), 8, 1e-3);
    EXPECT_NEAR(r.reported("rev"), r.norm("rev"), 1e-6) << "the host hears the move";

    r.set("rev", 2);           // the user, between two moves
    r.step(Macros{50}, REST);  // 0.3 s of rest ends the move
    r.step(Macros{60});
    EXPECT_NEAR(r.plain("rev"), 3, 1e-3) << "2 + 0.1 x 10";

    // This overwrite must not become a new start. The move began at macro 50 with "rev" at 2, so
    // macro 70 gives 4; starting again from macro 60 would give 3.
    r.set("rev", 2);
    r.step(Macros{70});  // no rest: the move goes on from its first start value
    EXPECT_NEAR(r.plain("rev"), 4, 1e-3) << "a move goes on from its own start: 2 + 0.2 x 10";
}

TEST(Macros, SpaceFromTheDefaultsMovesItsFourTargetsByTheirSpanAndBack) {
    MacroRig r;
    *r.plugin->params().fields.macros.write() = default_macros();
    // The raised value is the start plus the target's whole span at macro 100, for example 10 + 37
    // = 47 for "rev".
    struct Target {
        const char* id;
        float start, raised;
    };
    const std::array<Target, 4> targets{{{"rev", 10, 47}, {"rsize", 30, 75}, {"dly", 5, 35}, {"dbl", 0, 55}}};
    for (const Target& t : targets) r.set(t.id, t.start);
    r.step(Macros{});
    r.step(Macros{100});
    for (const Target& t : targets) EXPECT_NEAR(r.plain(t.id), t.raised, 1e-3) << t.id;
    r.step(Macros{0}, 1000);  // back within 0.3 s
    for (const Target& t : targets) EXPECT_NEAR(r.plain(t.id), t.start, 1e-3) << t.id;

    MacroRig fresh;
    *fresh.plugin->params().fields.macros.write() = default_macros();
    // If the first block counted as a move from 0, a macro already standing at 100 would push
    // "rev" from 10 to 47.
    fresh.set("rev", 10);
    fresh.step(Macros{100});
    EXPECT_NEAR(fresh.plain("rev"), 10, 1e-3) << "the first block after creation only records";
}

TEST(Macros, BusyDefinitionsDelayTheMoveAndStillBlocksTakeNoLock) {
    MacroRig r;
    *r.plugin->params().fields.macros.write() = {MacroDef{.name = "M", .targets = {{"rev", 0, 100}}}};
    r.set("rev", 0);
    r.step(Macros{});
    {
        // Holding the write guard keeps the definitions locked, so the step cannot read them. The
        // scope ends before the next step, which releases the lock.
        auto held = r.plugin->params().fields.macros.write();
        r.step(Macros{25});
        EXPECT_FLOAT_EQ(r.plain("rev"), 0) << "busy: nothing this block";
    }
    // The macro value is the same as in the busy step. The move still happens because a block that
    // could not read the definitions must not mark the new value as seen.
    r.step(Macros{25});
    EXPECT_NEAR(r.plain("rev"), 25, 1e-3) << "the move is seen at the next block";

    auto held = r.plugin->params().fields.macros.write();
    // Counting starts after the guard is taken, so only the step itself is measured. With the
    // macro unchanged it has to finish under the held lock and report nothing.
    test::AllocationCounter allocations;
    r.step(Macros{25});
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(r.out.size(), 0u);
}

TEST(QuickControls, RaiseMovesTargetsAndSwitchesSectionsOnLoweringSwitchesNothing) {
    test_support::OwnMoves r;
    QuickMoves moves;
    // Only the third control varies; the other five stay at 50 and so never count as moved.
    const auto step = [&](float q3) {
        r.out.clear();
        run_quick_controls(moves, Quicks{50, 50, q3, 50, 50, 50}, 64, RATE, r.index, r.writer());
    };
    for (const char* id : {"s_on", "rev_on", "dly_on"}) r.set(id, 0);
    r.set("rev", 10);
    step(50);  // records
    step(100);
    EXPECT_NEAR(r.plain("rev"), 50, 1e-3) << "+40";
    for (const char* id : {"s_on", "rev_on", "dly_on"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(r.plain(id), 1.0f);
        EXPECT_EQ(r.reported(id), 1.0);
    }
    step(50);
    EXPECT_NEAR(r.plain("rev"), 10, 1e-3) << "back to its start";
    EXPECT_EQ(r.plain("rev_on"), 1.0f) << "switches stay on";

    // The section is switched off by hand first, so a switch wrongly triggered by the move from 50
    // down to 20 would show as 1.
    r.set("rev_on", 0);
    step(20);
    EXPECT_EQ(r.plain("rev_on"), 0.0f) << "a control moved down switches nothing";
}

TEST(FrozenCopies, HeldValuesReturnAndABusyListKeepsTheLastRead) {
    test_support::OwnMoves r;
    std::vector<FrozenValue> frozen;
    // Room for one entry per parameter is set aside here, so that filling the list later need not
    // allocate.
    frozen.reserve(r.list.size());
    // The mask starts full, so finding a single 1 after the call proves that the other entries
    // were cleared. The id "missing" has no index and leaves no mark.
    std::vector<std::uint8_t> mask(r.list.size(), 1);
    auto& field = r.plugin->params().fields.copy_frozen;
    *field.write() = {FrozenCopy{3, 1, {{"rev", 0.25f}, {"missing", 0.5f}}}};

    r.set_norm("rev", 0.9f);  // host automation
    hold_frozen_params(field, r.index, frozen, mask, r.writer());
    EXPECT_FLOAT_EQ(r.norm("rev"), 0.25f);
    EXPECT_NEAR(r.reported("rev"), 0.25, 1e-6);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 1);
    EXPECT_EQ(mask[r.at("rev")], 1);

    // The guard is held to the end of the test, so the second call cannot read the field and has
    // to restore 0.25 from what the first call left in the list.
    auto busy = field.write();
    r.set_norm("rev", 0.7f);
    test::AllocationCounter allocations;
    hold_frozen_params(field, r.index, frozen, mask, r.writer());
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_FLOAT_EQ(r.norm("rev"), 0.25f) << "the last good read is held";
}

}  // namespace
}  // namespace keld
