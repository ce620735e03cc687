#pragma once
// What the CHAIN PRESETS popup and its CHAIN MORPH row do, without drawing: SAVE and delete of
// the user's chains, the two stored sides of CHAIN MORPH and the text of its bar. Every outcome
// is one assistant line in the chat log; a write that did not happen names the file and the
// cause instead of the success line. No Dear ImGui here. [editor-thread] for everything below.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keld/editor/core/param_ref.h"
#include "keld/records/chain_side.h"

namespace keld {

struct EditorState;

// SAVE: the live chain under the name-box text trimmed of white space, in place of every user
// chain of exactly that name; "Chain "<name>" saved." and the box emptied. Nothing for a blank
// name.
void save_chain_from_box(EditorState& state);

// The user chain shown at `index` under `name` removed; nothing is asked and, when it worked,
// nothing is said.
void delete_user_chain(EditorState& state, std::size_t index, std::string_view name);

// EXPORT: the live chain under the name-box text trimmed of white space, or "My Chain", as one
// pack with one preset "<name> (sound)" (the plain value of every parameter of the sound: no
// global or performance control) and, when both are stored, the two CHAIN MORPH sides; "Exported
// the chain "<name>" to <path>" or "Couldn't write the file (<cause>)." The box keeps its text.
void export_chain_from_box(EditorState& state);

// The live chain as one side of CHAIN MORPH: every parameter's normalised value in the editor's
// order (performance and match controls left out), the order, and the copy lists and section
// options, each read under its lock (a broken lock reads empty).
[[nodiscard]] ChainSide live_chain_side(const EditorState& state);

enum class MorphSide : std::uint8_t { a, b };

// STORE A / STORE B: the live chain replaces that side and gen grows by one; "chmorph" moves to
// that side's end (0 or 1) in one gesture, so the morph position matches what is heard; one line
// says what to do next (`other_stored`: the other side was stored at the start of the frame).
void store_chain_morph_side(EditorState& state, HostSetter& setter, MorphSide side, bool other_stored);

// CLEAR: both sides forgotten, gen grows by one; no parameter changes, nothing said.
void clear_chain_morph(EditorState& state);

// "A 75%  ·  B 25%" for a morph amount while both sides are stored (each share a whole number, a
// half to the even neighbour), else "store A and B to morph". [thread-safe]
[[nodiscard]] std::string chain_morph_bar_text(bool both_stored, float morph);

}  // namespace keld
