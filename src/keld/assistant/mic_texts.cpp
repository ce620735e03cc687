/*
 * Turns mic choices into the words the interface shows: names, descriptions, specs, setting
 * labels, hover text and the modeler's subtitle and footer. A choice is first built from plain
 * float values, then listed_mic decides the path: a table row gives the mic's own texts, a null
 * result falls back to the generic type or target of the column. Description and specs are
 * composed separately and put together by mic_info_text. Wording also depends on whether a row, or
 * the table as a whole, has measured curves.
 */
#include "keld/assistant/mic_texts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "keld/stages/mic/mic_curves.h"

namespace keld {

namespace {

// Rounds to the nearest whole number, so 2.6 gives 3. Zero, negative values and NaN all fail the
// comparison and give 0.
std::uint64_t whole(float value) noexcept {
    return value > 0.0f ? static_cast<std::uint64_t>(std::lround(value)) : 0;
}

const MicClassRow& class_row(std::uint8_t index) noexcept {
    // An index past the end takes the last class instead of reading outside the table.
    return MIC_CLASSES[std::min<std::size_t>(index, MIC_CLASS_COUNT - 1)];
}

// Changes A to Z and nothing else. Bytes of multi-byte UTF-8 characters lie outside that range and
// stay intact.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The settings a choice's row offers; empty for a generic choice.
std::span<const MicVariant> settings_of(const MicChoice& choice) noexcept {
    const MicModel* row = listed_mic(choice);
    return row ? row->variants : std::span<const MicVariant>{};
}

// A figure that isn't finite stands for one that isn't known and is left out, so the list can be
// empty.
std::vector<std::string> spec_items(const MicSpec& s) {
    std::vector<std::string> items;
    if (std::isfinite(s.sensitivity_dbv))
        items.push_back(fmt::format("{:.0f} dBV/Pa ({:.1f} mV/Pa)", s.sensitivity_dbv,
                                    1000.0 * std::pow(10.0, s.sensitivity_dbv / 20.0)));
    if (std::isfinite(s.self_noise_dba))
        items.push_back(fmt::format("{:.0f} dBA self-noise", s.self_noise_dba));
    if (std::isfinite(s.max_spl_db)) items.push_back(fmt::format("{:.0f} dB SPL max", s.max_spl_db));
    if (std::isfinite(s.impedance_ohm)) items.push_back(fmt::format("{:.0f} ohm", s.impedance_ohm));
    return items;
}

// The separator goes in front of an item once there is text before it, so none trails at the end.
std::string joined(std::span<const std::string> items, std::string_view between) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += between;
        out += item;
    }
    return out;
}

}  // namespace

// A setting the chosen model doesn't have falls back to 0, the default. The type isn't limited
// here; the functions that look up generic names and descriptions clamp it themselves.
MicChoice mic_choice_from_values(float type, float model, float setting) {
    MicChoice c{.type = whole(type), .db = whole(model), .sw = whole(setting)};
    if (c.sw >= mic_variant_count(c.db)) c.sw = 0;
    return c;
}

// Null means the choice has no table row, and the callers here take that as a generic choice. The
// pointer refers to table data and isn't the caller's to free.
const MicModel* listed_mic(const MicChoice& choice) noexcept {
    return mic_row(choice.db);
}

std::string_view mic_type_word(std::uint8_t type) noexcept {
    if (type == mic_kind::CONDENSER) return "condenser";
    if (type == mic_kind::DYNAMIC) return "dynamic";
    // Any kind other than condenser or dynamic is called a ribbon, so a new kind needs its own
    // test above.
    return "ribbon";
}

std::string_view setting_name(const MicVariant& setting) noexcept {
    return setting.name.empty() ? std::string_view("default") : setting.name;
}

std::string mic_choice_name(const MicChoice& choice, std::uint8_t column) {
    if (const MicModel* row = listed_mic(choice)) {
        // Setting 0 is the default and isn't spelled out, so a name in brackets tells the reader
        // that the mic is switched away from it. A setting past the row's variants is left out
        // too.
        if (choice.sw >= 1 && choice.sw < row->variants.size())
            return fmt::format("{} {} ({})", row->brand, row->model, setting_name(row->variants[choice.sw]));
        return fmt::format("{} {}", row->brand, row->model);
    }
    // A type past the end is shown as the last entry of its column.
    if (column == MIC_SOURCE) return std::string(MIC_TYPES[std::min(choice.type, MIC_TYPE_COUNT - 1)].name);
    return std::string(MIC_TARGETS[std::min(choice.type, MIC_TARGET_COUNT - 1)].name);
}

std::string source_choice_name(const MicChoice& choice) {
    return mic_choice_name(choice, MIC_SOURCE);
}
std::string target_choice_name(const MicChoice& choice) {
    return mic_choice_name(choice, MIC_TARGET);
}

