#pragma once
// ZT KELD as both deliverables present it: the plug-in with its editor.
#include "keld/editor/frame/keld_editor.h"
#include "keld/plugin/keld_plugin.h"

namespace keld {

class KeldPluginWithEditor final : public KeldPlugin {
  public:
    KeldPluginWithEditor() : KeldPlugin(&keld_editor_new) {}
};

}  // namespace keld
