"""The names, categories and style groups of the factory bank: fixed data the generator builds on."""

GENRES = ["Trap", "Drill", "R&B", "Pop", "Afrobeats", "Rage", "Lo-Fi", "Gospel", "Hyperpop", "Reggaeton",
          "Indie", "EDM", "Cinematic", "Phonk", "Neo-Soul"]

ROCK_STYLES = ["Classic Rock", "Hard Rock", "Arena Rock", "Glam Rock", "Southern Rock", "Psychedelic Rock",
               "Prog Rock", "Garage Rock", "Stoner Rock", "Alt Rock", "Seattle Grunge", "Shoegaze", "Heavy Metal",
               "Thrash Metal", "Death Metal", "Black Metal", "Doom Metal", "Metalcore", "Nu Metal",
               "Post-Hardcore", "Punk Rock", "Pop Punk", "Hardcore Punk", "Ska Punk", "Emo Rock", "J-Rock"]

KOREAN_STYLES = ["K-Pop Boy Group", "K-Pop Girl Group", "K-Ballad", "K-R&B", "K-Trap", "K-Hip-Hop"]

HQ_NAMED = ["HQ One-Stop Vocal", "HQ Rap Lead", "HQ R&B Lead", "HQ Pop Lead", "HQ EDM Lead", "HQ Natural Singer",
            "HQ Melodic Trap"]

HOOKS_NAMED = ["Harmony 3rds Stack", "Gospel Stack", "Choir of One", "Ghost Harmony", "Dark Octave Villain",
               "Ping-Pong Taps", "Stutter 16ths", "Dub Echo", "Vintage Tape Slap", "Wide Doubles x4",
               "Stadium Hook", "Alien Transmission", "Underwater Dream", "Rage Stack", "Shimmer Heaven",
               "Trance Gate Chop", "Tape Stop Drop", "Robot Ring", "Radio Sweep", "Reverse Swell", "Throw Echo",
               "Big Hook", "Swarm Ad-Lib Stack", "Swarm Monster Ad-Lib", "Swarm Ad-Libs (Pitched Up)",
               "Ad-Lib Throw", "Octave Ad-Lib", "Harmony Stack", "Background Keld", "Villain (Pitched Down)",
               "Chipmunk", "Stutter Hold FX", "Deep Chest Voice", "Gender Flip Harmony", "Layered Heaven",
               "80s Gated Pop", "Gospel Voice Chords", "Drop 2 Choir", "Seven-Voice Hook Choir",
               "Stadium Anthem Stack"]

MOODS_NAMED = ["Dark", "Light", "Soft", "Airy", "Warm", "Gritty", "Aggressive", "Intimate / Whisper", "Dreamy",
               "Haunted", "Robot", "Psychedelic", "Wide", "Radio Ready", "Natural", "Distorted", "Ensemble Lush",
               "Studio Wide", "Telephone"]

CREATIVE_NAMED = ["Voice Chords Pop Arp", "Vocal Pluck Keys", "Chop Machine", "Steer The Arp",
                  "Climbing Echo Hook", "Octave Rise Ad-Lib", "Chipmunk + Monster Lead", "Monster Layer Lead",
                  "Chipmunk Hook Stack", "Seven-Voice Gospel Wall", "Light + Dark Doubles", "Tape + Fuzz Grit",
                  "Dark Minor Choir"]

SYNTH_VINTAGE = ["Talk Box R&B Lead", "Robot Choir Hook", "Daft Robot Vocal", "Synthwave Vocoder Hook",
                 "Dalek Monotone", "Spaceship PA", "Leslie Soul", "Gospel Organ Vocal", "Psychedelic Rotor",
                 "Granular Dream", "Frozen Ambient Pad", "Hyperpop Granular Glitch", "Octave Swarm Ad-Lib",
                 "Vinyl Crooner", "Cassette Bedroom Pop", "Lo-Fi Hip-Hop Vocal", "Answering Machine Intro",
                 "VHS Memory", "Haunted Record", "Talk Box Funk"]

