// The exports of ZT KELD's VST3 library: the CLAP entry of the plug-in and the VST3 entry points
// of the wrapper that presents it.
#include "framework/clap_entry.h"
#include "keld/keld_plugin_with_editor.h"
#include "vst3/factory.h"

FW_CLAP_ENTRY(keld::KeldPluginWithEditor);
ZT_VST3_EXPORTS(ZT_VST3_CLASS_ID)
