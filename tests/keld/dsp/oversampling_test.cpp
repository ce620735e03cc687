/*
 * Checks the 2x and 4x oversampling paths and the plain delay used when oversampling is off. Most
 * tests send a signal through a path with an identity function in place of the nonlinearity, so
 * what comes out shows the filters and the delay alone. From that they measure latency, gain at DC
 * and the response to sines. The last two tests compare the block kernels with the
 * sample-by-sample calls, history included, and check how a mode number and the global switch
 * choose the path.
 */
#include "keld/dsp/oversampling.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "support/kernel_builds.h"

namespace keld {
namespace {

const auto identity = [](float x) { return x; };

enum class Path { Off, X2, X4 };

// Both oversamplers are made anew on each call, so the signal starts from a fresh state and one
// test can't leak into the next. One sample goes out for each one in; only the 4x path uses the
// inner oversampler.
std::vector<float> run(Path path, const std::vector<float>& in) {
    Oversampler outer = oversampler_new(), inner = oversampler_new();
    std::vector<float> out;
    for (float x : in) {
        switch (path) {
            case Path::Off:
                out.push_back(os_run_off(outer, x, identity));
                break;
            case Path::X2:
                out.push_back(os_run_2x(outer, x, identity));
                break;
            case Path::X4:
                out.push_back(os_run_4x(outer, inner, x, identity));
                break;
        }
    }
    return out;
}

TEST(FirLowpassTaps, SymmetricWithUnitDcGain) {
    const auto h = fir_lowpass_taps();
    float sum = 0.0f;
    for (std::size_t i = 0; i < OS_TAPS; ++i) {
        EXPECT_NEAR(h[i], h[OS_TAPS - 1 - i], 1e-7f) << i;  // f32 sines: symmetric to rounding
        sum += h[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

TEST(Oversampling, OffPathDelaysExactlySixteen) {
    std::vector<float> in(64, 0.0f);
    in[3] = 1.0f;
    in[10] = -0.5f;
    const auto out = run(Path::Off, in);
    // The impulse at 3 comes out at 19 and the one at 10 at 26. The comparison is exact because
    // this path may delay the samples but not alter them.
    for (std::size_t n = 0; n < in.size(); ++n) EXPECT_EQ(out[n], n >= 16 ? in[n - 16] : 0.0f) << n;
}

// The paths delay by the whole samples the sections report (16 and 24), so that a path lines up
// with a dry copy delayed by the report: decimated on the odd 2x phase they came out half a sample
// (2x) and three quarters (4x) early.
TEST(Oversampling, ImpulseEnergyCentresOnTheReportedLatency) {
    struct Case {
        Path path;
        double centre;
    };
    for (const auto& c : std::array{Case{Path::X2, 16.0}, Case{Path::X4, 24.0}}) {
        std::vector<float> in(128, 0.0f);
        in[0] = 1.0f;
        const auto out = run(c.path, in);
        double moment = 0, energy = 0;
        for (std::size_t n = 0; n < out.size(); ++n) {
            // The centre is the mean sample index weighted by energy, the sum of n * y^2 over the
            // sum of y^2. It can show a shift of a fraction of a sample, which the position of the
            // highest sample could not.
            moment += n * double(out[n]) * out[n];
            energy += double(out[n]) * out[n];
        }
        EXPECT_NEAR(moment / energy, c.centre, 0.01) << (c.path == Path::X2 ? "2x" : "4x");
    }
}

TEST(Oversampling, DcSettlesAtUnity) {
    const std::vector<float> ones(200, 1.0f);
    for (Path p : {Path::X2, Path::X4}) EXPECT_NEAR(run(p, ones).back(), 1.0f, 1e-5f);
}

// Steady-state gain of the 2x path for a sine at `fraction` of the base rate.
double gain_db_2x(double fraction) {
    std::vector<float> in(4096);
    for (std::size_t n = 0; n < in.size(); ++n) in[n] = float(std::sin(2 * std::numbers::pi * fraction * n));
    const auto out = run(Path::X2, in);
    double in_e = 0, out_e = 0;
    // The first 1024 samples are left out so that the filters' start-up doesn't count. The path's
    // delay hardly matters, as the energies are summed over many cycles.
    for (std::size_t n = 1024; n < in.size(); ++n) {
        in_e += double(in[n]) * in[n];
        out_e += double(out[n]) * out[n];
    }
    // A ratio of energies takes 10 * log10, not 20: half the amplitude is a quarter of the energy,
    // about -6 dB.
    return 10 * std::log10(out_e / in_e);
}

TEST(Oversampling, TwoXResponse) {
    struct Case {
        double fraction, want_db, tol_db;
    };
    // The response is flat to within 0.03 dB up to 0.3 of the rate and then falls off: -12 dB at
    // 0.45 is about a quarter of the amplitude.
    for (const auto& c : std::array{Case{0.05, 0.0, 0.03}, Case{0.3, 0.0, 0.03}, Case{0.4, -3.8, 0.3},
                                    Case{0.45, -12.0, 0.6}}) {
        EXPECT_NEAR(gain_db_2x(c.fraction), c.want_db, c.tol_db) << c.fraction << " of the rate";
    }
}

// Runs of any length, one after another, give what the sample-by-sample calls give, bit for bit,
// and leave the same state behind, in each build of the kernels.
TEST(Oversampling, RunsMatchSampleBySampleCalls) {
    for (const InstructionSet set : test::kernel_builds()) {
        SCOPED_TRACE(test::build_name(set));
        const test::KernelBuild build(set);
        Oversampler up_one = oversampler_new(), up_run = oversampler_new();
        Oversampler down_one = oversampler_new(), down_run = oversampler_new();
        // The scratch space fits the longest run below: 300 samples make 600 at the doubled rate,
        // plus one filter length.
        std::vector<float> work(2 * 300 + OS_TAPS);
        std::size_t t = 0;
        // The oversamplers live through the whole list, so each run starts from the history the
        // one before left. The empty run must leave that history as it was.
        for (std::size_t n : {1u, 7u, 8u, 9u, 300u, 3u, 16u, 33u, 0u, 100u}) {
            std::vector<float> v(n), y(2 * n), z(2 * n), out(n);
            for (std::size_t i = 0; i < n; ++i, ++t) v[i] = std::sin(0.37f * static_cast<float>(t)) * 1.7f;
            for (std::size_t i = 0; i < 2 * n; ++i) z[i] = std::cos(0.11f * static_cast<float>(t + i)) - 0.2f;
            os_upsample_run(up_run, v, y, work);
            os_downsample_run(down_run, z, out, work);
            for (std::size_t i = 0; i < n; ++i) {
                const OsPair p = os_upsample(up_one, v[i]);
                EXPECT_EQ(p.y0, y[2 * i]) << "run of " << n << ", sample " << i;
                EXPECT_EQ(p.y1, y[2 * i + 1]) << "run of " << n << ", sample " << i;
                // Of each pair at the doubled rate, the first sample yields the output and the
                // second is only pushed into the history. Swapping the two calls would decimate on
                // the other phase.
                EXPECT_EQ(os_downsample(down_one, z[2 * i]), out[i]) << "run of " << n << ", sample " << i;
                os_decimator_push(down_one, z[2 * i + 1]);
            }
        }
        // Equal outputs so far don't prove equal state: a wrong history or position would only be
        // heard in a later run.
        EXPECT_EQ(up_one.up_hist, up_run.up_hist);
        EXPECT_EQ(up_one.up_pos, up_run.up_pos);
        EXPECT_EQ(down_one.down_hist, down_run.down_hist);
        EXPECT_EQ(down_one.down_pos, down_run.down_pos);
    }
}

TEST(OsFlags, AutoFollowsTheGlobalSwitch) {
    // Mode 0 follows the switch, 1 stays off even with the switch on, and 2 and 3 oversample
    // without it. 4x sets two_x as well, so two_x alone doesn't tell the two apart.
    EXPECT_FALSE(os_flags(0, false).two_x);
    EXPECT_TRUE(os_flags(0, true).two_x);
    EXPECT_FALSE(os_flags(1, true).two_x);
    EXPECT_TRUE(os_flags(2, false).two_x);
    EXPECT_FALSE(os_flags(2, false).four_x);
    EXPECT_TRUE(os_flags(3, false).four_x);
    EXPECT_TRUE(os_flags(3, false).two_x);
    EXPECT_TRUE(os_flags(9, true).two_x);
    EXPECT_FALSE(os_flags(9, true).four_x);
}

}  // namespace
}  // namespace keld
