// The readings extension (framework/readings_extension.h), answered by the plug-in's `reading`.
// Threads: main thread.

#include "framework/clap_adapter_impl.h"
#include "framework/readings_extension.h"

namespace fw::detail {

std::optional<double> Adapter::reading(std::string_view name) const noexcept {
    return plugin_->reading(name);
}

constexpr plugin_readings READINGS{[](const clap::clap_plugin* p, const char* name, double* value) noexcept {
    if (name == nullptr || value == nullptr) return false;
    const std::optional<double> v = Adapter::of(p).reading(name);
    if (v) *value = *v;
    return v.has_value();
}};

}  // namespace fw::detail
