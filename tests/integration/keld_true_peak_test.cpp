// True-peak limiting through the CLAP boundary: with "True Peak Limiting" on (the default), loud
// noise, a square wave and the vocal take come out with their true peaks, read by 4x and 8x
// oversampled peak readers, within 0.1 dB of the ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "keld_in_host.h"

namespace {

using namespace testhost;

using test::keld_in_host::RATE;

// Modified Bessel function of the first kind, order 0 (its power series).
double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Peak magnitude of x read at `factor` points per sample by a Kaiser-windowed sinc (64 taps a
// point, flat within 0.01 dB up to 0.45 of the rate), and the peak of every second point.
struct TruePeaks {
    double x8 = 0.0, x4 = 0.0;
};
TruePeaks true_peaks(std::span<const float> x) {
    constexpr int HALF = 32, FACTOR = 8;
    constexpr double BETA = 6.0;
    std::array<std::array<double, 2 * HALF>, FACTOR> taps{};
    for (int k = 0; k < FACTOR; ++k) {
        double sum = 0.0;
        for (int m = -HALF + 1; m <= HALF; ++m) {
            const double t = m - static_cast<double>(k) / FACTOR;
            const double sinc =
                std::fabs(t) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            const double u = t / HALF;
            const double w = bessel_i0(BETA * std::sqrt(std::max(0.0, 1.0 - u * u))) / bessel_i0(BETA);
            taps[k][m + HALF - 1] = sinc * w;
            sum += sinc * w;
        }
        for (double& h : taps[k]) h /= sum;
    }
    TruePeaks p;
    for (std::size_t i = HALF; i + HALF < x.size(); ++i) {
        for (int k = 0; k < FACTOR; ++k) {
            double y = 0.0;
            for (int m = -HALF + 1; m <= HALF; ++m) y += taps[k][m + HALF - 1] * x[i + m];
            p.x8 = std::max(p.x8, std::fabs(y));
            if (k % 2 == 0) p.x4 = std::max(p.x4, std::fabs(y));
        }
    }
    return p;
}

double db(double x) {
    return 20.0 * std::log10(std::max(x, 1e-12));
}

enum class Kind { Noise, Square, Voice };
struct Case {
    const char* name;
    Kind kind;
    double gain_db;  // over full scale
    bool bare;       // every section off: the signal meets the output stage as it came in
};

Audio make_input(Kind kind, double gain_db, std::size_t frames) {
    // The test host's signals peak at half of full scale.
    const auto gain = static_cast<float>(2.0 * std::pow(10.0, gain_db / 20.0));
    Audio a;
    switch (kind) {
        case Kind::Noise:
            a = *signal_generate("noise", RATE, 2, frames);
            break;
        case Kind::Square:
            a = audio_silence(RATE, 2, frames);
            for (std::size_t i = 0; i < frames; ++i)
                a.channels[0][i] = a.channels[1][i] =
                    std::fmod(static_cast<double>(i) * 997.0 / RATE, 1.0) < 0.5 ? 0.5f : -0.5f;
            break;
        case Kind::Voice:
            a = vocal_take(RATE, 2, frames).audio;
            break;
    }
    for (auto& c : a.channels)
        for (float& v : c) v *= gain;
    return a;
}

TEST(KeldTruePeak, OutputHoldsTheCeilingOnTruePeaks) {
    constexpr std::array CASES{
        Case{"noise +12 dB", Kind::Noise, 12, false},     Case{"noise +24 dB", Kind::Noise, 24, false},
        Case{"square +12 dB", Kind::Square, 12, false},   Case{"square +24 dB", Kind::Square, 24, false},
        Case{"voice +12 dB", Kind::Voice, 12, false},     Case{"voice +24 dB", Kind::Voice, 24, false},
        Case{"bare noise +12 dB", Kind::Noise, 12, true}, Case{"bare square +12 dB", Kind::Square, 12, true},
        Case{"bare voice +24 dB", Kind::Voice, 24, true}};
    constexpr std::array SECTIONS{"c_on", "eq_on",  "d_on",   "ds_on", "t_on",  "e_on", "f_on", "dbl_on",
                                  "s_on", "dly_on", "rev_on", "i_on",  "rk_on", "h_on", "pe_on"};
    constexpr double CEILING_DB = -1.0, TOLERANCE_DB = 0.1;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        auto loaded = PluginHost::load(ZT_KELD_CLAP);
        ASSERT_TRUE(loaded) << loaded.error();
        PluginHost& host = **loaded;
        ASSERT_TRUE(host.select_config(1));
        const auto ceiling = host.find_param("ceil"), tp = host.find_param("tp");
        ASSERT_TRUE(ceiling && tp);
        ASSERT_EQ(host.value_to_text(ceiling->id, ceiling->default_value), "-1.0 dB");
        ASSERT_EQ(tp->default_value, 1.0);
        if (c.bare) {
            std::vector<ParamChange> off;
            for (const char* id : SECTIONS) {
                const auto p = host.find_param(id);
                ASSERT_TRUE(p) << id;
                off.push_back({p->id, 0.0});
            }
            ASSERT_TRUE(host.flush(off));
        }
        ASSERT_TRUE(host.activate(RATE, 256));
        const auto frames = static_cast<std::size_t>(4.0 * RATE);
        const auto out = render(host, make_input(c.kind, c.gain_db, frames), frames, {});
        ASSERT_TRUE(out) << out.error();
        for (std::size_t ch = 0; ch < 2; ++ch) {
            const TruePeaks p = true_peaks(out->channels[ch]);
            EXPECT_LE(db(p.x4), CEILING_DB + TOLERANCE_DB) << "4x, channel " << ch;
            EXPECT_LE(db(p.x8), CEILING_DB + TOLERANCE_DB) << "8x, channel " << ch;
        }
        host.deactivate();
    }
}

}  // namespace
