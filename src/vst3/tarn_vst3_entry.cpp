// The exports of ZT TARN's VST3 library: the CLAP entry of the plug-in and the VST3 entry points
// of the wrapper that presents it.
#include "framework/clap_entry.h"
#include "tarn/tarn_plugin.h"
#include "vst3/factory.h"

FW_CLAP_ENTRY(tarn::TarnPlugin);
ZT_VST3_EXPORTS(ZT_VST3_CLASS_ID)
