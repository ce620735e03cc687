// The exports of ZT TARN's VST3 library: the CLAP entry of the plug-in and the VST3 entry points
// of the wrapper that presents it.
#include "framework/clap_entry.h"
#include "tarn/editor/tarn_plugin_with_editor.h"
#include "vst3/factory.h"

FW_CLAP_ENTRY(tarn::TarnPluginWithEditor);
ZT_VST3_EXPORTS(ZT_VST3_CLASS_ID)
