#pragma once
// One JSON value as the strict reader hands it to the record readers. Numbers keep what the
// text said: an integer keeps its exact value, a number with a fraction or an exponent keeps
// its text, so that typed readers can tell 10 from 10.0 and round a float to f32 only once.

#include <cstdint>
#include <string>
#include <vector>

namespace keld {

struct JsonNode {
    enum class Kind : std::uint8_t { null, boolean, integer, number, string, array, object };

    Kind kind = Kind::null;
    bool flag = false;              // boolean: its value; integer: written with a minus ("-0" too)
    std::uint64_t magnitude = 0;    // integer: absolute value
    std::string text;               // string: the unescaped UTF-8 text; number: its digits as written
    std::vector<JsonNode> items;    // array: the elements; object: the member values
    std::vector<std::string> keys;  // object: the member names, parallel to `items`
};

}  // namespace keld
