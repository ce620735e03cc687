/*
 * Answers questions about a parameter id from its text alone, by prefixes, lengths and constant
 * lists of exact ids. One lookup maps an id to a section title: it tries the special forms first,
 * then one of two tables, chosen by whether the id ends in an underscore and digits. The yes-or-no
 * tests build on each other: remover and bus ids count as match ids, and match and performance ids
 * count as global. Section and scope are independent, so "mt_on" is both in "OUTPUT" and global.
 */
#include "keld/params/param_classifiers.h"

#include <algorithm>
#include <array>
#include <span>

namespace keld {

namespace {

// The two characters after "pn" or "wd" in a pan or width id, with the section title they select.
struct SectionCode {
    std::string_view code, title;
};
// "TUNE" and "OUTPUT" have no code, so `section_title` gives nothing for them. Titles must be
// spelled as in the id tables below, or `param_section` would return two names for one section.
constexpr std::array<SectionCode, 12> SECTION_CODES{{
    {"cl", "CLEANUP"},
    {"eq", "EQ"},
    {"dy", "DYNAMICS"},
    {"hm", "HARMONY"},
    {"to", "TONE"},
    {"fx", "FX"},
    {"rk", "RACK"},
    {"db", "DOUBLER"},
    {"dl", "DELAY"},
    {"rv", "REVERB"},
    {"im", "IMAGER"},
    {"ar", "KELD ARP"},
}};

using Ids = std::span<const std::string_view>;

// The span does not own its ids. It must point at an array that lives as long as the program, as
// the constexpr arrays at namespace scope do; a temporary list would leave it dangling.
struct SectionIds {
    std::string_view title;
    Ids ids;
};

// Compares whole texts one after another, so a longer id that merely starts with a listed one does
// not match.
bool contains(Ids ids, std::string_view id) noexcept {
    return std::ranges::find(ids, id) != ids.end();
}

constexpr std::string_view OTHER = "OTHER";

// [SECTION] Bases of the nested ids

constexpr std::array<std::string_view, 8> EQ_BASES{"on", "t", "f", "g", "q", "dyn", "dthr", "drng"};
// "n_60" gets its section here, while `is_global_param` claims it separately by the prefix "n_".
constexpr std::array<std::string_view, 1> TUNE_BASES{"n"};
// "hlock" gives "hlock_1" the section "HARMONY"; `is_performance_param` also accepts it by prefix,
// so it is global as well.
constexpr std::array<std::string_view, 11> HARMONY_BASES{"hon", "hint",  "hfor",  "hpan", "hlev", "hdel",
                                                         "hsm", "hlock", "hback", "hfb",  "hz"};
constexpr std::array<std::string_view, 10> RACK_BASES{"rkk", "rko", "rkm", "rka", "rkb",
                                                      "rkc", "rkd", "rke", "rkf", "rkg"};
// The doubler voice lock "vlock" is left out on purpose: its ids fall to "OTHER".
constexpr std::array<std::string_view, 12> DOUBLER_BASES{"von",   "vgain", "vpan",  "vdel",  "vdet", "vdep",
                                                         "vrate", "voct",  "vchar", "vback", "vfb",  "vz"};
constexpr std::array<std::string_view, 5> DELAY_BASES{"pon", "ptime", "plev", "ppan", "pcut"};
constexpr std::array<std::string_view, 1> OUTPUT_BASES{"mtg"};

// Keyed by the text before the first underscore. The same letter can lead elsewhere as a whole id:
// "t_3" is "EQ" through the base "t", but "t_on" is "TUNE" through the whole-id table.
constexpr std::array<SectionIds, 7> NESTED_BASES{{
    {"EQ", EQ_BASES},
    {"TUNE", TUNE_BASES},
    {"HARMONY", HARMONY_BASES},
    {"RACK", RACK_BASES},
    {"DOUBLER", DOUBLER_BASES},
    {"DELAY", DELAY_BASES},
    {"OUTPUT", OUTPUT_BASES},
}};

// [SECTION] Whole ids

constexpr std::array<std::string_view, 14> CLEANUP_IDS{"c_on",  "cmix",    "hpf",    "plos", "gate",
                                                       "lev",   "levt",    "grange", "grel", "breath",
                                                       "dehum", "declick", "pncl",   "wdcl"};
constexpr std::array<std::string_view, 5> EQ_IDS{"eq_on", "eqmix", "eqlin", "pneq", "wdeq"};
constexpr std::array<std::string_view, 57> DYNAMICS_IDS{
    "d_on",   "dmix",   "thr",     "ratio",    "atk",    "rel",    "mkup",  "ds_on",  "deess",  "dsmix",
    "dsfreq", "deess2", "dsfreq2", "dslisten", "ckind",  "schpf",  "c2_on", "c2kind", "knee",   "knee2",
    "thr2",   "ratio2", "atk2",    "rel2",     "mkup2",  "mb_on",  "mbt1",  "mbr1",   "mbg1",   "mbt2",
    "mbr2",   "mbg2",   "mbt3",    "mbr3",     "mbg3",   "mbxl",   "mbxh",  "mbatk",  "mbrel",  "mbup",
    "mbdep",  "sm_on",  "sm_amt",  "sm_mode",  "sm_lo",  "sm_mid", "sm_hi", "sm_xlo", "sm_xhi", "sm_lis",
    "rdmode", "rdtgt",  "rdrng",   "rdspd",    "rdgain", "pndy",   "wddy"};
constexpr std::array<std::string_view, 19> TUNE_IDS{
    "t_on",   "tmix",  "speed", "amt",  "human", "shift", "formant", "octdn", "octup", "octdnf",
    "octupf", "tmidi", "vibd",  "vibr", "vibdl", "trans", "throat",  "nasal", "pe_on"};
constexpr std::array<std::string_view, 20> HARMONY_IDS{
    "h_on",    "hmix",   "hsec",  "hlead",  "hmidi",   "hhum",   "hbstyle", "hbtone", "hbdist", "hbglue",
    "hgender", "harm3d", "hroom", "hrsize", "hmotion", "hmrate", "hmsize",  "hmode",  "pnhm",   "wdhm"};
constexpr std::array<std::string_view, 15> TONE_IDS{"e_on",  "emix",  "drive",   "low",  "pres",
                                                    "air",   "tilt",  "exc",     "excf", "satk",
                                                    "satk2", "satbl", "os_tone", "pnto", "wdto"};
constexpr std::array<std::string_view, 26> FX_IDS{
    "f_on",   "fmix",   "os_fx",   "dist",    "distdrv", "disttype", "disttype2", "distbl",  "disttone",
    "lofi",   "cho",    "chorate", "chosync", "chodiv",  "chodep",   "ens",       "ensrate", "enssync",
    "ensdiv", "ensdep", "pha",     "pharate", "phasync", "phadiv",   "pnfx",      "wdfx"};
constexpr std::array<std::string_view, 4> RACK_IDS{"rk_on", "rkmix", "pnrk", "wdrk"};
constexpr std::array<std::string_view, 18> DOUBLER_IDS{
    "dbl_on", "dbl",   "dblsec", "dblrnd", "dbl3d",  "droom",  "drsize", "dmotion", "dmrate",
    "dmsize", "dbllc", "dblhc",  "dbllcs", "dblhcs", "dbllcr", "dblhcr", "pndb",    "wddb"};
constexpr std::array<std::string_view, 24> DELAY_IDS{
    "dly_on", "dly",      "dlydiv",   "dlyfb",   "dlytone", "dlysec", "dlyduck", "pp",
    "echoms", "echot",    "echodrv",  "echoptc", "thrmode", "throw",  "sweepd",  "sweepr",
    "athrow", "athrowlv", "athrowev", "tapmix",  "tapmr",   "tapmd",  "pndl",    "wddl"};
constexpr std::array<std::string_view, 45> REVERB_IDS{
    "rev_on", "rev",   "rsize", "rdamp",  "rpre",   "revsec",   "revduck", "revlc", "revhc",
    "revwid", "revk",  "shim",  "revrev", "freeze", "frzvoc",   "frzbt",   "rb_on", "rbk",
    "rbl",    "rbs",   "rbp",   "rbd",    "rbw",    "rblc",     "rbhc",    "rbdu",  "rbsh",
    "rbrv",   "rc_on", "rck",   "rcl",    "rcs",    "rcp",      "rcd",     "rcw",   "rclc",
    "rchc",   "rcdu",  "rcsh",  "rcrv",   "ducksc", "duckboth", "duckoff", "pnrv",  "wdrv"};
constexpr std::array<std::string_view, 18> IMAGER_IDS{"i_on",  "imix",  "wlow",  "wmid",   "whigh", "spread",
                                                      "xlow",  "xhigh", "haas",  "apd",    "apr",   "apsync",
                                                      "apdiv", "mslc",  "msair", "mspres", "pnim",  "wdim"};
constexpr std::array<std::string_view, 15> OUTPUT_IDS{"out",   "outpan", "ceil",  "lon",   "ldrv",
                                                      "lrel",  "omode",  "os",    "tp",    "lmatch",
                                                      "mt_on", "mtamt",  "pk_on", "pkamt", "pkmax"};
constexpr std::array<std::string_view, 2> ARP_IDS{"pnar", "wdar"};

// Ids that do not end in an underscore and digits. The array lengths above are written by hand: a
// length too small does not compile, but one too large pads the list with empty texts, and an
// empty id would then match that section instead of giving "OTHER".
constexpr std::array<SectionIds, 14> WHOLE_IDS{{
    {"CLEANUP", CLEANUP_IDS},
    {"EQ", EQ_IDS},
    {"DYNAMICS", DYNAMICS_IDS},
    {"TUNE", TUNE_IDS},
    {"HARMONY", HARMONY_IDS},
    {"TONE", TONE_IDS},
    {"FX", FX_IDS},
    {"RACK", RACK_IDS},
    {"DOUBLER", DOUBLER_IDS},
    {"DELAY", DELAY_IDS},
    {"REVERB", REVERB_IDS},
    {"IMAGER", IMAGER_IDS},
    {"OUTPUT", OUTPUT_IDS},
    {"KELD ARP", ARP_IDS},
}};

// The first row that holds the id wins, so an id entered under two sections would get the earlier
// title. The returned view refers to a string literal, not to `id`, and outlives the caller's
// text.
std::string_view title_of(std::span<const SectionIds> table, std::string_view id) noexcept {
    for (const auto& section : table)
        if (contains(section.ids, id)) return section.title;
    return OTHER;
}

// [SECTION] Class lists

constexpr std::array<std::string_view, 15> PERFORMANCE_IDS{
    "mphx",   "mphy",    "mphon",   "scene",   "mphmot",  "mphdiv",   "sglide",  "scn_on",
    "midifb", "mphrate", "mphsync", "mphsize", "chmorph", "midiinst", "scnchain"};
// These ids are also in `OUTPUT_IDS`: that list decides their section, this one keeps them out of
// a preset's sound. A new match control needs both entries.
constexpr std::array<std::string_view, 5> MATCH_IDS{"mt_on", "mtamt", "pk_on", "pkamt", "pkmax"};
constexpr std::array<std::string_view, 13> REMOVER_BUS_IDS{
    "rnoise",  "rnamt",   "rroom",    "rramt",  "rrsize",   "rfast",    "rlisten",
    "busrole", "busduck", "buscarve", "buskey", "bustempo", "busfollow"};
// "outpan" is the one id here that also has a section, "OUTPUT"; the others are "OTHER".
constexpr std::array<std::string_view, 18> GLOBAL_IDS{
    "in",     "key",    "byp",    "mix",     "scale",   "hqexp",   "micon",   "micto",     "micamt",
    "outpan", "tmpown", "tmpbpm", "micfrom", "mictodb", "micdist", "mictosw", "micfromdb", "micfromsw"};
// The prefixes are listed one by one, so "x2_thr" is global but "x6_thr" is not. Another copy
// needs its own entry here.
constexpr std::array<std::string_view, 4> COPY_PREFIXES{"x2_", "x3_", "x4_", "x5_"};

// True for an empty text too, which is why "g_" is classified by its base just like "g_3". Only
// ASCII digits count, whatever the locale.
bool all_digits(std::string_view text) noexcept {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string_view> section_title(std::string_view id) noexcept {
    // The length is tested first, which also keeps the `substr(2)` below within the text; an
    // out-of-range start would throw and end the program in this noexcept function.
    if (id.size() != 4 || !(id.starts_with("pn") || id.starts_with("wd"))) return std::nullopt;
    const auto it = std::ranges::find(SECTION_CODES, id.substr(2), &SectionCode::code);
    if (it == SECTION_CODES.end()) return std::nullopt;
    return it->title;
}

// The order of the tests matters: the "arp" prefix comes first, so "arp_1" is "KELD ARP" and never
// reaches the nested table, where the base "arp" is not listed.
std::string_view param_section(std::string_view id) noexcept {
    if (id.starts_with("arp")) return "KELD ARP";
    // An unknown code such as "pnzz" gives no title here and goes on to the tables, ending as
    // "OTHER".
    if (const auto title = section_title(id)) return *title;
    // Nested ids: the base before the first underscore, digits (or nothing) after the last.
    if (const auto last = id.rfind('_'); last != std::string_view::npos && all_digits(id.substr(last + 1)))
        return title_of(NESTED_BASES, id.substr(0, id.find('_')));
    // Reached without an underscore ("thr") or with something other than digits after the last one
    // ("eq_on"). A nested id whose base is unknown does not get here: "vlock_1" has already
    // returned "OTHER".
    return title_of(WHOLE_IDS, id);
}

bool is_performance_param(std::string_view id) noexcept {
    // The lengths limit the short prefixes to one more character, whatever it is: "qk1" and "pad4"
    // pass, "pad10" does not. The two lock prefixes have no such limit.
    return (id.size() == 3 && id.starts_with("qk")) || (id.size() == 4 && id.starts_with("pad")) ||
           contains(PERFORMANCE_IDS, id) || id.starts_with("hlock") || id.starts_with("vlock");
}

bool is_remover_or_bus_param(std::string_view id) noexcept {
    return contains(REMOVER_BUS_IDS, id);
}

// The underscore in "mtg_" is required, so only the nested form matches.
bool is_match_param(std::string_view id) noexcept {
    return contains(MATCH_IDS, id) || id.starts_with("mtg_") || is_remover_or_bus_param(id);
}

// Covers whatever the performance and match tests accept, so an id added to either of those
// becomes global without an entry in `GLOBAL_IDS`.
bool is_global_param(std::string_view id) noexcept {
    return std::ranges::any_of(COPY_PREFIXES, [&](std::string_view p) { return id.starts_with(p); }) ||
           contains(GLOBAL_IDS, id) || id.starts_with("n_") || is_performance_param(id) || is_match_param(id);
}

// Looser than `section_title`: "pnzz" passes here although it has no title, so a true result does
// not promise one.
bool is_pan_width_param(std::string_view id) noexcept {
    return id.size() == 4 && (id.starts_with("pn") || id.starts_with("wd"));
}

}  // namespace keld
