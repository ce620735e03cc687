// Text dump of a settings snapshot: every record written as its field table lists it.

#include "keld/plugin/settings_dump.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <type_traits>
#include <utility>

#include "keld/plugin/field_walk.h"

namespace keld {

namespace {

class DumpWriter {
  public:
    template <typename R>
    requires FieldRecord<R>
    void put(const R& record) {
        out_ += Fields<R>::name;
        out_ += " { ";
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (field(row_at<I>(Fields<R>::rows).name, record.*row_at<I>(Fields<R>::rows).member), ...);
        }
        (std::make_index_sequence<ROW_COUNT<R>>{});
        out_ += "}";
    }

    std::string take() { return std::move(out_); }

  private:
    template <typename T>
    void field(std::string_view name, const T& value) {
        out_ += name;
        out_ += ": ";
        put(value);
        out_ += ", ";
    }

    void put(bool v) { out_ += v ? "true" : "false"; }
    // Shortest text that reads back to the same float: no two values share a text.
    void put(float v) { fmt::format_to(std::back_inserter(out_), "{}", v); }
    void put(double v) { fmt::format_to(std::back_inserter(out_), "{}", v); }
    void put(OptionalBool v) { put_integer(static_cast<unsigned>(v)); }
    void put(NoteSet v) {
        fmt::format_to(std::back_inserter(out_), "0x{:016x}{:016x}", static_cast<std::uint64_t>(v >> 64),
                       static_cast<std::uint64_t>(v));
    }
    void put(const std::optional<float>& v) {
        if (v) {
            put(*v);
        } else {
            out_ += "none";
        }
    }
    template <typename T, std::size_t N>
    void put(const std::array<T, N>& values) {
        out_ += "[";
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) out_ += ", ";
            put(values[i]);
        }
        out_ += "]";
    }
    template <typename T>
    requires std::is_integral_v<T>
    void put(T v) { put_integer(v); }
    template <typename T>
    void put_integer(T v) {
        // Bytes as numbers, never as characters.
        fmt::format_to(std::back_inserter(out_), "{}", +v);
    }

    std::string out_;
};

}  // namespace

std::string settings_dump(const Settings& settings) {
    DumpWriter w;
    w.put(settings);
    return w.take();
}

}  // namespace keld