// Three forms: the generic text of the column, a measured mic with the sound of its class, or an
// unmeasured mic that names the family curve standing in for its own.
std::string mic_choice_description(const MicChoice& choice, std::uint8_t column) {
    const MicModel* row = listed_mic(choice);
    if (!row) {
        if (column == MIC_SOURCE)
            return std::string(MIC_TYPES[std::min(choice.type, MIC_TYPE_COUNT - 1)].description);
        return std::string(MIC_TARGETS[std::min(choice.type, MIC_TARGET_COUNT - 1)].description);
    }
    const MicClassRow& cls = class_row(row->mic_class);
    // Patterns not known for certain are left out rather than shown as an empty item.
    const std::string kind = row->polar.empty() ? std::string(mic_type_word(row->type))
                                                : fmt::format("{}, {}", mic_type_word(row->type), row->polar);
    if (row->measured)
        return fmt::format("{} {}: {}. Modeled from its MEASURED curve (maker's spec sheet). Sound: {}.",
                           row->brand, row->model, kind, lower_ascii(cls.description));
    return fmt::format("{} {}: {}. No published curve: modeled with the {} family curve ({}).", row->brand,
                       row->model, kind, cls.name, cls.description);
}

// One line of type, patterns and known figures. A generic choice has no specs at all, which is
// reported as no value instead of an empty string.
std::optional<std::string> mic_specs(const MicChoice& choice) {
    const MicModel* row = listed_mic(choice);
    if (!row) return std::nullopt;
    std::vector<std::string> items{std::string(mic_type_word(row->type))};
    if (!row->polar.empty()) items.emplace_back(row->polar);
    for (auto& item : spec_items(row->spec)) items.push_back(std::move(item));
    return joined(items, " \u00B7 ");
}

std::string mic_info_text(const MicChoice& choice, std::uint8_t column) {
    std::string text = mic_choice_description(choice, column);
    if (const MicModel* row = listed_mic(choice)) {
        // Takes the figures alone and not mic_specs, because the description above them already
        // names the type and patterns.
        const auto specs = spec_items(row->spec);
        if (!specs.empty()) text += "\nSPECS: " + joined(specs, " \u00B7 ");
    }
    return text;
}

// The labels keep the order of the settings, and the arrow marks the current one. If current is
// past the end, no label is marked.
std::vector<std::string> setting_labels(std::span<const MicVariant> settings, std::uint64_t current) {
    std::vector<std::string> labels;
    labels.reserve(settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i)
        labels.push_back(fmt::format("{}{}", i == current ? "\u25B6 " : "", setting_name(settings[i])));
    return labels;
}

std::string setting_hover_text(const MicChoice& choice, std::uint8_t column) {
    constexpr std::size_t LISTED_AT_MOST = 8;
    const auto settings = settings_of(choice);
    const MicModel* row = listed_mic(choice);
    // This piece follows directly after "Click to step through", which is why it starts with a
    // blank or a colon. Up to 8 settings are listed by name; a mic with 9 reads "all 9" with the
    // arrows instead.
    const std::string steps = settings.size() > LISTED_AT_MOST
                                  ? fmt::format(" all {} with \u25C0 \u25B6", settings.size())
                                  : ": " + joined(setting_labels(settings, choice.sw), " \u00B7 ");
    // Only a measured row has a measured curve per setting.
    return fmt::format(
        "SETTING: this mic's switch settings and patterns, each with its own {}curve (the first is the "
        "default: cardioid / flat). Set it to how the mic was set{}. Click to step through{}.",
        row && row->measured ? "measured " : "",
        column == MIC_SOURCE ? " when you recorded" : " for the sound you want", steps);
}

std::string mic_modeler_subtitle() {
    // The count decides the wording, so the subtitle doesn't speak of measured curves when the
    // table has none. The footer makes the same choice.
    const std::size_t measured = mic_measured_count();
    if (measured == 0)
        return fmt::format("{} mics \u00B7 family curves: the tone of the mic, not your room or noise",
                           MIC_MODEL_COUNT);
    return fmt::format("{} mics \u00B7 {} measured curves: the tone of the mic, not your room or noise",
                       MIC_MODEL_COUNT, measured);
}

std::string mic_modeler_footer() {
    // Shared by both versions of the footer, so what the modeler can't do is stated in the same
    // words either way.
    constexpr std::string_view LIMITS =
        "It changes the tone (each mic's curve, a tube mic's warmth). It can't add what your mic didn't pick "
        "up, change your room, or remove noise (CLEANUP > RESTORE does that).";
    const std::size_t measured = mic_measured_count();
    if (measured == 0)
        return fmt::format(
            "No mic here has a published measurement yet: each is modeled with the curve of its "
            "family (type and sound). {}",
            LIMITS);
    return fmt::format(
        "{} of the mics use a MEASURED curve; the others are modeled with the curve of their "
        "family. {}",
        measured, LIMITS);
}

}  // namespace keld
