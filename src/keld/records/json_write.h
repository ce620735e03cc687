#pragma once
// The JSON writer behind every stored record. Compact layout: no white space at all. Pretty
// layout: every member or element on its own line, indented two spaces per level, ": " between
// name and value, closing bracket on its own line; empty arrays and objects stay "[]" and "{}".
// Writing into memory does not fail. [thread-safe] per writer object.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

enum class JsonLayout : std::uint8_t { compact, pretty };

// Shortest decimal text that reads back as the same f32. A whole value keeps ".0" (100.0, -0.0);
// magnitudes of 1e13 and above or below 1e-6 use an exponent ("1e-7", "1.5e20"). `v` must be
// finite.
[[nodiscard]] std::string f32_json_text(float v);
// The same for f64: an exponent from 1e16 up and below 1e-5. `v` must be finite.
[[nodiscard]] std::string f64_json_text(double v);

class JsonWriter {
  public:
    // `depth`: the nesting depth of the enclosing writer, so that a pretty record written on its
    // own lines up with the text it is pasted into.
    explicit JsonWriter(JsonLayout layout = JsonLayout::compact, std::size_t depth = 0);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Inside an object, before each member's value.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::uint64_t value);
    void integer(std::int64_t value);
    // A non-finite value has no JSON form: `if_not_finite` is written in its place, so that the
    // text always reads back.
    void f32(float value, float if_not_finite);
    // A finite f64 in its shortest form; a non-finite one as 0.0.
    void f64(double value);
    // UTF-8 text as a JSON string: quote, backslash and control characters escaped; a byte that
    // is not valid UTF-8 becomes U+FFFD, so that the text always reads back.
    void text(std::string_view value);

    [[nodiscard]] const std::string& str() const { return out_; }
    [[nodiscard]] std::string take() { return std::move(out_); }

  private:
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void new_line(std::size_t depth);
    void quoted(std::string_view value);  // the string token alone

    std::string out_;
    JsonLayout layout_;
    std::size_t base_depth_;
    std::vector<bool> has_items_;  // per open array or object, innermost last
    bool after_key_ = false;
};

}  // namespace keld
