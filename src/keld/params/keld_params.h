#pragma once
// The whole parameter set of one ZT KELD instance: the 392 top-level parameters, the seven nested
// groups, the section copies and the 43 persisted fields, and its parameter map: the one list of
// host parameters in host order that the framework, `initialize` and the editor index.
//
// Map order: top-level parameters in table order, each nested group (element-major, ids "rkk_1",
// groups "Rack Slot 1") right after the top-level parameter it follows, and the section copies
// after the rack slots: 731 entries without copies, 2179 with them.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "framework/param_list.h"
#include "keld/params/nested_groups.h"
#include "keld/params/persisted_fields.h"
#include "keld/params/section_copies.h"
#include "keld/params/top_level_params.h"

namespace keld {

inline constexpr std::size_t MAIN_PARAM_COUNT = TOP_LEVEL_PARAM_COUNT + NESTED_PARAM_COUNT;  // 731
inline constexpr std::size_t INSTANCE_PARAM_COUNT = MAIN_PARAM_COUNT + SECTION_COPY_COUNT * COPY_PARAM_COUNT;

// What a parameter set starts from, read from the user's files once.
struct KeldParamsInit {
    std::optional<MicChoice> saved_mic;  // MY MIC: defaults of the "Recorded With" parameters
    PersistedInit persisted;             // theme and custom theme
};

struct KeldParams {
    // Every parameter at its default, every field at its initial value, no section copies.
    // Allocates. [main-thread]
    explicit KeldParams(const KeldParamsInit& init);
    KeldParams(const KeldParams&) = delete;
    KeldParams& operator=(const KeldParams&) = delete;

    // Counts the changes of this set's own parameters (not of its section copies, which count
    // their own): a settings snapshot is walked again only after one.
    fw::ParamChanges changes;
    std::vector<TopLevelParam> top_level;  // host order, "in" .. "xhigh"
    std::array<SlotParams, RACK_SLOT_COUNT> rack_slots;
    SectionCopies section_copies;
    std::array<HarmVoiceParams, HARM_VOICE_COUNT> harm_voices;
    std::array<MatchGainParams, MATCH_BAND_COUNT> match_gains;
    std::array<DblVoiceParams, DBL_VOICE_COUNT> dbl_voices;
    std::array<TapParams, TAP_COUNT> taps;
    std::array<EqBandParams, EQ_BAND_COUNT> eq_bands;
    std::array<NoteParams, NOTE_COUNT> notes;
    PersistedFields fields;
};

// A new parameter set over `init` (the user's saved microphone and theme); with `skip_copies`
// false it also builds the four section copies over the same init. Allocates. [main-thread]
std::shared_ptr<KeldParams> keld_params_new(const KeldParamsInit& init, bool skip_copies);

// The host parameters in host order. Pure: a new list on every call, pointing into `params`,
// which must outlive it. Allocates. [any thread]
fw::ParamList param_map(KeldParams& params);

}  // namespace keld
