#include "vst3/factory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "vst3/class_id.h"
#include "vst3/subcategories.h"
#include "vst3/utf16_text.h"
#include "vst3/wrapper.h"

namespace vst3wrap {

namespace {

std::string_view or_empty(const char* text) noexcept {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::string_view vendor_of(const clap::clap_plugin_descriptor& d) noexcept {
    return d.vendor != nullptr && d.vendor[0] != '\0' ? std::string_view(d.vendor) : UNSPECIFIED_VENDOR;
}

}  // namespace

PluginFactory::PluginFactory(const ClapModule& module, const vst3::Uid& class_id) noexcept
    : module_(&module), class_id_(class_id) {}

vst3::tresult PluginFactory::queryInterface(const vst3::TUID iid, void** obj) {
    if (obj == nullptr) return vst3::kInvalidArgument;
    if (vst3::uid_equals(iid, vst3::FUnknown::iid) || vst3::uid_equals(iid, vst3::IPluginFactory::iid) ||
        vst3::uid_equals(iid, vst3::IPluginFactory2::iid) ||
        vst3::uid_equals(iid, vst3::IPluginFactory3::iid)) {
        *obj = static_cast<vst3::IPluginFactory3*>(this);
        addRef();
        return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
}

vst3::uint32 PluginFactory::addRef() {
    return refs_.fetch_add(1) + 1;
}

vst3::uint32 PluginFactory::release() {
    vst3::uint32 now = refs_.load();
    while (now > 0 && !refs_.compare_exchange_weak(now, now - 1)) {
    }
    return now > 0 ? now - 1 : 0;
}

const clap::clap_plugin_descriptor* PluginFactory::descriptor(vst3::int32 index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= module_->descriptors.size()) return nullptr;
    return module_->descriptors[static_cast<std::size_t>(index)];
}

vst3::tresult PluginFactory::getFactoryInfo(vst3::PFactoryInfo* info) {
    if (info == nullptr) return vst3::kInvalidArgument;
    *info = vst3::PFactoryInfo{};
    const clap::clap_plugin_descriptor* first = descriptor(0);
    copy_utf8(first != nullptr ? vendor_of(*first) : UNSPECIFIED_VENDOR, info->vendor);
    copy_utf8(first != nullptr ? or_empty(first->url) : "", info->url);
    info->email[0] = '\0';  // no support address is configured
    info->flags = vst3::PFactoryInfo::kUnicode;
    return vst3::kResultOk;
}

vst3::int32 PluginFactory::countClasses() {
    return static_cast<vst3::int32>(module_->descriptors.size());
}

vst3::tresult PluginFactory::getClassInfo(vst3::int32 index, vst3::PClassInfo* info) {
    const clap::clap_plugin_descriptor* d = descriptor(index);
    if (d == nullptr || info == nullptr) return vst3::kInvalidArgument;
    *info = vst3::PClassInfo{};
    std::memcpy(info->cid, class_id_.data(), class_id_.size());
    info->cardinality = vst3::PClassInfo::kManyInstances;
    copy_utf8(vst3::kVstAudioEffectClass, info->category);
    copy_utf8(or_empty(d->name), info->name);
    return vst3::kResultOk;
}

vst3::tresult PluginFactory::getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) {
    const clap::clap_plugin_descriptor* d = descriptor(index);
    if (d == nullptr || info == nullptr) return vst3::kInvalidArgument;
    *info = vst3::PClassInfo2{};
    std::memcpy(info->cid, class_id_.data(), class_id_.size());
    info->cardinality = vst3::PClassInfo::kManyInstances;
    copy_utf8(vst3::kVstAudioEffectClass, info->category);
    copy_utf8(or_empty(d->name), info->name);
    info->classFlags = 0;
    copy_utf8(subcategories_from_features(d->features), info->subCategories);
    copy_utf8(vendor_of(*d), info->vendor);
    copy_utf8(or_empty(d->version), info->version);
    copy_utf8(SDK_VERSION_TEXT, info->sdkVersion);
    return vst3::kResultOk;
}

vst3::tresult PluginFactory::getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) {
    const clap::clap_plugin_descriptor* d = descriptor(index);
    if (d == nullptr || info == nullptr) return vst3::kInvalidArgument;
    *info = vst3::PClassInfoW{};
    std::memcpy(info->cid, class_id_.data(), class_id_.size());
    info->cardinality = vst3::PClassInfo::kManyInstances;
    copy_utf8(vst3::kVstAudioEffectClass, info->category);
    copy_utf16(or_empty(d->name), info->name);
    info->classFlags = 0;
    copy_utf8(subcategories_from_features(d->features), info->subCategories);
    copy_utf16(vendor_of(*d), info->vendor);
    copy_utf16(or_empty(d->version), info->version);
    copy_utf16(SDK_VERSION_TEXT, info->sdkVersion);
    return vst3::kResultOk;
}

vst3::tresult PluginFactory::createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) {
    if (obj == nullptr) return vst3::kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr || !vst3::uid_equals(cid, class_id_)) return vst3::kInvalidArgument;
    const clap::clap_plugin_descriptor* d = descriptor(0);
    if (d == nullptr) return vst3::kInternalError;
    auto* wrapper = new (std::nothrow) Wrapper(*module_, *d);
    if (wrapper == nullptr) return vst3::kOutOfMemory;
    const vst3::tresult result = wrapper->queryInterface(iid, obj);
    wrapper->release();  // the host's reference, if any, is the one queryInterface added
    return result;
}

vst3::tresult PluginFactory::setHostContext(vst3::FUnknown*) {
    return vst3::kResultOk;
}

// [SECTION] Module exports

namespace {

std::mutex factory_mutex;
std::optional<PluginFactory> factory;  // guarded by factory_mutex; lives until the library unloads
int entry_count = 0;                   // guarded by factory_mutex

}  // namespace

vst3::IPluginFactory* module_plugin_factory(const char* class_id_text) noexcept {
    const ClapModule* module = clap_module_of_this_library();
    if (module == nullptr || module->descriptors.empty()) return nullptr;
    const std::lock_guard lock{factory_mutex};
    if (!factory) {
        const auto id = class_id_from_text(class_id_text != nullptr ? class_id_text : "");
        if (!id) return nullptr;
        factory.emplace(*module, *id);
    }
    factory->rebind(*module);
    factory->addRef();
    return &*factory;
}

bool module_entry() noexcept {
    const std::lock_guard lock{factory_mutex};
    ++entry_count;
    return true;
}

bool module_exit() noexcept {
    {
        const std::lock_guard lock{factory_mutex};
        if (entry_count == 0) return false;
        if (--entry_count > 0) return true;
    }
    clap_module_release_this_library();
    return true;
}

}  // namespace vst3wrap
