#include "vst3/clap_module.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "clap/version.h"

namespace vst3wrap {

namespace {

std::mutex module_mutex;
std::unique_ptr<ClapModule> this_library;  // guarded by module_mutex
bool searched = false;                     // guarded by module_mutex

// Where this code lives: its library's path and handle. The handle is taken without loading
// anything (the library is loaded, since this code runs) and closed at once: the host's own
// reference keeps the library in memory.
const clap::clap_plugin_entry* find_own_entry(std::string& path) noexcept {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&find_own_entry), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    path = info.dli_fname;
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    const auto* entry = static_cast<const clap::clap_plugin_entry*>(dlsym(handle, clap::ENTRY_SYMBOL));
    dlclose(handle);
    return entry;
}

}  // namespace

std::unique_ptr<ClapModule> clap_module_open(const clap::clap_plugin_entry* entry, std::string path) {
    if (entry == nullptr || entry->clap_version.major == 0 || entry->init == nullptr ||
        entry->get_factory == nullptr)
        return nullptr;
    if (!entry->init(path.c_str())) return nullptr;
    auto module = std::make_unique<ClapModule>();
    module->entry = entry;
    module->path = std::move(path);
    module->factory =
        static_cast<const clap::clap_plugin_factory*>(entry->get_factory(clap::PLUGIN_FACTORY_ID));
    if (module->factory == nullptr || module->factory->get_plugin_count == nullptr ||
        module->factory->get_plugin_descriptor == nullptr || module->factory->create_plugin == nullptr) {
        if (entry->deinit != nullptr) entry->deinit();
        return nullptr;
    }
    const std::uint32_t count = module->factory->get_plugin_count(module->factory);
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap::clap_plugin_descriptor* d = module->factory->get_plugin_descriptor(module->factory, i);
        if (d != nullptr && d->clap_version.major > 0 && d->id != nullptr) module->descriptors.push_back(d);
    }
    return module;
}

const ClapModule* clap_module_of_this_library() noexcept {
    const std::lock_guard lock{module_mutex};
    if (!searched) {
        searched = true;
        try {
            std::string path;
            if (const clap::clap_plugin_entry* entry = find_own_entry(path))
                this_library = clap_module_open(entry, std::move(path));
        } catch (...) {
            this_library.reset();
        }
    }
    return this_library.get();
}

void clap_module_release_this_library() noexcept {
    const std::lock_guard lock{module_mutex};
    if (this_library && this_library->entry->deinit != nullptr) this_library->entry->deinit();
    this_library.reset();
    searched = false;
}

}  // namespace vst3wrap
