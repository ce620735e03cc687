#include "support/host_session.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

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

namespace {

std::string cased(std::string_view text, bool upper) {
    std::string s(text);
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
    }
    return s;
}

}  // namespace

std::vector<std::string> text_round_trip_faults(const testhost::PluginHost& host) {
    constexpr double STEPPED_MAX_VALUES = 64;
    std::vector<std::string> faults;
    for (const testhost::ParamInfo& p : host.params()) {
        const bool stepped = (p.flags & clap::PARAM_IS_STEPPED) != 0;
        std::vector<double> values{p.min, p.max, p.default_value};
        if (stepped && p.max - p.min <= STEPPED_MAX_VALUES) {
            for (double v = p.min; v <= p.max; v += 1.0) values.push_back(v);
        } else {
            for (const double share : {0.25, 0.5, 0.75}) {
                const double v = p.min + share * (p.max - p.min);
                values.push_back(stepped ? std::round(v) : v);
            }
        }
        for (const double v : values) {
            const auto shown = host.value_to_text(p.id, v);
            if (!shown) {
                faults.push_back(fmt::format("{}: no text for {}", p.name, v));
                continue;
            }
            std::vector<std::string> typed{*shown};
            if (stepped) typed.insert(typed.end(), {cased(*shown, true), cased(*shown, false)});
            for (const std::string& text : typed) {
                const auto read = host.text_to_value(p.id, text);
                const auto again = read ? host.value_to_text(p.id, *read) : std::nullopt;
                if (!read) {
                    faults.push_back(fmt::format("{}: \"{}\" (of {}) is refused", p.name, text, v));
                } else if (again != shown) {
                    faults.push_back(fmt::format("{}: \"{}\" (of {}) reads as {}, shown as \"{}\"", p.name,
                                                 text, v, *read, again.value_or("")));
                }
            }
        }
    }
    return faults;
}

void expect_well_behaved(const testhost::PluginHost& host) {
    for (const auto& m : host.misbehaviour()) ADD_FAILURE() << "protocol violation: " << m;
    for (const auto& l : host.log())
        if (l.severity >= clap::LOG_ERROR) ADD_FAILURE() << "plug-in logged an error: " << l.text;
}

}  // namespace test
