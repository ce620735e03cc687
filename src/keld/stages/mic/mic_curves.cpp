/*
 * Turns microphone choices into dB curves on the 31-point grid and combines two of them into one
 * correction. A choice resolves to a database row when mic_row finds one, otherwise to a generic
 * row picked by its type; curves, pickup patterns, classes and names all follow that order.
 * Database rows use their encoded response and fall back on the filter points of their class when
 * it cannot be decoded. mic_target_curve joins the parts: it inverts the recorded curve within
 * limits, adds the wanted one, and then adds the difference in proximity bass. The tables are
 * addressed by position, so the order of their rows is part of their meaning.
 */
#include "keld/stages/mic/mic_curves.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace keld {

namespace {

using namespace std::string_view_literals;

constexpr double DESIGN_RATE = 48000.0;
constexpr double DESIGN_MAX_HZ = 0.45 * DESIGN_RATE;
constexpr double EVAL_MAX_HZ = 21000.0;
// As a power ratio this is -200 dB. It keeps a zero denominator out of the division and a zero out
// of the logarithm.
constexpr double POWER_FLOOR = 1e-20;
// The three LAST values clamp row numbers before a table is indexed, so a number past the end
// picks the last row instead of reading outside the table.
constexpr std::size_t LAST_TYPE = MIC_TYPE_COUNT - 1;
constexpr std::size_t LAST_TARGET = MIC_TARGET_COUNT - 1;
constexpr std::size_t LAST_CLASS = MIC_CLASS_COUNT - 1;
// Class of each generic recorded-with type.
constexpr std::array<std::size_t, MIC_TYPE_COUNT> TYPE_CLASSES{0, 6, 3, 7, 9, 14, 6, 13};

// Taking a colouring out cuts up to 15 dB but boosts only 3 dB at the extremes (20-80 Hz,
// 16-20 kHz) and 6 dB between, where a boost would lift noise and rumble.
constexpr float MAX_CUT_DB = 15.0f;
constexpr float EDGE_BOOST_DB = 3.0f;
constexpr float MID_BOOST_DB = 6.0f;
// Grid point 6 is 80 Hz and point 29 is 16 kHz. Both indexes depend on the layout of MIC_GRID and
// must move with it.
constexpr std::size_t LAST_LOW_EDGE_POINT = 6;
constexpr std::size_t FIRST_HIGH_EDGE_POINT = 29;
constexpr double SPEED_OF_SOUND = 343.0;  // m/s
// Limits the change in proximity bass, which grows without bound towards low frequencies and short
// distances. Less boost than cut is allowed.
constexpr float PROXIMITY_MIN_DB = -12.0f;
constexpr float PROXIMITY_MAX_DB = 6.0f;

// The q given to either shelf is a placeholder: design_point reads q for peaks only.
constexpr CurvePoint low(float hz, float db) {
    return {.freq = hz, .gain = db, .kind = curve_kind::LOW_SHELF, .q = 0.7f};
}
constexpr CurvePoint peak(float hz, float db, float q) {
    return {.freq = hz, .gain = db, .kind = curve_kind::PEAK, .q = q};
}
constexpr CurvePoint high(float hz, float db) {
    return {.freq = hz, .gain = db, .kind = curve_kind::HIGH_SHELF, .q = 0.7f};
}
constexpr CurvePoints none() {
    return {};
}
// The count has to match the number of filled slots, because view() hands out just that many. The
// remaining slots hold default points.
constexpr CurvePoints pts(CurvePoint a) {
    return {{a, {}, {}}, 1};
}
constexpr CurvePoints pts(CurvePoint a, CurvePoint b) {
    return {{a, b, {}}, 2};
}
constexpr CurvePoints pts(CurvePoint a, CurvePoint b, CurvePoint c) {
    return {{a, b, c}, 3};
}

// Rows the class table shares with the other two.
constexpr CurvePoints SM58_POINTS = pts(low(150, 2), peak(5000, 4, 1), high(10000, -6));
// Editing a shared row changes each table that names it. This one serves a recorded-with type, the
// instrument dynamic class and the SM57 signature class.
constexpr CurvePoints SM57_POINTS = pts(low(150, -3), peak(6000, 5, 1), high(11000, -5));
constexpr CurvePoints U87_POINTS = pts(low(60, -1), peak(3000, 0.5f, 0.8f), peak(9000, 2.5f, 0.8f));
constexpr CurvePoints C12_POINTS = pts(low(150, 1), peak(3000, 1, 0.8f), peak(12000, 4, 0.7f));
constexpr CurvePoints U47_POINTS = pts(low(120, 2), peak(5000, 1.5f, 0.8f), high(12000, -1.5f));
constexpr CurvePoints E251_POINTS = pts(low(120, -1), peak(4000, 2.5f, 0.8f), peak(12000, 2, 0.7f));
constexpr CurvePoints TLM103_POINTS = pts(peak(8000, 3.5f, 0.9f));
constexpr CurvePoints C414_POINTS = pts(peak(3000, 1, 0.8f), peak(10000, 3, 0.8f));
constexpr CurvePoints SM7B_POINTS = pts(low(200, 1.5f), peak(4000, 1, 0.8f), high(8000, -4));
constexpr CurvePoints RE20_POINTS = pts(low(150, 1), peak(1500, -1, 0.8f), high(7000, -3));
constexpr CurvePoints RIBBON_POINTS = pts(low(150, 2), high(6000, -6));

constexpr std::string_view U87_TEXT =
    "The classic studio condenser: even and open, a gentle lift around 9 kHz"sv;
constexpr std::string_view C12_TEXT = "Vintage tube condenser: silky, airy top, a warm low end"sv;
constexpr std::string_view U47_TEXT = "Vintage tube: big, warm and round, a softer top"sv;
constexpr std::string_view E251_TEXT = "Vintage tube: forward mids and a bright, open top"sv;
constexpr std::string_view TLM103_TEXT = "Modern condenser: clean with a clear presence lift"sv;
constexpr std::string_view C414_TEXT = "Bright, detailed condenser: open highs, a touch of presence"sv;
constexpr std::string_view SM7B_TEXT = "Broadcast / rap dynamic: smooth, rich lows, a tamed top"sv;
constexpr std::string_view RE20_TEXT = "Radio dynamic: warm, even, a calm top"sv;

// std::norm gives squared magnitudes, hence 10 and not 20 in front of the logarithm: magnitudes 2
// and 1 give a ratio of 4, about 6 dB.
double power_db(const std::complex<double>& num, const std::complex<double>& den) {
    const double ratio = std::norm(num) / std::max(std::norm(den), POWER_FLOOR);
    return 10.0 * std::log10(std::max(ratio, POWER_FLOOR));
}

// RBJ peak or slope-1 shelf at the 48 kHz design rate, as (b0, b1, b2, a0, a1, a2).
std::array<double, 6> design_point(const CurvePoint& p) {
    // The clamp keeps the design frequency above zero and below the 24 kHz Nyquist limit, where
    // the sine in the bandwidth terms would vanish.
    const double f = std::clamp(static_cast<double>(p.freq), 10.0, DESIGN_MAX_HZ);
    const double w = 2.0 * std::numbers::pi * f / DESIGN_RATE;
    // The divisor is 40 because the peak's gain at its centre is a squared: 4 dB gives a = 1.259,
    // and 1.259 squared is 1.585, which is 4 dB again.
    const double a = std::pow(10.0, static_cast<double>(p.gain) / 40.0);
    const double c = std::cos(w);
    const double s = std::sin(w);
    if (p.kind == curve_kind::PEAK) {
        const double alpha = s / (2.0 * static_cast<double>(p.q));
        // The coefficients are not divided by a0. points_curve only takes the ratio of numerator
        // to denominator, so a0 has to stay in the result.
        return {1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a};
    }
    // The square root of 2 is what the general shelf slope term reduces to at slope 1.
    const double k = 2.0 * std::sqrt(a) * (s / 2.0 * std::numbers::sqrt2);
    if (p.kind == curve_kind::LOW_SHELF)
        return {a * ((a + 1) - (a - 1) * c + k), 2 * a * ((a - 1) - (a + 1) * c),
                a * ((a + 1) - (a - 1) * c - k), (a + 1) + (a - 1) * c + k,
                -2 * ((a - 1) + (a + 1) * c),    (a + 1) + (a - 1) * c - k};
    // Any kind that is neither a peak nor a low shelf ends up here as a high shelf.
    return {a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c),
            a * ((a + 1) + (a - 1) * c - k), (a + 1) - (a - 1) * c + k,
            2 * ((a - 1) - (a + 1) * c),     (a + 1) - (a - 1) * c - k};
}

