#include "support/host_session.h"

#include <gtest/gtest.h>

namespace test {

std::unique_ptr<testhost::PluginHost> load_plugin(const char* path) {
    auto host = testhost::PluginHost::load(path);
    if (!host) ADD_FAILURE() << host.error();
    return host ? std::move(*host) : nullptr;
}

std::vector<testhost::ParamChange> changes_of(
    const testhost::PluginHost& host, std::initializer_list<std::pair<std::string_view, double>> values) {
    std::vector<testhost::ParamChange> changes;
    for (const auto& [id, value] : values) {
        const auto p = host.find_param(id);
        if (!p) {
            ADD_FAILURE() << "no parameter " << id;
            continue;
        }
        changes.push_back({p->id, value, 0});
    }
    return changes;
}

std::vector<testhost::ParamChange> changes_of(
    const testhost::PluginHost& host,
    std::initializer_list<std::pair<std::string_view, std::string_view>> texts) {
    std::vector<testhost::ParamChange> changes;
    for (const auto& [id, text] : texts) {
        const auto p = host.find_param(id);
        const auto value = p ? host.text_to_value(p->id, text) : std::nullopt;
        if (!value) {
            ADD_FAILURE() << "no value " << text << " for " << id;
            continue;
        }
        changes.push_back({p->id, *value, 0});
    }
    return changes;
}

void expect_well_behaved(const testhost::PluginHost& host) {
    for (const auto& m : host.misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    for (const auto& l : host.log())
        if (l.severity >= clap::LOG_ERROR) ADD_FAILURE() << "plug-in logged an error: " << l.text;
}

}  // namespace test
