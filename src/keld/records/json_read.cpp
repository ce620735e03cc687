#include "keld/records/json_read.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>
#include <vector>

namespace keld {
namespace {

// Builds a `JsonNode` from nlohmann's SAX events. nlohmann keeps the last of two equal member
// names and has no depth limit of its own; both checks live here, and a false return stops the
// parse at once.
class StrictBuilder {
  public:
    using string_t = std::string;

    StrictBuilder(std::size_t max_depth, JsonRepeats repeats) : max_depth_(max_depth), repeats_(repeats) {}

    bool null() { return put(JsonNode{}); }
    bool boolean(bool value) { return put(JsonNode{.kind = JsonNode::Kind::boolean, .flag = value}); }
    // The parser hands a number written with a minus sign here and one without to
    // `number_unsigned`, so "-0" keeps its sign.
    bool number_integer(std::int64_t value) {
        // -(v + 1) + 1 stays in range for INT64_MIN.
        const std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : 0;
        return put(JsonNode{.kind = JsonNode::Kind::integer, .flag = true, .magnitude = magnitude});
    }
    bool number_unsigned(std::uint64_t value) {
        return put(JsonNode{.kind = JsonNode::Kind::integer, .magnitude = value});
    }
    bool number_float(double, const std::string& raw) {
        // nlohmann writes the locale's decimal point into the token; give the text its '.' back
        // so that a host running with a decimal comma reads the same numbers.
        std::string text = raw;
        for (char& c : text) {
            const bool plain = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E';
            if (!plain) c = '.';
        }
        return put(JsonNode{.kind = JsonNode::Kind::number, .text = std::move(text)});
    }
    bool string(std::string& value) {
        return put(JsonNode{.kind = JsonNode::Kind::string, .text = std::move(value)});
    }
    bool binary(nlohmann::json::binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(JsonNode::Kind::object); }
    bool key(std::string& name) {
        JsonNode& object = open_.back();
        if (repeats_ == JsonRepeats::refused && named_before(object, name))
            return fail(fmt::format("duplicate field `{}`", name));
        object.keys.push_back(std::move(name));
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonNode::Kind::array); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // what() starts with "[json.exception.parse_error.101] "; the rest names line and column.
        std::string_view what = error.what();
        if (const auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos)
            what.remove_prefix(end + 2);
        return fail(std::string(what));
    }

    JsonNode take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

  private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool open(JsonNode::Kind kind) {
        if (open_.size() >= max_depth_)
            return fail(fmt::format("nesting deeper than {} levels of arrays and objects", max_depth_));
        open_.push_back(JsonNode{.kind = kind});
        names_.emplace_back();
        return true;
    }
    bool close() {
        JsonNode done = std::move(open_.back());
        open_.pop_back();
        names_.pop_back();
        return put(std::move(done));
    }
    // A short object is searched in place; a long one (a state record's parameters) gets a hash
    // set, so that a text of many members costs linear time, not quadratic.
    bool named_before(const JsonNode& object, const std::string& name) {
        constexpr std::size_t SEARCHED_IN_PLACE = 16;
        std::unique_ptr<std::unordered_set<std::string>>& names = names_.back();
        if (!names && object.keys.size() < SEARCHED_IN_PLACE)
            return std::ranges::find(object.keys, name) != object.keys.end();
        if (!names)
            names = std::make_unique<std::unordered_set<std::string>>(object.keys.begin(), object.keys.end());
        return !names->insert(name).second;
    }
    bool put(JsonNode node) {
        if (open_.empty())
            root_ = std::move(node);
        else
            open_.back().items.push_back(std::move(node));
        return true;
    }

    std::size_t max_depth_;
    JsonRepeats repeats_;
    std::vector<JsonNode> open_;  // the arrays and objects being filled, innermost last
    std::vector<std::unique_ptr<std::unordered_set<std::string>>> names_;  // per open value, when long
    JsonNode root_;
    std::string error_;
};

}  // namespace

std::expected<JsonNode, std::string> json_parse(std::string_view text, std::size_t max_depth,
                                                JsonRepeats repeats) {
    StrictBuilder builder(max_depth, repeats);
    // Strict: only white space may follow the value. Comments are not JSON.
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                              nlohmann::json::input_format_t::json, true, false);
    if (!ok)
        return std::unexpected(builder.error().empty() ? std::string("malformed JSON") : builder.error());
    return builder.take_root();
}

}  // namespace keld