// Base64 index of a response character, or nothing for a character without value.
std::optional<int> response_index(char c) noexcept {
    // Capitals give 0 to 25, small letters 26 to 51 and digits 52 to 61. decode_mic_response maps
    // the index to half-dB steps, so 'A' is -16 dB, 'g' (32) is 0 dB and '/' is 15.5 dB.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return 26 + (c - 'a');
    if (c >= '0' && c <= '9') return 52 + (c - '0');
    if (c == '+') return 62;
    if (c == '/') return 63;
    return std::nullopt;
}

// Touches the letters A to Z only and ignores the locale, so bytes of multi-byte characters pass
// through unchanged.
char ascii_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns a narrower view of the same characters without copying, so the result lives only as long
// as the text behind it.
std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// [SECTION] Generic rows

const std::array<MicTypeRow, MIC_TYPE_COUNT> MIC_TYPES{{
    {"Not sure / flat"sv, "Your mic is left as it is; only the TO sound is added"sv, none(), 0.5f},
    {"USB condenser"sv, "Budget USB mics: thin lows and a harsh bump around 5 kHz"sv,
     pts(low(150, -3), peak(5000, 4, 1.2f), high(12000, 2)), 0.5f},
    {"Budget large condenser"sv, "Cheap big-diaphragm mics: a sharp, sibilant peak near 7 kHz"sv,
     pts(low(200, 1), peak(7000, 5, 1.5f), high(13000, 1)), 0.5f},
    {"SM58-style dynamic"sv, "Stage dynamics: a presence bump, rolled-off top, boomy up close"sv, SM58_POINTS,
     0.5f},
    {"SM57-style dynamic"sv, "Instrument dynamics: mid-forward bite, thin lows, dull top"sv, SM57_POINTS,
     0.5f},
    {"Headset / gaming"sv, "Headsets: no lows, a honky 3 kHz, no top"sv,
     pts(low(200, -6), peak(3000, 4, 1), high(10000, -8)), 0.5f},
    {"Laptop / phone"sv, "Built-in mics: no lows at all, a nasal 2.5 kHz, a dull top"sv,
     pts(low(220, -10), peak(2500, 4, 1), high(8000, -6)), 1.0f},
    {"Lavalier / clip-on"sv, "Clip-on mics: thin, with a bright, hissy top"sv,
     pts(low(150, -3), high(8000, 3)), 1.0f},
}};

