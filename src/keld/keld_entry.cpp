// The exported entry of zt_keld.clap: the plug-in with its editor.
#include "framework/clap_entry.h"
#include "keld/keld_plugin_with_editor.h"

FW_CLAP_ENTRY(keld::KeldPluginWithEditor);
