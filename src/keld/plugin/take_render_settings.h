#pragma once
// What a take render hears: the main chain's settings and the section copies (settings, anchors,
// options) built as the live block builds them, at the take's tempo (or the plug-in's own tempo),
// without the editor's solo and compare states, with pitch edit on and capture off; and the text
// of it all that the take's fingerprint hashes.

#include <string>

#include "keld/pitchedit/take_render.h"

namespace keld {

struct KeldParams;
struct SharedState;

// The request's settings, copies, anchors and options for a render of a take captured at
// `take_tempo` BPM. Empty settings text never: every field is written. Allocates. [main-thread, editor]
void take_render_settings(TakeRenderRequest& request, KeldParams& params, const SharedState& shared,
                          double take_tempo);

// Every field of the request's settings and copies, by name, as one text. Allocates. [thread-safe]
std::string take_render_settings_text(const TakeRenderRequest& request);

}  // namespace keld