// The row number is the type of a sound-like choice. The last two values are drive and pattern.
// "None" has the omni pattern 1.0, which has no proximity bass, so with a distance set it only
// takes out the bass of the recorded microphone.
const std::array<MicTargetRow, MIC_TARGET_COUNT> MIC_TARGETS{{
    {"None"sv, "No target: only your mic's coloring is taken out"sv, none(), 0.0f, 1.0f},
    {"U87-style"sv, U87_TEXT, U87_POINTS, 0.0f, 0.5f},
    {"C12-style"sv, C12_TEXT, C12_POINTS, 0.15f, 0.5f},
    {"U47-style"sv, U47_TEXT, U47_POINTS, 0.2f, 0.5f},
    {"251-style"sv, E251_TEXT, E251_POINTS, 0.1f, 0.5f},
    {"TLM103-style"sv, TLM103_TEXT, TLM103_POINTS, 0.0f, 0.5f},
    {"C414-style"sv, C414_TEXT, C414_POINTS, 0.0f, 0.5f},
    {"SM7B-style"sv, SM7B_TEXT, SM7B_POINTS, 0.0f, 0.5f},
    {"RE20-style"sv, RE20_TEXT, RE20_POINTS, 0.0f, 0.85f},
    {"Ribbon-style"sv, "Ribbon: dark, smooth and vintage, a full low end"sv, RIBBON_POINTS, 0.05f, 0.0f},
}};

