// The readings the readings extension hands a host: the shared cells in the units a user sees,
// never NaN or infinite.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "keld/plugin/shared_readings.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::NaN;

TEST(SharedReadings, CellsReadInTheUnitsShown) {
    struct Case {
        std::string_view what, name;
        std::function<void(SharedState&)> set;
        double want;
    };
    // A peak p reads as 20 log10(p): 0.5 gives -6.0206 and 1.0 gives 0. Only one channel is set in
    // each peak case, so the louder one must be chosen over a silent one. The tuner note needs
    // both the pitch and status flag 1; the pitch alone reads as NO_TUNER_NOTE.
    const std::array cases{
        Case{"louder channel in dBFS", "output-peak", [](SharedState& s) { s.output_peaks[1] = 0.5f; },
             -6.0206},
        Case{"full scale", "input-peak", [](SharedState& s) { s.input_peaks[0] = 1.0f; }, 0.0},
        Case{"silence at the floor", "input-peak", [](SharedState&) {}, READING_FLOOR_DB},
        Case{"a NaN peak is silence", "output-peak", [](SharedState& s) { s.output_peaks[0] = NaN; },
             READING_FLOOR_DB},
        Case{"short-term loudness", "lufs-short-term", [](SharedState& s) { s.lufs[1] = -14.5f; }, -14.5},
        Case{"a NaN loudness reads its floor", "lufs-integrated", [](SharedState& s) { s.lufs[2] = NaN; },
             -70.0},
        Case{"limiter reduction", "limiter-reduction", [](SharedState& s) { s.limiter_gr = 3.25f; }, 3.25},
        Case{"the note of a voice", "tuner-note",
             [](SharedState& s) {
                 s.tuner_pitch = 57.5f;
                 s.status_flags[1] = 1;
             },
             57.5},
        Case{"no note while unvoiced", "tuner-note", [](SharedState& s) { s.tuner_pitch = 57.5f; },
             NO_TUNER_NOTE},
        Case{"tempo shown", "tempo", [](SharedState& s) { s.tempo_sync.display_tempo = 96.0f; }, 96.0},
        Case{"transport playing", "playing", [](SharedState& s) { s.transport_playing = 1; }, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new state, so cells set by an earlier case cannot leak in. The silence
        // case and the unvoiced case rely on this, as they expect untouched cells.
        const auto shared = shared_state_new(take_recorder_new(), build_pitch_histories());
        c.set(*shared);
        const auto got = shared_reading(*shared, c.name);
        // Must stop the test when the name is unknown, because the next line dereferences the
        // optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(*got, c.want, 1e-4);
    }
}

TEST(SharedReadings, UnknownNameHasNoReading) {
    const auto shared = shared_state_new(take_recorder_new(), build_pitch_histories());
    // The trailing space is deliberate: names are matched exactly, without trimming, so this is
    // not "output-peak".
    EXPECT_FALSE(shared_reading(*shared, "output-peak ").has_value());
    EXPECT_FALSE(shared_reading(*shared, "").has_value());
}

}  // namespace
}  // namespace keld
