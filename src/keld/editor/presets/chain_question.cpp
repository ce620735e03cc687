#include "keld/editor/presets/chain_question.h"

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"

namespace keld {
namespace {

// Stores the answer; a failure is told instead of the caller's confirmation.
bool store(EditorState& state, ChainOnPreset answer) {
    if (auto written = write_chain_on_preset(answer); !written) {
        post_assist_line(state, fmt::format("I couldn't store your chain choice: {}", written.error()));
        return false;
    }
    return true;
}

template <class T>
void clear_field(fw::Persisted<std::vector<T>>& field) {
    if (auto writer = field.write()) writer->clear();
}

}  // namespace

void ask_keep_chain(EditorState& state, std::string_view preset_name) {
    PersistedFields& fields = instance_fields(state);
    std::vector<SectionCopy> copies;
    if (const auto reader = fields.section_copies.read()) copies = *reader;
    std::vector<SectionOpt> options;
    if (const auto reader = fields.section_opts.read()) options = *reader;
    std::string reasons = own_chain_reasons(current_chain_order(state), copies, options);
    if (reasons.empty()) return;
    switch (read_chain_on_preset()) {
        case ChainOnPreset::ask:
            state.chain_question = ChainQuestion{std::string(preset_name), std::move(reasons)};
            state.chain_question_never = false;
            return;
        case ChainOnPreset::keep:
            return;
        case ChainOnPreset::standard:
            reset_to_standard_chain(state);
            post_assist_line(
                state,
                fmt::format("\"{}\" loaded on the standard chain (your setting: STANDARD; change it in "
                            "CHAIN PRESETS).",
                            preset_name));
            return;
    }
}

void reset_to_standard_chain(EditorState& state) {
    push_undo_step(state);
    set_undo_label(state, "Standard chain");
    set_chain_order(state, DEFAULT_ORDER);
    PersistedFields& fields = instance_fields(state);
    if (auto anchor = fields.harm_anchor.write()) *anchor = INITIAL_HARM_ANCHOR;
    clear_field(fields.section_copies);
    clear_field(fields.section_copies_at);
    clear_field(fields.section_copies_opts);
    clear_field(fields.section_copies_names);
    clear_field(fields.section_opts);
    clear_field(fields.copy_frozen);
    state.copy_view.reset();
}

void answer_chain_question(EditorState& state, ChainChoice choice) {
    if (!state.chain_question) return;
    const bool never = state.chain_question_never;
    const ChainQuestion question = *std::move(state.chain_question);
    state.chain_question.reset();
    const bool stored =
        never && store(state, choice == ChainChoice::keep ? ChainOnPreset::keep : ChainOnPreset::standard);
    if (choice == ChainChoice::keep) {
        if (stored)
            post_assist_line(state,
                             "I'll keep your chain when you load presets (change it in CHAIN PRESETS).");
        return;
    }
    reset_to_standard_chain(state);
    post_assist_line(
        state, fmt::format("\"{}\" on the standard chain: standard order, no copies.{}", question.preset,
                           stored ? " (I won't ask again; change it in CHAIN PRESETS.)" : ""));
}

std::string keep_chain_text(const ChainQuestion& question) {
    return fmt::format(
        "\"{}\" is made for the standard vocal chain. Your chain still has {} from before. Keep "
        "them, or go back to the standard chain?",
        question.preset, question.reasons);
}

std::string_view chain_question_caption(ChainOnPreset answer) noexcept {
    return answer == ChainOnPreset::ask ? "CHAIN QUESTION: ON" : "ASK ME AGAIN: CHAIN";
}

std::string chain_question_hint(ChainOnPreset answer) {
    if (answer == ChainOnPreset::ask)
        return "KEEP YOUR CHAIN? pops up each time you load a preset while your chain has its own order or "
               "copies. Click to stop asking (your chain is kept)";
    return fmt::format(
        "You chose \"{}\" for presets. Click to have KEEP YOUR CHAIN? pop up again every time "
        "you load a preset",
        chain_on_preset_caption(answer));
}

void chain_question_click(EditorState& state) {
    if (read_chain_on_preset() != ChainOnPreset::ask) {
        if (store(state, ChainOnPreset::ask))
            post_assist_line(state, "OK: KEEP YOUR CHAIN? will pop up again each time you load a preset.");
    } else if (store(state, ChainOnPreset::keep)) {
        post_assist_line(state, "OK, I'll keep your chain when you load presets (no question).");
    }
}

std::string chain_on_preset_button_caption(ChainOnPreset answer) {
    return fmt::format("PRESETS: {}", chain_on_preset_caption(answer));
}

void chain_on_preset_click(EditorState& state) {
    store(state, next_chain_on_preset(read_chain_on_preset()));
}

}  // namespace keld
