// The exports of the fixture plug-in's VST3 library: its CLAP entry and the wrapper's entry points.
#include "fixture_gain.h"
#include "framework/clap_entry.h"
#include "vst3/factory.h"

FW_CLAP_ENTRY(fixture::FixtureGain);
ZT_VST3_EXPORTS(ZT_VST3_CLASS_ID)
