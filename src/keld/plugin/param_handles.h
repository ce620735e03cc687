#pragma once
// The parameters the settings snapshot reads, resolved once from the parameter map into a fixed
// table of handles, so that a snapshot reads each value with one atomic load and no id lookup.
// Code names a parameter by its id through `param_slot("hpf")`, checked at compile time against
// the table below; element k (0-based) of a nested group is `param_slot("hpan").at(k)`.

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "framework/param.h"
#include "framework/param_list.h"
#include "keld/engine/float_convert.h"

namespace keld {

// The top-level parameters the snapshot, the synced times and the block settings read.
inline constexpr auto SNAPSHOT_TOP_IDS = std::to_array<std::string_view>(
    {// master, cleanup, EQ, dynamics
     "in", "out", "outpan", "mix", "byp", "c_on", "hpf", "plos", "gate", "lev", "levt", "eq_on", "eqlin",
     "d_on", "thr", "ratio", "atk", "rel", "mkup", "ds_on", "deess",
     // tune and harmony
     "t_on", "h_on", "key", "scale", "speed", "amt", "human", "shift", "formant", "octdn", "octup", "octdnf",
     "octupf", "hmode", "hhum", "tmidi", "hmidi", "vibd", "vibr", "vibdl", "trans", "hgender",
     // tone and FX
     "e_on", "drive", "low", "pres", "air", "f_on", "dist", "distdrv", "disttype", "disttype2", "distbl",
     "disttone", "lofi", "cho", "chorate", "chodep", "ens", "ensrate", "ensdep", "pha", "pharate",
     // space, imager, section mixes
     "dbl", "dly", "dlydiv", "dlyfb", "dlytone", "pp", "rev", "rsize", "rdamp", "rpre", "i_on", "wlow",
     "wmid", "whigh", "spread", "xlow", "xhigh", "ceil", "cmix", "eqmix", "dmix", "dsmix", "tmix", "emix",
     "fmix", "imix",
     // harmony placement, doubler, taps
     "hmix", "harm3d", "hroom", "hrsize", "droom", "drsize", "hmotion", "hmrate", "hmsize", "dmotion",
     "dmrate", "dmsize", "dbl3d", "dbllc", "dblhc", "dbllcs", "dblhcs", "dbllcr", "dblhcr", "tapmix", "tapmr",
     "tapmd",
     // limiter, mic, clipper, monitor
     "lon", "ldrv", "lrel", "micon", "micfrom", "micto", "micamt", "micfromdb", "mictodb", "micfromsw",
     "mictosw", "micdist", "clipon", "clipdrv", "clipsoft", "omode",
     // space sections, backing voices, cleanup and quality extras
     "dbl_on", "dly_on", "rev_on", "dblsec", "dlysec", "revsec", "dlyduck", "revduck", "revlc", "revhc",
     "revwid", "hsec", "hlead", "hbtone", "hbdist", "hbglue", "grange", "grel", "breath", "dehum", "os",
     "os_tone", "os_fx", "tp", "lmatch", "declick",
     // second compressor, de-esser, tone extras
     "ckind", "schpf", "c2_on", "c2kind", "knee", "knee2", "mbup", "mbdep", "thr2", "ratio2", "atk2", "rel2",
     "mkup2", "dsfreq", "deess2", "dsfreq2", "dslisten", "dssmart", "satk", "satk2", "satbl", "tilt", "exc",
     "excf", "dblrnd",
     // echo, reverb extras, freeze, auto loudness, layers, rack
     "echoms", "echot", "thrmode", "throw", "echodrv", "echoptc", "sweepd", "sweepr", "revk", "shim",
     "revrev", "freeze", "frzvoc", "frzbt", "aut_on", "aut_tgt", "aut_ctr", "haas", "apd", "apr", "rk_on",
     "rkmix", "rb_on", "rbk", "rbl", "rbs", "rbp", "rbd", "rbw", "rblc", "rbhc", "rbdu", "rbsh", "rbrv",
     "rc_on", "rck", "rcl", "rcs", "rcp", "rcd", "rcw", "rclc", "rchc", "rcdu", "rcsh", "rcrv",
     // multiband, smooth, mid/side, character, rider, ducking, match, pocket, pitch edit
     "mb_on", "mbt1", "mbr1", "mbg1", "mbt2", "mbr2", "mbg2", "mbt3", "mbr3", "mbg3", "sm_on", "sm_amt",
     "sm_mode", "sm_lo", "sm_mid", "sm_hi", "sm_xlo", "sm_xhi", "sm_lis", "mbxl", "mbxh", "mbatk", "mbrel",
     "mslc", "msair", "mspres", "throat", "nasal", "rdmode", "rdtgt", "rdrng", "rdspd", "rdgain", "ducksc",
     "duckboth", "duckoff", "mt_on", "mtamt", "pk_on", "pkamt", "pkmax", "pe_on",
     // section placement: pan and width per section
     "pncl", "pneq", "pndy", "pnto", "pnfx", "pnrk", "pndb", "pndl", "pnrv", "pnim", "pnhm", "pnar", "wdcl",
     "wdeq", "wddy", "wdto", "wdfx", "wdrk", "wddb", "wddl", "wdrv", "wdim", "wdhm", "wdar",
     // pads, auto throw, restore
     "pad1", "pad2", "pad3", "pad4", "pad5", "pad6", "pad7", "pad8", "athrow", "athrowlv", "athrowev",
     "rnoise", "rnamt", "rroom", "rramt", "rrsize", "rfast", "rlisten",
     // arpeggiator
     "arp_on", "arpsrc", "arprt", "arpch", "arpoct", "arpac", "arpdir", "arprat", "arpgat", "arpsw", "arprng",
     "arpvc", "arpspr", "arpgli", "arpmix", "arpfmt", "arpsn", "arpfree", "arpsib", "arpmap", "arpgrd",
     "arpatk", "arpdec", "arpsus", "arprel", "arptone", "arpeng", "arphold", "arpbars",
     // tempo-synced rates, own tempo, vocal bus
     "apsync", "apdiv", "chosync", "chodiv", "enssync", "ensdiv", "phasync", "phadiv", "tmpown", "tmpbpm",
     "busduck", "buscarve", "buskey"});

// A nested group the snapshot reads: the base id of a parameter whose elements have the ids
// "{id}_1" .. "{id}_{count}".
struct NestedParamRow {
    std::string_view id;
    std::uint8_t count;
};

inline constexpr auto SNAPSHOT_NESTED_ROWS = std::to_array<NestedParamRow>(
    {{"on", 12},   {"t", 12},   {"f", 12},   {"g", 12},    {"q", 12},   {"dyn", 12},  {"dthr", 12},
     {"drng", 12}, {"hon", 7},  {"hint", 7}, {"hfor", 7},  {"hlev", 7}, {"hsm", 7},   {"hpan", 7},
     {"hback", 7}, {"hfb", 7},  {"hz", 7},   {"hdel", 7},  {"von", 4},  {"vgain", 4}, {"vpan", 4},
     {"vdel", 4},  {"vdet", 4}, {"vdep", 4}, {"vrate", 4}, {"voct", 4}, {"vchar", 4}, {"vback", 4},
     {"vfb", 4},   {"vz", 4},   {"pon", 6},  {"ptime", 6}, {"plev", 6}, {"ppan", 6},  {"pcut", 6},
     {"rkk", 6},   {"rko", 6},  {"rkm", 6},  {"rka", 6},   {"rkb", 6},  {"rkc", 6},   {"rkd", 6},
     {"rke", 6},   {"rkf", 6},  {"rkg", 6},  {"mtg", 12},  {"n", 12}});

inline constexpr std::size_t SNAPSHOT_PARAM_COUNT = [] {
    std::size_t n = SNAPSHOT_TOP_IDS.size();
    for (const NestedParamRow& row : SNAPSHOT_NESTED_ROWS) n += row.count;
    return n;
}();

// Position of a parameter in the handle table; `at(k)` is element k (0-based) of a nested group.
struct ParamSlot {
    std::uint16_t index = 0;
    std::uint16_t count = 1;
    [[nodiscard]] constexpr ParamSlot at(std::size_t k) const noexcept {
        // An element past the group reads its last one: never outside the table.
        const std::size_t e = k < count ? k : count - 1u;
        return {static_cast<std::uint16_t>(index + e), 1};
    }
};

// The slot of an id of the table; an id not in the table does not compile.
consteval ParamSlot param_slot(std::string_view id) {
    std::size_t offset = 0;
    for (std::string_view top : SNAPSHOT_TOP_IDS) {
        if (top == id) return {static_cast<std::uint16_t>(offset), 1};
        ++offset;
    }
    for (const NestedParamRow& row : SNAPSHOT_NESTED_ROWS) {
        if (row.id == id) return {static_cast<std::uint16_t>(offset), row.count};
        offset += row.count;
    }
    throw "parameter id not in the snapshot's tables";
}

// Current plain values (modulation included) through handles resolved once. The parameters must
// outlive the handles. Reads are single atomic loads. [thread-safe]
class ParamHandles {
  public:
    // Resolves every row against a parameter map (ids as the host sees them). Names every id the
    // map lacks. Allocates while it runs. [main-thread]
    static std::expected<ParamHandles, std::string> resolve(std::span<const fw::ParamEntry> map);

    [[nodiscard]] float value(ParamSlot s) const noexcept { return params_[s.index]->plain_value(); }
    [[nodiscard]] float pct(ParamSlot s) const noexcept { return value(s) / 100.0f; }
    [[nodiscard]] bool on(ParamSlot s) const noexcept { return value(s) > 0.5f; }
    [[nodiscard]] std::int32_t integer(ParamSlot s) const noexcept {
        return saturating_cast<std::int32_t>(std::round(value(s)));
    }
    // An integer parameter as an index: a negative value counts as 0.
    [[nodiscard]] std::uint64_t index(ParamSlot s) const noexcept {
        const std::int32_t v = integer(s);
        return v < 0 ? 0u : static_cast<std::uint64_t>(v);
    }
    // Integer clamped into lo .. hi.
    [[nodiscard]] std::int32_t clamped(ParamSlot s, std::int32_t lo, std::int32_t hi) const noexcept {
        const std::int32_t v = integer(s);
        return v < lo ? lo : (v > hi ? hi : v);
    }

  private:
    std::array<const fw::Param*, SNAPSHOT_PARAM_COUNT> params_{};
};

}  // namespace keld
