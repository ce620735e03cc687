#include "vst3/subcategories.h"

#include <array>
#include <string_view>

namespace vst3wrap {

namespace {

struct FeatureRow {
    std::string_view feature;
    std::string_view subcategory;
};

// CLAP feature words and the VST3 subcategory each one names.
constexpr std::array FEATURE_TABLE{
    FeatureRow{"instrument", "Instrument"},
    FeatureRow{"audio-effect", "Fx"},
    FeatureRow{"note-effect", "Fx"},
    FeatureRow{"analyzer", "Analyzer"},
    FeatureRow{"filter", "Filter"},
    FeatureRow{"phaser", "Modulation"},
    FeatureRow{"equalizer", "EQ"},
    FeatureRow{"pitch-shifter", "Pitch Shifter"},
    FeatureRow{"distortion", "Distortion"},
    FeatureRow{"transient-shaper", "Dynamics"},
    FeatureRow{"compressor", "Dynamics"},
    FeatureRow{"expander", "Dynamics"},
    FeatureRow{"gate", "Dynamics"},
    FeatureRow{"limiter", "Dynamics"},
    FeatureRow{"flanger", "Modulation"},
    FeatureRow{"chorus", "Modulation"},
    FeatureRow{"tremolo", "Modulation"},
    FeatureRow{"delay", "Delay"},
    FeatureRow{"reverb", "Reverb"},
    FeatureRow{"utility", "Tools"},
    FeatureRow{"restoration", "Restoration"},
    FeatureRow{"mastering", "Mastering"},
    FeatureRow{"mono", "Mono"},
    FeatureRow{"surround", "Surround"},
    FeatureRow{"ambisonic", "Ambisonics"},
};

}  // namespace

std::string subcategories_from_features(const char* const* features) {
    std::string out;
    for (auto f = features; f != nullptr && *f != nullptr; ++f) {
        for (const FeatureRow& row : FEATURE_TABLE) {
            if (row.feature != *f) continue;
            // Several features share a subcategory (compressor, gate): name it once.
            bool seen = false;
            for (std::size_t at = 0; at <= out.size() && !seen;) {
                const std::size_t end = std::min(out.find('|', at), out.size());
                seen = std::string_view(out).substr(at, end - at) == row.subcategory;
                at = end + 1;
            }
            if (seen) break;
            if (!out.empty()) out += '|';
            out += row.subcategory;
            break;
        }
    }
    return out;
}

}  // namespace vst3wrap
