// Our declarations of the CLAP 1.2.2 ABI (x86-64 Linux), written from the published layouts.
//
// Naming: everything lives in namespace `clap`.
// - Types keep their published names without the `_t` suffix: `clap::clap_plugin`,
//   `clap::clap_event_param_value`. (Dropping the prefix would make a type collide with the
//   member of the same name, as `process` and `version` do.)
// - Constants drop the `CLAP_` prefix and stay upper case: `clap::EXT_PARAMS`,
//   `clap::EVENT_PARAM_VALUE`, `clap::NAME_SIZE`, `clap::INVALID_ID`.
// - Struct fields and function-pointer members keep their published names and order.
//
// Structs are standard layout with the C field order and types; function pointers use the
// platform's C calling convention. Implementations of the function pointers must not throw:
// write them `noexcept`. Each function pointer carries its thread in a comment:
// [main-thread], [audio-thread], [thread-safe], with conditions such as [main-thread & !active].
// tests/clap/abi_test.cpp pins every size, alignment and offset to the published ABI.
#pragma once

#include "clap/audio_buffer.h"
#include "clap/entry.h"
#include "clap/events.h"
#include "clap/factory.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"
#include "clap/plugin_features.h"
#include "clap/process.h"
#include "clap/stream.h"
#include "clap/version.h"

#include "clap/ext/audio_ports.h"
#include "clap/ext/audio_ports_config.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/log.h"
#include "clap/ext/note_ports.h"
#include "clap/ext/params.h"
#include "clap/ext/posix_fd_support.h"
#include "clap/ext/remote_controls.h"
#include "clap/ext/render.h"
#include "clap/ext/state.h"
#include "clap/ext/tail.h"
#include "clap/ext/thread_check.h"
#include "clap/ext/timer_support.h"
