// The exported entry of zt_tarn.clap: the plug-in with its editor.
#include "framework/clap_entry.h"
#include "tarn/editor/tarn_plugin_with_editor.h"

FW_CLAP_ENTRY(tarn::TarnPluginWithEditor);
