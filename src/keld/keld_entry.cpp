// The exported entry of zt_keld.clap.
#include "framework/clap_entry.h"
#include "keld/plugin/keld_plugin.h"

FW_CLAP_ENTRY(keld::KeldPlugin);
