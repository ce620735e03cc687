#pragma once
// A plug-in in the test host as the integration tests drive it: loaded, given parameter changes
// by id, and checked for what it did wrong through the session.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin_host.h"

namespace test {

// The plug-in of the .clap at `path`, or null after failing the test with the reason. [test-thread]
std::unique_ptr<testhost::PluginHost> load_plugin(const char* path);

// Changes at sample 0 by parameter id and host value, for a flush before activation or the start
// of a render. An unknown id fails the test and is left out. [test-thread]
std::vector<testhost::ParamChange> changes_of(
    const testhost::PluginHost& host, std::initializer_list<std::pair<std::string_view, double>> values);

// The same by value text, as the plug-in reads it (a float parameter's host value is normalised).
// An unknown id or an unreadable text fails the test and is left out. [test-thread]
std::vector<testhost::ParamChange> changes_of(
    const testhost::PluginHost& host,
    std::initializer_list<std::pair<std::string_view, std::string_view>> texts);

// What a host's text entry finds wrong with the plug-in's texts: for every parameter, at its
// minimum, maximum, default and quarter points (a stepped one at each of its values, up to 64),
// the text the plug-in shows must read back through text_to_value as a value that shows the same
// text; a stepped parameter's text must also read back in upper and in lower case. One line per
// fault, naming the parameter, the value and the text. [test-thread]
std::vector<std::string> text_round_trip_faults(const testhost::PluginHost& host);

// Fails the test for every call the host saw out of its thread or stage, and every error the
// plug-in logged. [test-thread]
void expect_well_behaved(const testhost::PluginHost& host);

}  // namespace test