// Rows are found by number, from mic_class in the database and from TYPE_CLASSES above. Inserting
// or reordering rows would silently give those numbers another sound. The last value is the drive,
// which mic_curve passes on only for the sound-like side.
const std::array<MicClassRow, MIC_CLASS_COUNT> MIC_CLASSES{{
    {"flat measurement mic"sv, "Measurement-style: almost flat, nothing to take out or add"sv, none(), 0.0f},
    {"large condenser"sv,
     "Studio large condenser: a little low-end warmth up close and an open lift around 10 kHz"sv,
     pts(low(150, 1), peak(4000, 0.5f, 0.8f), peak(10000, 2.5f, 0.8f)), 0.0f},
    {"tube condenser"sv, "Tube large condenser: warm lows, a silky airy top and a touch of tube warmth"sv,
     pts(low(150, 1.5f), peak(3000, 1, 0.8f), peak(12000, 3.5f, 0.7f)), 0.15f},
    {"bright budget condenser"sv, "Affordable large condenser: a sharp, sibilant presence peak near 7 kHz"sv,
     pts(low(200, 1), peak(7000, 5, 1.5f), high(13000, 1)), 0.0f},
    {"small condenser"sv,
     "Small-diaphragm (pencil) condenser: even and detailed, a light low end, a little top lift"sv,
     pts(low(120, -1.5f), peak(10000, 1.5f, 0.8f), high(14000, 1)), 0.0f},
    {"handheld condenser"sv, "Stage condenser: thin-ish lows, a clear presence lift and some air"sv,
     pts(low(150, -1.5f), peak(5000, 3, 1), high(12000, 1.5f)), 0.0f},
    {"USB condenser"sv, "USB condenser: thin lows and a harsh bump around 5 kHz"sv,
     pts(low(150, -3), peak(5000, 4, 1.2f), high(12000, 2)), 0.0f},
    {"vocal dynamic"sv, "Handheld vocal dynamic: a presence bump, rolled-off top, boomy up close"sv,
     SM58_POINTS, 0.0f},
    {"supercardioid dynamic"sv,
     "Tight stage dynamic: more presence bite, a rolled-off top, a big close-up low end"sv,
     pts(low(150, 2.5f), peak(4500, 4, 1), high(10000, -5)), 0.0f},
    {"instrument dynamic"sv, "Instrument dynamic: mid-forward bite, thin lows, a dull top"sv, SM57_POINTS,
     0.0f},
    {"broadcast dynamic"sv, "Broadcast / podcast dynamic: smooth, rich lows, a tamed top"sv, SM7B_POINTS,
     0.0f},
    {"kick / bass mic"sv, "Kick drum mic: big lows, scooped mids, a clicky 4 kHz"sv,
     pts(low(80, 4), peak(400, -5, 1), peak(4000, 5, 1)), 0.0f},
    {"ribbon"sv, "Ribbon: dark, smooth and vintage, a full low end"sv, RIBBON_POINTS, 0.0f},
    {"lavalier"sv, "Clip-on mic: thin, with a bright, hissy top"sv, pts(low(150, -3), high(8000, 3)), 0.0f},
    {"headset"sv, "Pro headset mic: light lows, a forward 4 kHz, some air"sv,
     pts(low(200, -3), peak(4000, 3, 1), high(12000, 2)), 0.0f},
    {"shotgun"sv, "Shotgun / camera mic: thin lows, a forward presence, a bright top"sv,
     pts(low(150, -4), peak(5000, 3, 1), high(12000, 2)), 0.0f},
    {"boundary mic"sv, "Boundary / plate mic: light lows, a mid lift"sv, pts(low(150, -2), peak(4000, 2, 1)),
     0.0f},
    {"U87 signature"sv, U87_TEXT, U87_POINTS, 0.0f},
    {"C12 signature"sv, C12_TEXT, C12_POINTS, 0.15f},
    {"U47 signature"sv, U47_TEXT, U47_POINTS, 0.2f},
    {"U47 FET signature"sv, "FET 47: full, punchy lows, a forward upper mid, a softer top"sv,
     pts(low(100, 1.5f), peak(5000, 1.5f, 0.8f), high(12000, -1)), 0.0f},
    {"251 signature"sv, E251_TEXT, E251_POINTS, 0.1f},
    {"TLM103 signature"sv, TLM103_TEXT, TLM103_POINTS, 0.0f},
    {"C414 signature"sv, C414_TEXT, C414_POINTS, 0.0f},
    {"SM7B signature"sv, SM7B_TEXT, SM7B_POINTS, 0.0f},
    {"RE20 signature"sv, RE20_TEXT, RE20_POINTS, 0.0f},
    {"SM58 signature"sv, "The stage vocal dynamic: a presence bump, rolled-off top, boomy up close"sv,
     SM58_POINTS, 0.0f},
    {"SM57 signature"sv, "The instrument dynamic: mid-forward bite, thin lows, a dull top"sv, SM57_POINTS,
     0.0f},
    {"U67 signature"sv, "Vintage tube: warm and smooth with a gentle open top"sv,
     pts(low(150, 1), peak(4000, 1, 0.8f), peak(10000, 2, 0.8f)), 0.12f},
}};

