#pragma once
// What ZT TARN's editor keeps for the life of its instance: the search text and the curve
// cache survive closing and reopening the window. Used only by the editor thread, apart from
// the two cells the audio thread writes.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "tarn/editor/tarn_graph.h"
#include "tarn/tarn_params.h"
#include "update/update_check.h"

namespace tarn {

struct TarnEditorState {
    std::optional<update::PendingUpdate> notice;  // none once hidden
    std::string search_text;
    CurveCache cache;
    std::shared_ptr<TarnParams> params;
    std::shared_ptr<const std::atomic<float>> preamp_cell;  // dB, 0 or negative
    std::shared_ptr<const std::atomic<bool>> playing_cell;
};

}  // namespace tarn
