#include "keld/assistant/style_groups.h"

namespace keld {

const std::array<std::string_view, 28> HIGHER_VOICE_STYLES{
    "Queens Sharp Rap Lead",   "Bronx Loud Rap",     "Houston Female Rap",
    "Atlanta Female Rap Lead", "Memphis Female Rap", "Bronx Soft-Spoken Drill",
    "St. Louis Raw Rap",       "Silky Alt-R&B Air",  "Atlanta Laid-Back R&B",
    "Late-90s Silky R&B",      "LA Breathy Alt-R&B", "Bay Area Modern R&B",
    "Organic Soul (No Tune)",  "Lagos Afro-Soul",    "Nashville-to-Pop Polish",
    "Airy Pop Stacks",         "London Disco-Pop",   "Gen-Z Pop-Rock",
    "Raspy Rock-Pop",          "Dark Alt-Pop",       "LA Pop-Rap Sheen",
    "Barbados Island Pop",     "Whisper-Close Pop",  "Cinematic Vintage Pop",
    "London Soul Power",       "Diva Ballad",        "Houston Power Vocal",
    "Country Golden Glow"};

const std::array<std::string_view, 25> RAP_STYLES{
    "Toronto Dark Melodic",      "Atlanta Street Melodic",  "Florida Soulful Melodic",
    "Chicago Clean Melodic",     "Memphis Laid-Back Flow",  "New Orleans Raspy Tune",
    "Queens Sharp Rap Lead",     "Bronx Loud Rap",          "Houston Female Rap",
    "Atlanta Female Rap Lead",   "Memphis Female Rap",      "Bronx Soft-Spoken Drill",
    "St. Louis Raw Rap",         "Chicago Melodic Drill",   "Baton Rouge Raw Melodic",
    "Atlanta Rage Distortion",   "Atlanta Rage Clip",       "Atlanta Dark Haze",
    "Atlanta Silky Trap",        "Atlanta Elastic Melodic", "Atlanta Trap Auto-Tune",
    "Houston Psychedelic Trap",  "Atlanta Trio Hook Voice", "HQ Rap Lead",
    "Puerto Rico Reggaeton Trap"};

}  // namespace keld
