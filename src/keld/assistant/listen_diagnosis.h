#pragma once
// LISTEN & DIAGNOSE's rules: what the assistant hears in a profile of the raw voice (level, noise,
// room, dynamics, plosives, breaths, pitch, clipping, loudness), the fixes it proposes, and the
// report it writes. Pure functions of the profile. [thread-safe] for everything below.

#include <string>
#include <vector>

#include "keld/assistant/param_change.h"
#include "keld/records/voice_profile.h"

namespace keld {

// Seconds of voice after which a listen run ends.
inline constexpr float LISTEN_RUN_SECONDS = 8.0f;

// One proposed change; `line` is empty when another entry of its group carries the report line.
struct DiagnosisFix {
    ChangeKind mode = ChangeKind::Set;
    float value = 0.0f;  // in the parameter's own units
    std::string id;
    std::string line;
    friend bool operator==(const DiagnosisFix&, const DiagnosisFix&) = default;
};

// Level, low cut, EQ, de-esser, air, compression and gate, in that order.
[[nodiscard]] std::vector<DiagnosisFix> diagnose_eq_fixes(const Profile& profile);

struct CleanupDiagnosis {
    std::vector<std::string> lines;  // heard
    std::vector<DiagnosisFix> fixes;
};
// Plosives, breaths, pitch, clipping and loudness; `loudness` is the output's integrated LUFS (a
// value that is not finite gives no loudness line).
[[nodiscard]] CleanupDiagnosis diagnose_cleanup_lines(const Profile& profile, float loudness);

struct Diagnosis {
    std::string report;                     // one chat line, its parts on lines of their own
    std::vector<OwnedParamChange> changes;  // what waits for "fix it"
};
// The whole finish of a run: heard lines, the fixes of both rule sets and the report.
[[nodiscard]] Diagnosis diagnose(const Profile& profile, float loudness);

// The profile with every value that is not finite, or beyond a million in magnitude, at its
// field's default.
[[nodiscard]] Profile finite_profile(const Profile& profile) noexcept;

}  // namespace keld
