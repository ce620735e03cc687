#include "keld/plugin/param_values.h"

#include "keld/params/param_classifiers.h"

namespace keld {

ParamSnapshot snapshot_param_values(std::span<const fw::ParamEntry> entries) {
    ParamSnapshot out;
    for (const fw::ParamEntry& e : entries) {
        if (e.param == nullptr || e.id == "byp" || is_performance_param(e.id) || is_match_param(e.id))
            continue;
        out.push_back({e.id, e.param->unmodulated_normalized()});
    }
    return out;
}

bool macro_defs_eq(std::span<const MacroDef> a, std::span<const MacroDef> b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].targets.size() != b[i].targets.size()) return false;
        for (std::size_t j = 0; j < a[i].targets.size(); ++j) {
            const MacroTarget& x = a[i].targets[j];
            const MacroTarget& y = b[i].targets[j];
            if (x.id != y.id || !(x.from == y.from) || !(x.to == y.to)) return false;
        }
    }
    return true;
}

bool undo_extra_eq(const UndoExtra& a, const UndoExtra& b) noexcept {
    return a.mod_cfg == b.mod_cfg && a.section_copies == b.section_copies &&
           a.section_copies_at == b.section_copies_at && a.section_copies_opts == b.section_copies_opts &&
           a.section_copies_names == b.section_copies_names && a.section_opts == b.section_opts;
}

ChainSide chain_snapshot_clone(const ChainSide& side) {
    return side;  // value members only: the copy shares nothing with the original
}

}  // namespace keld
