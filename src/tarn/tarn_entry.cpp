// The exported entry of zt_tarn.clap.
#include "framework/clap_entry.h"
#include "tarn/tarn_plugin.h"

FW_CLAP_ENTRY(tarn::TarnPlugin);
