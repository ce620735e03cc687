#pragma once
// The exported `clap_entry` of a .clap library holding one or more plug-in types:
//
//   FW_CLAP_ENTRY(MyPlugin, MyOtherPlugin)
//
// at namespace scope in exactly one source file of the library. Each type derives from
// fw::Plugin, is default-constructible and has `static fw::PluginDescriptor descriptor();`.
// The factory lists one descriptor per type, built once per process on first use.

#include <array>
#include <cstring>
#include <exception>
#include <memory>

#include "clap/entry.h"
#include "framework/clap_adapter.h"

namespace fw {

template <typename... Types>
struct ClapLibrary {
    static constexpr std::size_t COUNT = sizeof...(Types);

    // [thread-safe] Built on first use; function-local statics initialise once. All or none:
    // when any type's descriptor cannot be built (it threw), the library offers no plug-in.
    static const std::array<std::unique_ptr<OwnedDescriptor>, COUNT>& descriptors() noexcept {
        static const auto owned = []() noexcept {
            std::array<std::unique_ptr<OwnedDescriptor>, COUNT> all;
            try {
                std::size_t i = 0;
                ((all[i++] = make_owned_descriptor(Types::descriptor())), ...);
            } catch (...) {
                for (auto& d : all) d.reset();
            }
            return all;
        }();
        return owned;
    }

    static const clap::clap_plugin_descriptor* descriptor(std::size_t index) noexcept {
        return index < COUNT && descriptors()[index] ? &descriptors()[index]->clap : nullptr;
    }

    static std::unique_ptr<Plugin> make(std::size_t index) {
        using Maker = std::unique_ptr<Plugin> (*)();
        constexpr std::array<Maker, COUNT> MAKERS{
            +[]() -> std::unique_ptr<Plugin> { return std::make_unique<Types>(); }...};
        return MAKERS[index]();
    }

    static std::uint32_t get_plugin_count(const clap::clap_plugin_factory*) noexcept {
        return descriptor(0) != nullptr ? COUNT : 0;
    }

    static const clap::clap_plugin_descriptor* get_plugin_descriptor(const clap::clap_plugin_factory*,
                                                                     std::uint32_t index) noexcept {
        return descriptor(index);
    }

    static const clap::clap_plugin* create_plugin(const clap::clap_plugin_factory*,
                                                  const clap::clap_host* host,
                                                  const char* plugin_id) noexcept {
        if (host == nullptr || plugin_id == nullptr || !clap::version_is_compatible(host->clap_version))
            return nullptr;
        for (std::size_t i = 0; i < COUNT; ++i) {
            const clap::clap_plugin_descriptor* desc = descriptor(i);
            if (desc == nullptr || std::strcmp(desc->id, plugin_id) != 0) continue;
            try {
                return clap_adapter_create(host, desc, make(i));
            } catch (...) {
                return nullptr;
            }
        }
        return nullptr;
    }

    static constexpr clap::clap_plugin_factory FACTORY{&get_plugin_count, &get_plugin_descriptor,
                                                       &create_plugin};

    static bool init(const char*) noexcept { return true; }
    static void deinit() noexcept {}
    static const void* get_factory(const char* factory_id) noexcept {
        if (factory_id != nullptr && std::strcmp(factory_id, clap::PLUGIN_FACTORY_ID) == 0) return &FACTORY;
        return nullptr;
    }
};

}  // namespace fw

#define FW_CLAP_ENTRY(...)                                                                             \
    extern "C" __attribute__((visibility("default"))) const clap::clap_plugin_entry clap_entry = {     \
        clap::VERSION, &::fw::ClapLibrary<__VA_ARGS__>::init, &::fw::ClapLibrary<__VA_ARGS__>::deinit, \
        &::fw::ClapLibrary<__VA_ARGS__>::get_factory}
