/*
 * Turns one clause's changes into parameter values, by one of two paths. A clause routed to a
 * scene other than the current one edits that stored scene; otherwise the values go to the host
 * through the setter. Both paths do their arithmetic in plain units, keep normalized values, and
 * return the text lines from which the reply is chosen. Applying the listening fixes again first
 * goes back to the values held in the editor state, so that repeated fixes do not pile up.
 */
#include "keld/editor/assistant/assist_changes.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "keld/assistant/coach_steps.h"
#include "keld/editor/assistant/assist_request.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/scene_bar_actions.h"
#include "keld/editor/core/undo_history.h"

namespace keld {
namespace {

// The clamp makes a change that overshoots stop at the end of the parameter's range.
float normalized_of_plain(const fw::Param& param, float plain) {
    return std::clamp(static_cast<float>(param.plain_to_normalized(plain)), 0.0f, 1.0f);
}

// Add works in plain units: with a current value of -18, Add 3 gives -15, where Set 3 gives 3.
float target_plain(const OwnedParamChange& change, float current) {
    return change.kind == ChangeKind::Set ? change.value : current + change.value;
}

// Compares the displayed texts, not the floats: a move too small to show leaves no line, and a
// clause without lines is answered as already set.
void add_line(std::vector<std::string>& lines, const ParamRef& param, float before, float after) {
    std::string old_text = value_text(param, before, true);
    std::string new_text = value_text(param, after, true);
    if (old_text != new_text)
        lines.push_back(fmt::format("{}: {} -> {}", param.param->name(), old_text, new_text));
}

// Writes the changes into the stored scene `route.target_scene`, starting from the live values
// when that slot is empty.
std::vector<std::string> apply_to_scene(EditorState& state, const ClauseRoute& route,
                                        const std::vector<OwnedParamChange>& changes) {
    std::vector<std::string> lines;
    ParamSnapshot live = collect_scene_values(state);
    auto scenes = instance_fields(state).scenes.write();
    if (!scenes) return lines;
    // Makes the index below valid for a target_scene under SCENE_COUNT; the index itself is not
    // checked.
    if (scenes->size() < SCENE_COUNT) scenes->resize(SCENE_COUNT);
    auto& slot = (*scenes)[route.target_scene];
    ParamSnapshot base = slot ? *slot : std::move(live);
    for (const OwnedParamChange& change : changes) {
        const auto param = find_param(state, change.id);
        if (!param) continue;
        auto entry = std::ranges::find(base, change.id, &ParamValue::id);
        // A parameter the stored scene lacks starts from its live unmodulated value. The iterator
        // is taken anew because push_back may reallocate.
        if (entry == base.end()) {
            base.push_back({change.id, param->param->unmodulated_normalized()});
            entry = std::prev(base.end());
        }
        // Read from the entry being edited, so two changes to one parameter build on each other: 4
        // with Add 2 twice ends at 8, range permitting.
        const float old = entry->value;
        const float plain = param->param->normalized_to_plain(old);
        const float now = normalized_of_plain(*param->param, target_plain(change, plain));
        entry->value = now;
        add_line(lines, *param, old, now);
    }
    slot = std::move(base);
    return lines;
}

// Every Add of a known parameter becomes a Set from the value it had in `base`.
void refit_changes(const EditorState& state, std::vector<OwnedParamChange>& changes,
                   const std::vector<float>& base) {
    // With -18 in `base`, Add 3 becomes Set -15, and asking again gives -15 once more, not -12.
    // The result no longer depends on what the parameter reads when the change is applied. `base`
    // is indexed by position in param_list and holds normalized values, hence the conversion.
    for (OwnedParamChange& change : changes) {
        if (change.kind != ChangeKind::Add) continue;
        const auto p = state.param_list.position(change.id);
        if (!p || *p >= base.size()) continue;
        change.kind = ChangeKind::Set;
        change.value += state.param_list.entries[*p].ref.param->normalized_to_plain(base[*p]);
    }
}

std::vector<std::string> apply_live(EditorState& state, HostSetter& setter,
                                    std::vector<OwnedParamChange>& changes, const std::string& label,
                                    bool& undo_taken) {
    const bool refit = label == LISTEN_FIX_LABEL;
    // A returned base has already been put back on the parameters, so that branch pushes no undo
    // step of its own.
    std::optional<std::vector<float>> base = refit ? take_last_setup_base(state, setter) : std::nullopt;
    if (base) {
        refit_changes(state, changes, *base);
    } else {
        if (!undo_taken) push_undo_step(state);
        // Taken before this clause moves a value. The newest undo step serves as the base, so when
        // an earlier clause of the request took that step, its changes are left out of the base
        // too.
        if (refit)
            base = state.history.steps.empty() ? current_param_values(state) : state.history.steps.back();
    }
    // Runs for each clause, so a request of several clauses ends up with the last one's label.
    if (state.coach_step && label.starts_with("did the"))
        set_undo_label(state, fmt::format("Coach: {}", coach_steps[*state.coach_step].title));
    else
        set_undo_label(state, fmt::format("Keld Assist: {}", label));

    std::vector<std::string> lines;
    for (const OwnedParamChange& change : changes) {
        const auto param = find_param(state, change.id);
        if (!param) continue;
        // Unmodulated readings on both sides keep a passing modulation offset from being written
        // into the parameter.
        const float before = param->param->unmodulated_normalized();
        const float n =
            normalized_of_plain(*param->param, target_plain(change, param->param->unmodulated_plain()));
        set_param_normalized(setter, *param, n);
        add_line(lines, *param, before, n);
    }
    undo_taken = true;
    // Stored again even when the base was just taken, so a third request still starts from the
    // same values. The length is read after any push above: if it is 5 here and a later edit makes
    // it 6, the base is refused.
    if (refit) {
        state.last_setup_base = std::move(base);
        state.last_setup_history_len = state.history.steps.size();
    }
    return lines;
}

}  // namespace

AppliedClause apply_clause_changes(EditorState& state, HostSetter& setter, const ClauseRoute& route,
                                   std::vector<OwnedParamChange> changes, const std::string& label,
                                   bool& undo_taken) {
    AppliedClause out;
    std::string shown = label;
    // A clause aimed at the scene already in use takes the live path; the stored-scene path leaves
    // undo_taken as it was.
    if (route.scene_routed && route.target_scene != route.current_scene) {
        out.change_lines = apply_to_scene(state, route, changes);
        const std::string_view target = SCENE_NAMES[route.target_scene];
        shown = fmt::format("{} on the {} scene (you're on {}: click {} to hear it)", label, target,
                            SCENE_NAMES[route.current_scene], target);
    } else {
        out.change_lines = apply_live(state, setter, changes, label, undo_taken);
    }
    out.reply = out.change_lines.empty()
                    ? fmt::format("{} (it was already set that way).", capitalize_first(shown))
                    : fmt::format("{}.", capitalize_first(shown));
    return out;
}

std::optional<std::vector<float>> take_last_setup_base(EditorState& state, HostSetter& setter) {
    // Emptied before the checks below, so a base they refuse is gone for good and the next call
    // finds none.
    std::optional<std::vector<float>> base = std::exchange(state.last_setup_base, std::nullopt);
    if (!base) return std::nullopt;
    if (state.history.browsing || state.history.steps.size() != state.last_setup_history_len)
        return std::nullopt;
    apply_param_values(state, setter, *base);
    state.history.last_push_frame = state.frame_count;
    return base;
}

}  // namespace keld