UTILITY = ["Pro Vocal Chain", "Multiband Polish", "Sit In The Beat", "Mid/Side Air", "Two-Band De-Ess (S + SH)",
           "Space Ducks Vocal + Beat", "Init", "Tune Only", "Live Performance"]

MOVIE_FX = ["Giant Robot Villain", "Heroic Robot Leader", "God Mode - Voice From Above",
            "God Mode - Thunder Judgment", "God Mode - Angelic Choir", "God Mode - Voice Of Many",
            "Elemental - Fire", "Elemental - Water", "Elemental - Earth", "Elemental - Wind", "Elemental - Ice",
            "Elemental - Lightning", "Movie Trailer Narrator", "Modern Indie Trailer Narrator",
            "Epic Trailer Narrator (Arena)"]

MODULATION = ["Breathing Space Lead", "Trance Gate Hook", "Tape Wobble Dream", "Beat Pump Rap", "Build to the Drop",
              "Belt Grit", "Bright High Notes", "Stutter Bar Ends", "Circling Echoes", "Mod Wheel Performer",
              "Ad-lib Sweep", "Drifting Chorus Pad"]

# The Signature Styles presets by base-chain group (1..17), in stored order.
STYLE_GROUPS = [
    ["Aussie Hard Rock Scream", "LA Sunset Strip Sneer", "70s British Rock Wail", "Boston Blues-Rock Rasp",
     "Operatic Arena Rock", "60s London Swagger", "Pasadena Party Rock", "Sheffield Arena Gloss",
     "Jersey Arena Anthem", "Bay Area AOR Tenor", "NYC Shout-Along Rock", "80s LA Glam Metal",
     "Southern Rock Warmth", "Texas Boogie Growl", "60s Psych Blues", "LA Baritone Croon", "Spacious 70s Prog",
     "Canadian Prog Tenor", "Seattle Rock Belt", "80s Rock Belt", "60s Raw Blues Rasp",
     "Gravel-Throat Rock'n'Roll"],
    ["80s Doubled Metal Lead", "Birmingham Doom", "NWOBHM Air-Raid Siren", "British Metal Scream",
     "Bay Area Thrash Bark", "LA Thrash Snarl", "Fast Thrash Shout", "Texas Groove Metal", "Epic Metal Tenor",
     "Theatrical Alt-Metal", "Iowa Masked Chaos", "Bakersfield Nu-Metal", "Sacramento Dream Scream",
     "2000s Hybrid Nu-Metal", "90s Rap-Rock Fury", "Chicago Staccato Metal", "Modern Metal Anthem",
     "Post-Grunge Metal", "Doubled Radio Rock", "Gothic Metal Soprano", "Dark Prog Spaces",
     "Occult Theatrical Rock", "French Prog Death Roar", "Virginia Groove Scream", "Florida Death Growl",
     "Old-School Death Rasp", "Viking Death Growl", "Swedish Melodic Death", "Norwegian Black Metal",
     "Nu-Metal to Arena Rock"],
    ["Rock'n'Roll Sneer", "UK Metalcore to Rock", "Welsh Metalcore", "SoCal Pop-Punk", "East Bay Pop-Punk",
     "Skate-Punk Metal", "OC Punk Yelp", "NYC 1-2-3-4 Punk", "London '77 Punk", "Punk Dub Shout",
     "Melodic Hardcore Harmonies", "Melodic Hardcore Anthem", "Nashville Pop-Punk Belt", "Chicago Soul-Punk",
     "Theatrical Emo", "Pop-Punk Princess", "Modern Punk Chaos", "2020s Pop-Punk Revival", "Glossy Pop-Punk",
     "Clean Pop-Punk"],
    ["Modern Arena Rock", "Seattle Grunge Scream", "Seattle Grunge Baritone", "Seattle Grunge Wail",
     "Grunge Dark Harmonies", "Doubled Alt-Rock Scream", "LA Funk-Rock Rap-Sing", "Chicago 90s Alt Sneer",
     "Oxford Art-Rock Falsetto", "UK Falsetto Drama", "Sheffield Indie Croon", "Vegas Synth-Rock",
     "Stadium Pop-Rock", "Ohio Sing-Rap Alt", "Detroit Garage Raw", "Desert Rock Falsetto",
     "Post-Grunge Baritone", "Canadian Radio Rock", "Italian Glam Revival"],
    ["Seoul Boy-Group Gloss", "Seoul Girl-Crush Pop", "Seoul Y2K Soft Pop", "Seoul Sparkle Pop",
     "Seoul Smooth Boy-Group", "Seoul Hyper-Gloss Pop", "Seoul Big Unison", "Seoul Punchy Girl-Group",
     "Seoul Bold Girl-Group", "Seoul Pop-R&B Tenor", "K-R&B Silk", "Alt K-R&B Falsetto", "Smooth K-R&B"],
    ["Seoul Noise-Pop Rap", "Seoul Hip-Hop Pop", "Seoul Anthem Rap", "Dark K-Trap", "Melodic K-Rap",
     "Hard K-Trap", "K-Hip-Hop Hooks"],
    ["Atlanta Trap Auto-Tune", "Houston Psychedelic Trap", "Classic Robot Tune", "Cold Robotic Heartbreak",
     "Atlanta Elastic Melodic", "Houston Floaty Hooks", "Atlanta Silky Trap", "Philly Fast-Tune Melodic",
     "Chicago Emo Freestyle", "Melodic Pop-Trap Polish", "Compton Melodic", "Florida Soul-Trap",
     "NY Bouncy Hard-Tune", "Bronx Melodic Drill", "Emotional R&B-Rap", "Pittsburgh Laid-Back Melodic",
     "Bronx Melodic Hooks"],
    ["Virginia Falsetto", "Canadian Bright Pop", "LA Pop-Rap Sheen", "Memphis Falsetto Pop",
     "Nashville-to-Pop Polish", "Airy Pop Stacks", "Barbados Island Pop", "Gen-Z Pop-Rock", "London Disco-Pop",
     "Raspy Rock-Pop", "Dark Alt-Pop"],
    ["Puerto Rico Reggaeton Trap"],
    ["Country Golden Glow"],
    ["Whisper-Close Pop", "Cinematic Vintage Pop"],
    ["Houston Power Vocal", "London Soul Power", "Diva Ballad"],
    ["Silky Alt-R&B Air", "Atlanta Laid-Back R&B", "Late-90s Silky R&B", "LA Breathy Alt-R&B",
     "Bay Area Modern R&B", "Organic Soul (No Tune)", "Lagos Afro-Soul"],
    ["Louisville Trapsoul", "Toronto Moody R&B", "Toronto 80s R&B-Pop", "Atlanta Smoky R&B",
     "Virginia Polished R&B", "Toronto Melodic R&B", "Atlanta Silky R&B Lead", "Sensual R&B Falsetto",
     "Intimate Dark R&B"],
    ["Toronto Dark Melodic", "Atlanta Street Melodic", "Baton Rouge Raw Melodic", "Chicago Melodic Drill",
     "Florida Soulful Melodic", "Chicago Clean Melodic", "Memphis Laid-Back Flow", "Atlanta Trio Hook Voice",
     "Atlanta Trio Punch", "Atlanta Trio Smooth Flow", "New Orleans Raspy Tune", "Atlanta Animated Rap",
     "Atlanta Deep Drawl", "Miami Boss Voice", "Queens 2000s Sing-Rap", "Memphis Crunk to Trap",
     "90s Memphis Raw", "Virginia Producer Ad-Libs"],
    ["Memphis Female Rap", "Atlanta Female Rap Lead", "St. Louis Raw Rap", "Queens Sharp Rap Lead",
     "Bronx Loud Rap", "Houston Female Rap", "Bronx Soft-Spoken Drill"],
    ["Atlanta Rage Distortion", "Atlanta Rage Clip", "Portland Rage Layers", "Atlanta Dark Haze"],
]

