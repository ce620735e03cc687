// The exports of the editor fixture's VST3 library: its CLAP entry and the wrapper's entry points.
#include "editor_fixture.h"
#include "framework/clap_entry.h"
#include "vst3/factory.h"

FW_CLAP_ENTRY(editorfixture::EditorPlugin<editorfixture::DrawingEditor>);
ZT_VST3_EXPORTS(ZT_VST3_CLASS_ID)
