// What a singer types, and which way the chain must move: the rule that answers (by its label)
// and the key that is set, if any. Every row is read as the sound-request parser reads a clause.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "keld/assistant/sound_request.h"

namespace keld {
namespace {

// The labels are the middle part of the reply, without the leading "Done" and the closing full
// stop, which the test adds. They have to match the parser's wording to the letter.
constexpr std::string_view DARKER = "darkened the tone";
constexpr std::string_view BRIGHTER = "brightened it up";
constexpr std::string_view MORE_REVERB = "opened up the space";
constexpr std::string_view LESS_REVERB = "brought it closer and drier";
constexpr std::string_view MORE_DELAY = "added more delay";
constexpr std::string_view LESS_DELAY = "pulled the delay back";
constexpr std::string_view WARMER = "added warmth and body";
constexpr std::string_view HARDER = "compressed it harder";
constexpr std::string_view RELAXED = "relaxed the compression";
constexpr std::string_view DE_ESS = "tamed harshness and S's";
constexpr std::string_view KEY = "set the key";
// An empty label marks a request that no rule may answer; the test branches on it before it builds
// a reply.
constexpr std::string_view NOT_UNDERSTOOD{};

// The default key lets a row that sets none give just its request and label.
struct Row {
    std::string_view request;
    std::string_view label;  // empty: the not-understood reply
    int key = -1;            // pitch class set, -1 none
};

// The array's length and type are deduced from its elements, so each one is spelled out as
// Row{...} and a new row needs no count changed.
constexpr std::array ROWS{
    // Direction words decide the rule, wherever they stand.
    Row{"no delay", LESS_DELAY},
    Row{"turn the delay down", LESS_DELAY},
    Row{"delay down", LESS_DELAY},
    Row{"remove the delay", LESS_DELAY},
    Row{"less echo", LESS_DELAY},
    Row{"more echo", MORE_DELAY},
    Row{"more delay on it", MORE_DELAY},
    Row{"no reverb", LESS_REVERB},
    Row{"turn the reverb down", LESS_REVERB},
    Row{"stop the reverb", LESS_REVERB},
    Row{"take the reverb down a bit", LESS_REVERB},
    Row{"reverb off", LESS_REVERB},
    Row{"way less reverb", LESS_REVERB},
    Row{"too much reverb", LESS_REVERB},
    Row{"too wet", LESS_REVERB},
    Row{"turn the reverb up", MORE_REVERB},
    Row{"more space", MORE_REVERB},
    Row{"more bass", WARMER},
    Row{"more low end", WARMER},
    Row{"warmer", WARMER},
    Row{"less punch", RELAXED},
    Row{"too compressed", RELAXED},
    Row{"less compression", RELAXED},
    Row{"more compression", HARDER},
    Row{"make it punchier", HARDER},
    Row{"turn it down", "turned the output down"},
    Row{"too loud", "turned the output down"},
    // "too X" and "not too X" ask for less X.
    Row{"too bright", DARKER},
    Row{"it's too bright", DARKER},
    Row{"way too bright", DARKER},
    Row{"not too bright", DARKER},
    Row{"too dark", "brought the presence forward"},
    Row{"too boomy", "raised the low cut"},
    Row{"too nasal", "reduced nasal tone"},
    Row{"less air", "rolled off the top end"},
    Row{"more air", "added air on top"},
    Row{"less width", "narrowed the image"},
    Row{"more width", "gave it more room with the imager"},
    // Words that are not keys set none.
    Row{"i am recording in a small room", "switched to a room reverb"},
    Row{"in a church", "switched to a Church reverb"},
    Row{"put me in a hall", "switched to a hall reverb"},
    Row{"i'm in a band", "turned on the multiband compressor"},
    Row{"in a bit", NOT_UNDERSTOOD},
    Row{"an fm radio", "made it a megaphone / radio voice"},
    Row{"em, make it brighter", BRIGHTER},
    Row{"key: C", KEY, 0},
    Row{"key of f# minor", KEY, 6},
    Row{"in a minor", KEY, 9},
    Row{"sing in a major key", KEY, 9},
    Row{"in the key of em", KEY, 4},
    // Every spelling of the de-esser reaches the de-essing rule.
    Row{"de-ess it", DE_ESS},
    Row{"more de-esser", DE_ESS},
    Row{"add a de-esser", DE_ESS},
    Row{"deess the vocal", DE_ESS},
    Row{"less esses", DE_ESS},
    Row{"less sibilance", DE_ESS},
    // One short shared stem is no evidence.
    Row{"show me around", NOT_UNDERSTOOD},
    Row{"those mids need taming", "dipped the low-mids (around 300 Hz)"},
    // Kept as they are.
    Row{"lead vocal", "set it up as a lead vocal (centered, upfront, controlled)"},
    Row{"lead keld", "set it up as a lead vocal (centered, upfront, controlled)"},
    Row{"less harmony", NOT_UNDERSTOOD},
    Row{"no harmony", "turned the harmonies off"},
    Row{"make it a tad darker", DARKER},
    Row{"darker", DARKER},
    Row{"a bit brighter", BRIGHTER},
    Row{"more body", "added body and chest"},
};

TEST(SingerRequests, EachMovesTheWayItAsks) {
    // A floor on the table's size, checked at compile time: the build stops if rows are dropped
    // until fewer than 60 remain.
    static_assert(ROWS.size() >= 60);
    for (const Row& row : ROWS) {
        SCOPED_TRACE(std::string(row.request));
        const SoundChange s = parse_sound_request(row.request);
        if (row.label.empty()) {
            EXPECT_EQ(s.reply, NOT_UNDERSTOOD_REPLY);
            // A request that is not understood must leave the sound alone, not just say so.
            EXPECT_TRUE(s.changes.empty());
            continue;
        }
        // The whole reply is compared, so a second rule firing on the same request would fail the
        // row even if the expected one fired too.
        EXPECT_EQ(s.reply, "Done \u2014 " + std::string(row.label) + ".");
        // The search yields the end of the list when no change has the id "key".
        const auto key = std::ranges::find(s.changes, std::string_view("key"), &ParamChange::id);
        if (row.key < 0) {
            // This catches words mistaken for keys: "em, make it brighter" has to brighten without
            // setting E minor's 4.
            EXPECT_EQ(key, s.changes.end());
        } else {
            ASSERT_NE(key, s.changes.end());
            // Pitch classes count semitones up from C at 0, so F# is 6 and A is 9. Such small
            // whole numbers are exact as floats, which makes plain equality fine here.
            EXPECT_EQ(key->value, static_cast<float>(row.key));
        }
    }
}

// Intensity words count as whole words only.
TEST(SingerRequests, IntensityWordsAreWholeWords) {
    // Gives the amount of the first change to the id, or 0 when there is none. As the expected
    // amounts are all non-zero, a rule that did not fire fails as well.
    const auto added = [](std::string_view request, std::string_view id) {
        const SoundChange s = parse_sound_request(request);
        const auto c = std::ranges::find(s.changes, id, &ParamChange::id);
        return c == s.changes.end() ? 0.0f : c->value;
    };
    // "stadium" contains "tad", which halves an amount when it stands alone; matching inside words
    // would turn this 10 into 5.
    EXPECT_FLOAT_EQ(added("stadium", "rsize"), 10.0f);
    // "every" contains "very" and "buttons" ends in "tons", yet both must leave the plain -3 of
    // "darker".
    EXPECT_FLOAT_EQ(added("every word darker", "air"), -3.0f);
    EXPECT_FLOAT_EQ(added("buttons darker", "air"), -3.0f);
    // The real intensity words scale that same -3: "a tad" by 0.5 to -1.5, "very" by 1.8 to -5.4.
    EXPECT_FLOAT_EQ(added("a tad darker", "air"), -1.5f);
    EXPECT_FLOAT_EQ(added("very dark", "air"), -5.4f);
}

}  // namespace
}  // namespace keld
