#pragma once
// The module's plug-in factory: one class per CLAP descriptor, an "Audio Module Class" under
// the configured class identifier, whose instances are Wrapper objects.

#include <atomic>
#include <string>

#include "vst3/abi/plugin_factory.h"
#include "vst3/clap_module.h"

namespace vst3wrap {

inline constexpr char SDK_VERSION_TEXT[] = "VST 3.8.0";
inline constexpr char UNSPECIFIED_VENDOR[] = "Unspecified Vendor";

class PluginFactory final : public vst3::IPluginFactory3 {
  public:
    // Classes of `module`'s descriptors, all under `class_id` (a configured text that is not a
    // valid identifier lists no class). [main-thread]
    PluginFactory(const ClapModule& module, const vst3::Uid& class_id) noexcept;
    // Points the factory at a module found again after a module exit. [main-thread]
    void rebind(const ClapModule& module) noexcept { module_ = &module; }

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    // The factory lives as long as the library: the last release does not free it.
    vst3::uint32 release() override;
    vst3::tresult getFactoryInfo(vst3::PFactoryInfo* info) override;
    vst3::int32 countClasses() override;
    vst3::tresult getClassInfo(vst3::int32 index, vst3::PClassInfo* info) override;
    vst3::tresult createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
    vst3::tresult getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) override;
    vst3::tresult getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) override;
    vst3::tresult setHostContext(vst3::FUnknown* context) override;

  private:
    const clap::clap_plugin_descriptor* descriptor(vst3::int32 index) const noexcept;

    const ClapModule* module_;
    vst3::Uid class_id_;
    std::atomic<vst3::uint32> refs_{0};
};

// The process-wide factory of this library with `class_id_text`, a reference added; null when
// the library's CLAP plug-in cannot be found or lists no descriptor. [thread-safe]
[[nodiscard]] vst3::IPluginFactory* module_plugin_factory(const char* class_id_text) noexcept;

// Linux module entry and exit: counted; the last exit releases the CLAP entry. [main-thread]
bool module_entry() noexcept;
bool module_exit() noexcept;

}  // namespace vst3wrap

// The exports of a VST3 library, beside its `clap_entry`; at namespace scope in one source file:
//   ZT_VST3_EXPORTS("5A544B656C645175696C6C6D6F6F7231");
#define ZT_VST3_EXPORTS(CLASS_ID_TEXT)                                                             \
    extern "C" __attribute__((visibility("default"))) ::vst3::IPluginFactory* GetPluginFactory() { \
        return ::vst3wrap::module_plugin_factory(CLASS_ID_TEXT);                                   \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void*) {                    \
        return ::vst3wrap::module_entry();                                                         \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) bool ModuleExit() {                          \
        return ::vst3wrap::module_exit();                                                          \
    }
