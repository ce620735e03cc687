#pragma once
// ZT TARN as both deliverables present it: the plug-in with its editor.
#include "tarn/editor/tarn_editor.h"
#include "tarn/tarn_plugin.h"

namespace tarn {

class TarnPluginWithEditor final : public TarnPlugin {
  public:
    TarnPluginWithEditor() : TarnPlugin(&tarn_editor_new) {}
};

}  // namespace tarn