# Each style group's ids beyond the 48 that every style chain sets.
STYLE_GROUP_EXTRA_IDS = [
    "levt f_7 g_7 q_7 dblrnd msair",
    "levt f_7 g_7 q_7 mb_on mbt1 mbr1 mbt2 mbr2 mbup mbdep dblrnd msair",
    "levt f_7 g_7 q_7 dblrnd msair",
    "levt f_7 g_7 q_7 f_11 g_11 q_11 dblrnd msair",
    "levt f_11 g_11 q_11 mb_on mbt1 mbr1 mbt3 mbr3 mbup mbdep dblrnd rb_on rbk rbl rbs msair sm_xhi",
    "levt f_6 g_6 q_6 f_11 g_11 q_11 mb_on mbt1 mbr1 mbt3 mbr3 mbup mbdep dblrnd msair dmix",
    "levt f_6 g_6 q_6 ckind mb_on mbt1 mbr1 mbt3 mbr3 mbup mbdep satk dbl dblrnd msair",
    "levt f_11 g_11 q_11 ckind mb_on mbt1 mbr1 mbt3 mbr3 mbup mbdep satk dbl dblrnd rb_on rbk rbl rbs msair "
    "sm_xhi",
    "levt f_11 g_11 q_11 ckind mb_on mbt1 mbr1 mbup mbdep satk dbl dblrnd msair",
    "levt speed amt human f_7 g_7 q_7 f_11 g_11 q_11 ckind satk dblrnd msair sm_xlo sm_xhi",
    "levt speed amt human f_11 g_11 q_11 ckind satk tilt dblrnd",
    "levt speed amt human f_7 g_7 q_7 f_11 g_11 q_11 ckind mb_on mbt1 mbr1 mbt2 mbr2 mbup mbdep satk dblrnd "
    "rb_on rbk rbl rbs msair",
    "levt f_7 g_7 q_7 f_11 g_11 q_11 ckind mb_on mbt1 mbr1 mbt3 mbr3 mbup mbdep satk dbl dblrnd rb_on rbk rbl "
    "rbs msair",
    "levt f_7 g_7 q_7 f_11 g_11 q_11 ckind mb_on mbt1 mbr1 mbup mbdep satk dbl dblrnd rb_on rbk rbl rbs msair",
    "levt f_6 g_6 q_6 ckind mb_on mbt1 mbr1 mbt2 mbr2 mbup mbdep satk dbl dblrnd dly dlydiv dlyfb rev rsize "
    "revk msair dmix",
    "levt f_7 g_7 q_7 f_11 g_11 q_11 ckind mb_on mbt1 mbr1 mbt3 mbr3 mbup mbdep satk dbl dblrnd dly dlydiv "
    "dlyfb msair dmix",
    "ckind mb_on mbt1 mbr1 mbt2 mbr2 mbt3 mbr3 mbup mbdep satk msair dmix",
]

STYLE_GROUP_SIZES = [54, 61, 54, 57, 66, 65, 64, 69, 62, 64, 59, 73, 71, 69, 71, 71, 61]

# Category: (preset count, fewest values, most values), in display rank order.
CATEGORIES = {
    "HQ": (99, 32, 134),
    "Signature Styles": (191, 36, 66),
    "Moods": (109, 3, 84),
    "Hooks & Ad-libs": (162, 4, 155),
    "Creative": (73, 18, 89),
    "Synth & Vintage": (20, 15, 35),
    "Modulation": (12, 14, 28),
    "Movie FX": (15, 22, 54),
    "Utility": (9, 0, 20),
}
TOTAL_VALUES = 42971
DISTINCT_IDS = 371