// [SECTION] Curves

MicCurve points_curve(std::span<const CurvePoint> points) noexcept {
    // Adding dB values equals running the filters in series, so the order of the points does not
    // matter and an empty span gives a flat curve of zeros. A single 3.5 dB peak at 8 kHz yields
    // 3.5 dB at grid point 26 and less on either side.
    MicCurve curve{};
    for (const CurvePoint& p : points) {
        const auto c = design_point(p);
        for (std::size_t i = 0; i < MIC_GRID_POINTS; ++i) {
            const double w = 2.0 * std::numbers::pi *
                             std::min(static_cast<double>(MIC_GRID[i]), EVAL_MAX_HZ) / DESIGN_RATE;
            // This is a delay of one sample at frequency w, the inverse of the usual z, so the
            // higher coefficients multiply its powers directly.
            const std::complex<double> z = std::polar(1.0, -w);
            const std::complex<double> num = c[0] + c[1] * z + c[2] * z * z;
            const std::complex<double> den = c[3] + c[4] * z + c[5] * z * z;
            curve[i] += static_cast<float>(power_db(num, den));
        }
    }
    return curve;
}

// Works in two passes: the first converts characters and carries the last value across gaps, the
// second fills the start. If a text begins with "--ik-m", the first points read 1, 1, 1, 2, 2 and
// 3 dB, as 'i' is 34, 'k' is 36, 'm' is 38 and '-' has no value.
std::optional<MicCurve> decode_mic_response(std::string_view text) noexcept {
    if (text.size() != MIC_GRID_POINTS) return std::nullopt;
    std::optional<float> first;
    MicCurve curve{};
    std::optional<float> held;
    for (std::size_t i = 0; i < MIC_GRID_POINTS; ++i) {
        if (const auto index = response_index(text[i])) {
            held = static_cast<float>(*index) / 2.0f - 16.0f;
            if (!first) first = held;
        }
        // Before the first value nothing is held yet; the zeros written here are replaced by the
        // loop at the end.
        curve[i] = held.value_or(0.0f);
    }
    // Without this exit a text made of gaps would pass as a measured flat response. Returning
    // nothing lets mic_curve use the class points instead.
    if (!first) return std::nullopt;
    // Points before the first value take it.
    for (std::size_t i = 0; i < MIC_GRID_POINTS && !response_index(text[i]); ++i) curve[i] = *first;
    return curve;
}

// The database row takes precedence and the type is then ignored. The drive is 0 for anything on
// the recorded-with side, because only the wanted sound adds warmth.
std::pair<MicCurve, float> mic_curve(const MicChoice& choice, bool target) noexcept {
    if (const MicModel* row = mic_row(choice.db)) {
        // A switch position beyond the variants takes the row's own response. A variant whose text
        // cannot be decoded goes straight to the class points, not to the row's response.
        const std::string_view text =
            choice.sw < row->variants.size() ? row->variants[choice.sw].response : row->response;
        const MicClassRow& cls = MIC_CLASSES[std::min<std::size_t>(row->mic_class, LAST_CLASS)];
        const float drive = target ? cls.drive : 0.0f;
        if (const auto curve = decode_mic_response(text)) return {*curve, drive};
        return {points_curve(cls.points.view()), drive};
    }
    if (target) {
        // The comparison is made in 64 bits before indexing, so even a huge type lands on the last
        // row.
        const MicTargetRow& t = MIC_TARGETS[std::min<std::uint64_t>(choice.type, LAST_TARGET)];
        return {points_curve(t.points.view()), t.drive};
    }
    return {points_curve(MIC_TYPES[std::min<std::uint64_t>(choice.type, LAST_TYPE)].points.view()), 0.0f};
}

