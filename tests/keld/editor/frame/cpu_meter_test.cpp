#include "keld/editor/frame/cpu_meter.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"

namespace keld::test_editor {
namespace {

class CpuMeter : public ControlsFixture, public ::testing::Test {
  protected:
    // Draws the meter with the group shares given (percent) and returns the vertices of the
    // bars' fill colour.
    int filled(std::initializer_list<float> shares) {
        std::size_t i = 2;  // cell 1 is the total, as the block entry writes it
        for (const float s : shares) state_->shared->section_cpu[i++].store(s);
        frame({}, [&] { cpu_meter(ui_, *state_, {20, 20, 620, 160}); });
        return vertices_of(current_palette()[ACCENT_3]);
    }
};

TEST_F(CpuMeter, AsksForMeasurementAndFillsOnlyBarsWithAPositiveShare) {
    EXPECT_EQ(filled({0.5f}), filled({0.5f}));
    EXPECT_EQ(state_->shared->cpu_probe.load(), 1);
    const int one = filled({0.5f, 0, 0});
    EXPECT_GT(one, 0);
    EXPECT_EQ(filled({0.5f, -3.0f, std::numeric_limits<float>::quiet_NaN()}), one);
    EXPECT_EQ(filled({15.0f, 30.0f, 20.0f}), 3 * one);
    // The total is no group's bar.
    state_->shared->section_cpu[1].store(50.0f);
    EXPECT_EQ(filled({0, 0, 0}), 0);
}

}  // namespace
}  // namespace keld::test_editor
