// The exported entry of zt_keld.clap: the plug-in with its editor.
#include "framework/clap_entry.h"
#include "keld/editor/frame/keld_editor.h"
#include "keld/plugin/keld_plugin.h"

namespace keld {

class KeldPluginWithEditor final : public KeldPlugin {
  public:
    KeldPluginWithEditor() : KeldPlugin(&keld_editor_new) {}
};

}  // namespace keld

FW_CLAP_ENTRY(keld::KeldPluginWithEditor);
