#pragma once
// The CLAP plug-in inside this library, found once per process: the exported `clap_entry`,
// initialised with the library's own path, its plug-in factory and the descriptors it lists.

#include <memory>
#include <string>
#include <vector>

#include "clap/entry.h"
#include "clap/factory.h"

namespace vst3wrap {

struct ClapModule {
    const clap::clap_plugin_entry* entry = nullptr;
    const clap::clap_plugin_factory* factory = nullptr;
    std::string path;                                              // UTF-8 path of the library
    std::vector<const clap::clap_plugin_descriptor*> descriptors;  // CLAP version major > 0 only
};

// The module of the library holding this code; null when its `clap_entry` is missing, has a
// CLAP version major of 0, refuses init or offers no plug-in factory. Found on the first call
// and kept. [thread-safe]
[[nodiscard]] const ClapModule* clap_module_of_this_library() noexcept;

// Builds a module from an entry the caller already has (tests, benchmarks): init(path), the
// factory, the descriptors. Null on the failures above. [main-thread]
[[nodiscard]] std::unique_ptr<ClapModule> clap_module_open(const clap::clap_plugin_entry* entry,
                                                           std::string path);

// Calls the entry's deinit once the module is no longer needed (module exit). [main-thread]
void clap_module_release_this_library() noexcept;

}  // namespace vst3wrap
