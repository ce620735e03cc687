#pragma once
// How a section, or a section copy, is mixed into the chain. Stored in the plug-in state as a JSON
// object with these eight field names; the engine's section mixing carries the options out.

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace keld {

inline constexpr std::size_t COPY_COUNT = 4;  // section copies, parameter prefixes "x2_" .. "x5_"
inline constexpr std::size_t COPY_SLOTS = 7;  // EQ, dynamics, tone, FX, rack, delay, reverb

struct CopyOpt {
    bool parallel = false;    // on: output added to the input, scaled by `level`; off: output replaces input
    float level = 0.5f;       // gain of the added output in parallel mode
    std::uint8_t chan = 0;    // 0 both channels, 1 mid, 2 side, 3 and 4 one channel each
    std::uint8_t follow = 0;  // 0 always acts; 1 .. 6 acts only while a level or control crosses `thresh`
    float thresh = -24.0f;    // threshold of the follow modes (dB for the level modes)
    bool auto_match = false;  // on: output scaled toward the input's loudness
    float trim_db = 0.0f;     // gain on the output; within +-0.01 dB counts as 0 dB
    bool invert = false;      // on: output inverted before mixing

    // Floats compare as numbers: a NaN is never equal, even to itself.
    bool operator==(const CopyOpt&) const = default;
};

inline constexpr std::uint8_t COPY_OPT_CHAN_MAX = 4;    // 3 and 4: one channel each
inline constexpr std::uint8_t COPY_OPT_FOLLOW_MAX = 6;  // follow modes 1 .. 6

// Options as stored in a host's project may be anything: an unknown channel or follow mode reads
// as the default (0), a non-finite number as its field's default, so no corrupt project can push
// NaN or an invalid mode into the section mixing. Finite numbers pass unchanged. [thread-safe]
inline CopyOpt copy_opt_checked(CopyOpt opt) noexcept {
    constexpr CopyOpt def{};
    if (opt.chan > COPY_OPT_CHAN_MAX) opt.chan = def.chan;
    if (opt.follow > COPY_OPT_FOLLOW_MAX) opt.follow = def.follow;
    if (!std::isfinite(opt.level)) opt.level = def.level;
    if (!std::isfinite(opt.thresh)) opt.thresh = def.thresh;
    if (!std::isfinite(opt.trim_db)) opt.trim_db = def.trim_db;
    return opt;
}

}  // namespace keld
