/*
 * Turns numbers and text into JSON tokens and appends them to one growing buffer. A value first
 * goes through before_value, which decides whether a comma and a line break are due. open and
 * close keep one flag per open array or object in has_items_, so the caller must pair the begin
 * and end calls. Inside an object, key sets after_key_ and the value that follows clears it.
 * Numbers with a fraction part get their digits from std::to_chars and their layout here.
 */
#include "keld/records/json_write.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/text.h"

namespace keld {

// [SECTION] Numbers

namespace {

// Shortest round-trip digits of `v` laid out as plain decimals between 10^min_kk-1 and
// 10^max_kk, with an exponent outside; a whole value keeps ".0".
template <class F>
std::string shortest_json_text(F v, int max_plain_kk, int min_plain_kk) {
    // Both zeros compare equal to 0, so the sign bit tells them apart; zero also has no kk that
    // meets the bound stated below.
    if (v == F{0}) return std::signbit(v) ? "-0.0" : "0.0";
    // The shortest round-trip digits come from to_chars in scientific form, "d.ddde+XX"; the
    // layout below is ours.
    char buf[40];
    // The longest double, such as -1.7976931348623157e+308, takes 24 characters, so the buffer
    // suffices.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    // atoi accepts the plus sign of "+03"; the copy into a string gives it the terminating null
    // that the view lacks.
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int n = static_cast<int>(digits.size());
    const int kk = exponent + 1;  // 10^(kk-1) <= |v| < 10^kk
    const int k = kk - n;         // |v| = digits x 10^k

    // No digit falls after the point: 1500 has digits "15" and kk 4, so two zeros follow, giving
    // 1500.0.
    if (k >= 0 && kk <= max_plain_kk) {
        out += digits;
        out.append(static_cast<std::size_t>(kk - n), '0');
        out += ".0";
    } else if (kk > 0 && kk <= max_plain_kk) {
        // Here 0 < kk < n, so both sides of the point get a digit: "125" with kk 2 gives 12.5.
        out += std::string_view(digits).substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += std::string_view(digits).substr(static_cast<std::size_t>(kk));
    } else if (kk >= min_plain_kk && kk <= 0) {
        // 0.00125 has digits "125" and kk -2, so two zeros go between the point and the digits.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits.front();
        if (n > 1) {
            out += '.';
            out += std::string_view(digits).substr(1);
        }
        out += 'e';
        // Writing the number anew drops the plus sign and zero padding of to_chars: 1e-07 becomes
        // 1e-7.
        out += std::to_string(kk - 1);
    }
    return out;
}

}  // namespace

std::string f32_json_text(float v) {
    constexpr int MAX_PLAIN_DIGITS = 13;  // up to 1e13 without exponent
    constexpr int MIN_PLAIN_KK = -5;      // down to 1e-6 without exponent
    return shortest_json_text(v, MAX_PLAIN_DIGITS, MIN_PLAIN_KK);
}

std::string f64_json_text(double v) {
    constexpr int MAX_PLAIN_DIGITS = 16;  // up to 1e16 without exponent
    constexpr int MIN_PLAIN_KK = -4;      // down to 1e-5 without exponent
    return shortest_json_text(v, MAX_PLAIN_DIGITS, MIN_PLAIN_KK);
}

// [SECTION] Writer

JsonWriter::JsonWriter(JsonLayout layout, std::size_t depth) : layout_(layout), base_depth_(depth) {}

void JsonWriter::new_line(std::size_t depth) {
    if (layout_ != JsonLayout::pretty) return;
    out_ += '\n';
    out_.append(2 * depth, ' ');
}

// A value after a key takes neither comma nor line break, since key already called this for the
// member as a whole. At the top level has_items_ is empty and nothing is added.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) return;
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
    new_line(base_depth_ + has_items_.size());
}

void JsonWriter::open(char bracket) {
    // Must run before the push, so that the comma and the flag belong to the enclosing container
    // and not to the new one.
    before_value();
    out_ += bracket;
    has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
    const bool had_items = has_items_.back();
    // Popping before new_line puts the closing bracket at the parent's indentation. Something must
    // be open here, as back and pop_back need a non-empty vector.
    has_items_.pop_back();
    if (had_items) new_line(base_depth_ + has_items_.size());
    out_ += bracket;
}

void JsonWriter::begin_object() {
    open('{');
}
void JsonWriter::end_object() {
    close('}');
}
void JsonWriter::begin_array() {
    open('[');
}
void JsonWriter::end_array() {
    close(']');
}

void JsonWriter::key(std::string_view name) {
    before_value();
    quoted(name);
    out_ += layout_ == JsonLayout::pretty ? ": " : ":";
    after_key_ = true;
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

void JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void JsonWriter::integer(std::uint64_t value) {
    before_value();
    out_ += std::to_string(value);
}

void JsonWriter::integer(std::int64_t value) {
    before_value();
    out_ += std::to_string(value);
}

void JsonWriter::f32(float value, float if_not_finite) {
    before_value();
    // The replacement is checked too, so a non-finite if_not_finite ends up as 0.0.
    if (!std::isfinite(value)) value = std::isfinite(if_not_finite) ? if_not_finite : 0.0f;
    out_ += f32_json_text(value);
}

void JsonWriter::f64(double value) {
    before_value();
    out_ += f64_json_text(std::isfinite(value) ? value : 0.0);
}

void JsonWriter::text(std::string_view value) {
    before_value();
    quoted(value);
}

void JsonWriter::quoted(std::string_view value) {
    static constexpr char HEX[] = "0123456789abcdef";
    out_ += '"';
    while (!value.empty()) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control
        // characters below.
        const auto c = static_cast<unsigned char>(value.front());
        std::size_t len = 1;
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += HEX[c >> 4];
                    out_ += HEX[c & 0xF];
                } else if (len = platform::utf8_sequence_length(value); len == 0) {
                    out_ += "\xEF\xBF\xBD";  // U+FFFD
                    len = 1;
                } else {
                    out_ += value.substr(0, len);
                }
        }
        value.remove_prefix(len);
    }
    out_ += '"';
}

}  // namespace keld