std::pair<MicCurve, float> mic_target_curve(const MicChoice& from, const MicChoice& to,
                                            float distance) noexcept {
    // The drive of the recorded side is 0 by construction and is dropped; only the target's drive
    // reaches the caller.
    const auto [recorded, unused] = mic_curve(from, false);
    const auto [wanted, drive] = mic_curve(to, true);
    MicCurve c{};
    for (std::size_t i = 0; i < MIC_GRID_POINTS; ++i) {
        const bool edge = i <= LAST_LOW_EDGE_POINT || i >= FIRST_HIGH_EDGE_POINT;
        // A recorded dip of -8 dB would need a boost of 8, which is held to 6 at 200 Hz and to 3
        // at 50 Hz. A recorded bump of 5 dB is cut in full. The wanted curve is added after the
        // clamp, so the sum can exceed these limits.
        c[i] = std::clamp(-recorded[i], -MAX_CUT_DB, edge ? EDGE_BOOST_DB : MID_BOOST_DB) + wanted[i];
    }
    // A distance of 0 or below skips the whole term, since k would approach zero and the bass rise
    // would become enormous.
    if (distance > 0.0f) {
        // Proximity bass of a pattern at distance d: 10 log10(1 + ((1 - p) / k)^2), k = 2 pi f d / c.
        const double d = static_cast<double>(distance) / 100.0;
        // At 100 Hz and 5 cm, k is about 0.092, so a cardioid (0.5) gains about 14.9 dB and an
        // omni 0 dB. Going from omni to cardioid is therefore held to +6 dB, and the reverse to
        // -12 dB. At 1 kHz the same cardioid gains only about 1.1 dB. Equal patterns cancel at any
        // distance.
        const auto proximity = [&](float pattern, std::size_t i) {
            // The lower bound keeps the division below finite for very small distances.
            const double k = std::max(2.0 * std::numbers::pi * MIC_GRID[i] * d / SPEED_OF_SOUND, 1e-6);
            const double directional = (1.0 - std::clamp(static_cast<double>(pattern), 0.0, 1.0)) / k;
            return 10.0 * std::log10(1.0 + directional * directional);
        };
        const float from_pattern = mic_pattern_factor(from, false);
        const float to_pattern = mic_pattern_factor(to, true);
        for (std::size_t i = 0; i < MIC_GRID_POINTS; ++i)
            c[i] += std::clamp(static_cast<float>(proximity(to_pattern, i) - proximity(from_pattern, i)),
                               PROXIMITY_MIN_DB, PROXIMITY_MAX_DB);
    }
    return {c, drive};
}

// [SECTION] Patterns

// Both lower-case into a stack buffer: the fit runs on the audio thread. Table texts are short;
// a longer text is judged by its start.
std::optional<float> variant_pattern_factor(std::string_view name) noexcept {
    std::array<char, 64> buffer{};
    // Only the part before the first comma names the pattern, so "Cardioid, low cut" is judged as
    // "cardioid". Without a comma the whole name is used.
    std::string_view head = trim(name.substr(0, name.find(',')));
    const std::size_t n = std::min(head.size(), buffer.size());
    for (std::size_t i = 0; i < n; ++i) buffer[i] = ascii_lower(head[i]);
    const std::string_view lowered(buffer.data(), n);
    static constexpr std::array<std::pair<std::string_view, float>, 7> PREFIXES{{{"figure-8", 0.0f},
                                                                                 {"hypercardioid", 0.25f},
                                                                                 {"supercardioid", 0.37f},
                                                                                 {"wide cardioid", 0.7f},
                                                                                 {"subcardioid", 0.7f},
                                                                                 {"cardioid", 0.5f},
                                                                                 {"omni", 1.0f}}};
    // Matching is by prefix, so words after the pattern do no harm. No prefix in the list begins
    // another, which means their order does not affect the result.
    for (const auto& [prefix, factor] : PREFIXES)
        if (lowered.starts_with(prefix)) return factor;
    // Nothing means the name does not start with a known pattern; mic_pattern_factor then reads
    // the row's polar text.
    return std::nullopt;
}

