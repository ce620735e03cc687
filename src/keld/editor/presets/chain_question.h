#pragma once
// The KEEP YOUR CHAIN? logic: the check after every preset load, the answer to the question, the
// reset to the standard chain, and what the two buttons that change the stored answer show and do.
// Every message goes to the assistant's chat log as an assistant line; a stored answer that could
// not be written says so (file and cause) instead of its "OK" line. No Dear ImGui here.
// [editor-thread] for everything below.

#include <string>
#include <string_view>

#include "keld/presets/chain_on_preset.h"

namespace keld {

struct EditorState;

// After a preset's values are applied: when the chain is the user's own, asks (sets
// `chain_question`, clears `chain_question_never`), keeps it, or resets it with a message, as the
// stored answer says.
void ask_keep_chain(EditorState& state, std::string_view preset_name);

// One undo step named "Standard chain"; the standard order; the harmony tab after tune; no
// section copies, copy options, copy names, section options or frozen copies; no copy view.
void reset_to_standard_chain(EditorState& state);

enum class ChainChoice : std::uint8_t { keep, standard };
// The user's choice in the pending question (Escape counts as keep); nothing without one. With
// "Don't ask me again" ticked the choice is stored.
void answer_chain_question(EditorState& state, ChainChoice choice);

// The question's text: the preset, then what the user's chain still has.
[[nodiscard]] std::string keep_chain_text(const ChainQuestion& question);

// The SETTINGS page's button: caption, hint and click.
[[nodiscard]] std::string_view chain_question_caption(ChainOnPreset answer) noexcept;
[[nodiscard]] std::string chain_question_hint(ChainOnPreset answer);
void chain_question_click(EditorState& state);

// The "PRESETS:" button of CHAIN PRESETS: caption, hint and click (the next answer, no message
// unless it could not be stored).
[[nodiscard]] std::string chain_on_preset_button_caption(ChainOnPreset answer);
inline constexpr std::string_view CHAIN_ON_PRESET_HINT =
    "When you load a preset and your chain has its own order or copies: ASK each time, KEEP MINE, or go back "
    "to the STANDARD chain. Click to change.";
void chain_on_preset_click(EditorState& state);

}  // namespace keld
