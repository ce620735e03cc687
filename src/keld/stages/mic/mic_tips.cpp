#include "keld/stages/mic/mic_tips.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "keld/stages/mic/mic_curves.h"

namespace keld {

namespace {

// Grid points of 4, 5, 6.3, 8 and 10 kHz, where S sounds live.
constexpr std::array<std::size_t, 5> SIBILANCE_POINTS{23, 24, 25, 26, 27};
constexpr float BRIGHT_DB = 3.0f;
constexpr float NOISY_DBA = 15.0f;
constexpr float DIRECTIONAL_BELOW = 0.9f;
constexpr std::array<std::size_t, 4> HISSY_CLASSES{3, 6, 13, 14};

bool generic_type_in(const MicChoice& c, std::initializer_list<std::uint64_t> types) {
    if (c.db != 0) return false;
    for (const auto t : types)
        if (c.type == t) return true;
    return false;
}

}  // namespace

std::vector<MicTip> mic_tips(const MicChoice& choice, float distance) {
    std::vector<MicTip> tips;
    const MicModel* row = mic_row(choice.db);
    // A db above the table selects the generic row, as everywhere.
    const MicChoice generic = row ? choice : MicChoice{.type = choice.type, .db = 0, .sw = choice.sw};

    if ((row && row->type == mic_kind::DYNAMIC) || generic_type_in(generic, {3, 4}))
        tips.push_back(
            {"AUTO GAIN", mic_tip::AUTO_GAIN, 0.0f,
             "Dynamic mics put out less signal: run AUTO GAIN and sing your loudest part so the input "
             "sits right."});

    const MicCurve curve = mic_curve(generic, false).first;
    std::size_t brightest = SIBILANCE_POINTS[0];
    for (const std::size_t p : SIBILANCE_POINTS)
        if (curve[p] > curve[brightest]) brightest = p;
    if (curve[brightest] >= BRIGHT_DB) {
        const float khz = MIC_GRID[brightest] / 1000.0f;
        tips.push_back(
            {fmt::format("DE-ESS {:.1f} kHz", khz), mic_tip::DE_ESS, MIC_GRID[brightest],
             fmt::format("This mic is {:.1f} dB bright at {:.1f} kHz, right where S sounds live: the "
                         "de-esser on, aimed there.",
                         curve[brightest], khz)});
    }

    const float self_noise = row ? row->spec.self_noise_dba : NAN;
    if (std::isfinite(self_noise)) {
        if (self_noise >= NOISY_DBA)
            tips.push_back(
                {"NOISE REMOVER", mic_tip::NOISE_REMOVER, 0.0f,
                 fmt::format("This mic's own hiss is {} dBA (quiet mics are under 10): NOISE REMOVER "
                             "(CLEANUP > RESTORE) takes it out of quiet parts.",
                             self_noise)});
    } else {
        const std::size_t cls = mic_choice_class(generic);
        bool hissy = generic_type_in(generic, {1, 2, 5, 6, 7});
        for (const std::size_t c : HISSY_CLASSES) hissy |= cls == c;
        if (hissy)
            tips.push_back(
                {"NOISE REMOVER", mic_tip::NOISE_REMOVER, 0.0f,
                 "Mics like this pick up hiss and room easily: NOISE REMOVER (CLEANUP > RESTORE) takes "
                 "it out."});
    }

    if (distance <= 0.0f && mic_pattern_factor(generic, false) < DIRECTIONAL_BELOW)
        tips.push_back(
            {"SET DISTANCE", mic_tip::SET_DISTANCE, 0.0f,
             "This mic gets boomy up close (proximity effect). Tell DISTANCE how close you sang and the "
             "boom is corrected."});
    return tips;
}

}  // namespace keld