float polar_pattern_factor(std::string_view polar) noexcept {
    constexpr float CARDIOID = 0.5f;
    constexpr std::string_view SEPARATOR = " / ";
    std::array<char, 128> buffer{};
    const std::size_t n = std::min(polar.size(), buffer.size());
    for (std::size_t i = 0; i < n; ++i) buffer[i] = ascii_lower(polar[i]);
    const std::string_view text(buffer.data(), n);

    std::string_view first;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(SEPARATOR, start);
        // After the last separator find returns npos, and substr with that count takes the rest of
        // the text.
        const std::string_view part =
            trim(text.substr(start, end == std::string_view::npos ? end : end - start));
        // Later entries start beyond a separator, so a start of 0 marks the first entry alone.
        if (start == 0) first = part;
        if (part == "cardioid" || part == "half-cardioid") return CARDIOID;
        if (end == std::string_view::npos) break;
        start = end + SEPARATOR.size();
    }
    // A half pattern is looked up as its full counterpart: "half-omni" becomes "omni" and gives
    // 1.0.
    if (first.starts_with("half-")) first.remove_prefix(5);
    static constexpr std::array<std::pair<std::string_view, float>, 10> PATTERNS{{{"omni", 1.0f},
                                                                                  {"subcardioid", 0.7f},
                                                                                  {"wide cardioid", 0.7f},
                                                                                  {"open cardioid", 0.7f},
                                                                                  {"lobar", 0.4f},
                                                                                  {"shotgun", 0.4f},
                                                                                  {"line-cardioid", 0.4f},
                                                                                  {"supercardioid", 0.37f},
                                                                                  {"hypercardioid", 0.25f},
                                                                                  {"figure-8", 0.0f}}};
    // Names must match in full here, unlike the prefixes used for variants, so an entry with extra
    // words falls through to the cardioid default.
    for (const auto& [name, factor] : PATTERNS)
        if (first == name) return factor;
    return CARDIOID;
}

float mic_pattern_factor(const MicChoice& choice, bool target) noexcept {
    if (const MicModel* row = mic_row(choice.db)) {
        // Position 0 uses the row's polar text even when the row has variants, whereas mic_curve
        // reads the response of variant 0. Testing the size also keeps positions past the end off
        // the variants.
        if (choice.sw != 0 && choice.sw < row->variants.size())
            if (const auto f = variant_pattern_factor(row->variants[choice.sw].name)) return *f;
        return polar_pattern_factor(row->polar);
    }
    if (target) return MIC_TARGETS[std::min<std::uint64_t>(choice.type, LAST_TARGET)].pattern;
    return MIC_TYPES[std::min<std::uint64_t>(choice.type, LAST_TYPE)].pattern;
}

std::size_t mic_choice_class(const MicChoice& choice) noexcept {
    if (const MicModel* row = mic_row(choice.db)) return std::min<std::size_t>(row->mic_class, LAST_CLASS);
    // TYPE_CLASSES runs parallel to MIC_TYPES, so a new type needs an entry in both. Two types may
    // share a class: USB condenser and laptop both map to class 6.
    return TYPE_CLASSES[std::min<std::uint64_t>(choice.type, LAST_TYPE)];
}

// Builds a std::string, which may allocate, so unlike the curve functions it is not noexcept.
std::string mic_name(std::uint64_t type, std::uint64_t db, bool target) {
    if (const MicModel* row = mic_row(db)) return std::string(row->model);
    const std::string_view name = target ? MIC_TARGETS[std::min<std::uint64_t>(type, LAST_TARGET)].name
                                         : MIC_TYPES[std::min<std::uint64_t>(type, LAST_TYPE)].name;
    // "SM58-style dynamic" becomes "SM58" and "Laptop / phone" becomes "Laptop". A name without a
    // separator, such as "None", is kept whole because npos as the length takes everything.
    return std::string(name.substr(0, name.find_first_of(" -/")));
}

}  // namespace keld
