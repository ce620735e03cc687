/*
 * Fills a take render request from the parameters and shared state, and writes such a request out
 * as text. The main chain is built first, because its settings are also an input to the section
 * copies; both use the same adjusted block state and tempo.
 */
#include "keld/plugin/take_render_settings.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "keld/params/keld_params.h"
#include "keld/plugin/block_settings.h"
#include "keld/plugin/copy_tables.h"
#include "keld/plugin/settings_dump.h"
#include "keld/plugin/shared_state.h"
#include "keld/plugin/snapshot_source.h"

namespace keld {

void take_render_settings(TakeRenderRequest& request, KeldParams& params, const SharedState& shared,
                          double take_tempo) {
    auto main = snapshot_source_of(params);
    if (!main) return;  // a parameter set without its ids: the request keeps its defaults
    BlockShared block = block_shared_read(shared);
    // A solo or compare in the editor never changes what is rendered.
    block.solo_mask = 0;
    block.mb_solo = block.img_solo = 0;
    // These masks are cleared in the local block before either block_settings or copy_settings
    // receives it.
    block.compare_mask = 0;
    BlockContext ctx;
    // Keeps the tempo at 1 BPM or more, so a take tempo of 0 becomes 1.
    ctx.host_tempo = std::max(take_tempo, 1.0);
    Settings s = block_settings(ctx, *main, block);
    s.pitch_edit_on = true;
    s.capture_on = false;
    request.live = s;

    const auto& copies = params.section_copies.copies;
    std::array<std::optional<SnapshotSource>, COPY_COUNT> sources;
    std::array<SnapshotSource*, COPY_COUNT> pointers{};
    for (std::size_t k = 0; k < COPY_COUNT; ++k) {
        // A copy that is absent, or whose source can't be resolved, leaves its slot empty and gets
        // a null pointer below.
        if (k < copies.size() && copies[k]) {
            if (auto src = snapshot_source_of(*copies[k])) sources[k].emplace(std::move(*src));
        }
        // Points into sources, which therefore has to stay alive and unmoved until copy_settings
        // returns.
        pointers[k] = sources[k] ? &*sources[k] : nullptr;
    }
    const SnapshotFields fields = snapshot_fields_of(params);
    copy_settings(request.copies, copy_section_flags(fields), pointers, block, ctx.host_tempo, {}, s);
    request.copy_anchor = copy_positions_table(fields);
    request.copy_opts = copy_options_table(fields);
}

std::string take_render_settings_text(const TakeRenderRequest& request) {
    std::string text = settings_dump(request.live);
    // Copies that are off still get a line with their anchors and options, so changing those
    // changes the text too.
    for (std::size_t k = 0; k < COPY_COUNT; ++k) {
        text += fmt::format("\ncopy {}: ", k);
        text += request.copies[k] ? settings_dump(*request.copies[k]) : std::string("off");
        for (std::size_t c = 0; c < COPY_SLOTS; ++c) {
            const CopyOpt& o = request.copy_opts[k][c];
            text += fmt::format(
                " [at {} parallel {} level {} chan {} follow {} thresh {} auto {} trim {} invert {}]",
                request.copy_anchor[k][c], o.parallel, o.level, o.chan, o.follow, o.thresh, o.auto_match,
                o.trim_db, o.invert);
        }
    }
    return text;
}

}  // namespace keld
