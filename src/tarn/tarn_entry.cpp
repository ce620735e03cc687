// The exported entry of zt_tarn.clap: the plug-in with its editor.
#include "framework/clap_entry.h"
#include "tarn/editor/tarn_editor.h"
#include "tarn/tarn_plugin.h"

namespace tarn {

class TarnPluginWithEditor final : public TarnPlugin {
  public:
    TarnPluginWithEditor() : TarnPlugin(&tarn_editor_new) {}
};

}  // namespace tarn

FW_CLAP_ENTRY(tarn::TarnPluginWithEditor);
