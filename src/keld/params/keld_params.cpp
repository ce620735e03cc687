/*
 * Assembles one parameter set and flattens it into the host's ordered list. The constructor builds
 * the top-level table and the nested elements, then walks param_map once to attach each listed
 * parameter to the set's change counter. param_map visits the top-level parameters in table order
 * and, after each, lets the matching entries of GROUP_ANCHORS append their groups. Section copies
 * are added by keld_params_new after construction, which keeps them out of that counter.
 */
#include "keld/params/keld_params.h"

#include <string_view>
#include <utility>

namespace keld {

namespace {

// N elements made by `make(0)` .. `make(N - 1)` in place.
template <std::size_t N, class Make>
auto make_elements(Make make) {
    // Expanding the pack inside braces runs make for 0, 1, 2 and so on in that order, and the
    // element type needs no default constructor.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<decltype(make(0)), N>{make(I)...};
    }
    (std::make_index_sequence<N>{});
}

template <class Element, std::size_t N>
void append_group(fw::ParamList& out, std::array<Element, N>& elements, std::string_view word,
                  fw::ParamList (*element_map)(Element&)) {
    for (std::size_t i = 0; i < N; ++i) nest_entries(out, element_map(elements[i]), word, i + 1);
}

// What follows a top-level parameter in the map.
struct GroupAnchor {
    // Compared with the whole top-level id; an id that matches nothing leaves its group out of the
    // map without an error.
    std::string_view after;
    void (*append)(fw::ParamList& out, KeldParams& params);
};

constexpr std::array<GroupAnchor, 7> GROUP_ANCHORS{{
    {"rkmix",
     [](fw::ParamList& out, KeldParams& p) {
         append_group(out, p.rack_slots, "Rack Slot", param_map_rack_slot);
         append_section_copy_entries(out, p.section_copies);
     }},
    {"hhum", [](fw::ParamList& out,
                KeldParams& p) { append_group(out, p.harm_voices, "Harmony Voice", param_map_harm_voice); }},
    {"mtamt", [](fw::ParamList& out,
                 KeldParams& p) { append_group(out, p.match_gains, "Match EQ", param_map_match_gain); }},
    {"dblhcr", [](fw::ParamList& out,
                  KeldParams& p) { append_group(out, p.dbl_voices, "Doubler Voice", param_map_dbl_voice); }},
    {"tapmd",
     [](fw::ParamList& out, KeldParams& p) { append_group(out, p.taps, "Delay Tap", param_map_tap); }},
    {"eq_on",
     [](fw::ParamList& out, KeldParams& p) { append_group(out, p.eq_bands, "EQ Band", param_map_eq_band); }},
    {"octup", [](fw::ParamList& out, KeldParams& p) { append_group(out, p.notes, "Note", param_map_note); }},
}};

}  // namespace

KeldParams::KeldParams(const KeldParamsInit& init)
    : top_level(build_top_level_params(init.saved_mic)),
      rack_slots(make_elements<RACK_SLOT_COUNT>(rack_slot_new)),
      harm_voices(make_elements<HARM_VOICE_COUNT>(harm_voice_new)),
      match_gains(make_elements<MATCH_BAND_COUNT>(match_gain_new)),
      dbl_voices(make_elements<DBL_VOICE_COUNT>(dbl_voice_new)),
      taps(make_elements<TAP_COUNT>(tap_new)),
      eq_bands(make_elements<EQ_BAND_COUNT>(eq_band_new)),
      notes(make_elements<NOTE_COUNT>(note_new)),
      fields(init.persisted) {
    // section_copies is still empty here, so the walk covers just this set's own parameters. Each
    // gets the address of the member `changes`, so the set must stay where it was built.
    for (const fw::ParamEntry& e : param_map(*this)) e.param->report_changes_to(&changes);
}

std::shared_ptr<KeldParams> keld_params_new(const KeldParamsInit& init, bool skip_copies) {
    auto params = std::make_shared<KeldParams>(init);
    if (!skip_copies) params->section_copies = build_section_copies(init);
    return params;
}

fw::ParamList param_map(KeldParams& params) {
    fw::ParamList out;
    out.reserve(MAIN_PARAM_COUNT + params.section_copies.entries.size());
    for (const auto& top : params.top_level) {
        out.push_back({std::string(top.id), top.param.get(), {}});
        for (const auto& anchor : GROUP_ANCHORS)
            if (anchor.after == top.id) anchor.append(out, params);
    }
    return out;
}

}  // namespace keld
