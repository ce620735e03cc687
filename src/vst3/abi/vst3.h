// Our declarations of the VST3 ABI, all of them. See funknown.h for the conventions.
#pragma once

#include "vst3/abi/audio_processor.h"
#include "vst3/abi/component.h"
#include "vst3/abi/connection.h"
#include "vst3/abi/edit_controller.h"
#include "vst3/abi/events.h"
#include "vst3/abi/funknown.h"
#include "vst3/abi/host_application.h"
#include "vst3/abi/parameter_changes.h"
#include "vst3/abi/plug_view.h"
#include "vst3/abi/plugin_factory.h"
#include "vst3/abi/stream.h"
