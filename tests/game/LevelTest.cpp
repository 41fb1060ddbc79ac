/*
 * Writes small level texts to scratch files, has Level load them and compares its getters with the
 * rows, sizes, counts and starts that the text should give. Texts that must load go through the
 * fixture's load(), with stdout captured around it where Level's reports matter. Texts and paths
 * that must be refused sit in a table that GoogleTest turns into one LevelRefusal test per entry;
 * there, constructing the Level has to end the process with a message naming file and problem.
 * Limits are tried from both sides, such as 1024 map rows accepted and 1025 refused.
 */
#include "game/Level.h"

#include "GameTestSupport.h"
#include "support/FatalExit.h"
#include "support/GLContext.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using gametest::levelFile;
using gametest::levelFileWithHeader;
using gametest::walledRoom;
using testsupport::processScratchDir;
using testsupport::ScratchDir;

namespace {

constexpr std::size_t FOUR_MIB = 4 * 1024 * 1024;

class LevelTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test body, so a GL context is there before the first Level
    // is constructed.
    void SetUp() override { testsupport::ensureGLContext(); }

    // Each call writes the file anew, so a loop over cases can reuse the default name. Pass
    // different names when two files should exist side by side, as the line ending test does.
    std::unique_ptr<Level> load(const std::string& text, const std::string& name = "level.txt") {
        return std::make_unique<Level>(dir.write(name, text));
    }

    // A member, so the directory outlives the levels a test body holds in its local variables.
    ScratchDir dir;
};

// The smallest room that loads, 4 by 4. refusals() copies it too, so it has to stay above the
// suite's instantiation: objects at namespace scope are constructed in the order they are written.
const std::vector<std::string> ROOM = walledRoom(4, 4);

// Gives the rows Level should keep once it has taken the markers out: "B@.ZB" becomes "B...B". The
// rows come in by value, so the caller's table keeps its markers for the next comparison.
std::vector<std::string> withoutMarkers(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        std::replace(row.begin(), row.end(), '@', '.');
        std::replace(row.begin(), row.end(), 'Z', '.');
    }
    return rows;
}

} // namespace

// A start is the marker's column and row times 64: the first Z, in column 3 of row 1, gives (192,
// 64). Of several @ the last one read wins, and with none the start stays at (0, 0). Zombie starts
// are compared as a sequence, so their reading order is part of what is checked.
TEST_F(LevelTest, MarkersBecomeStartsAndFloor) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        glm::vec2 playerStart;
        std::vector<glm::ivec2> zombieStarts;
    };
    const std::vector<Case> cases = {
        {"no player marker", {"BBBBB", "B...B", "B...B", "BBBBB"}, {0, 0}, {}},
        {"two @ in two rows: the higher row", {"BBBBB", "B..@B", "B@..B", "BBBBB"}, {64, 128}, {}},
        {"two @ in one row: the right one", {"BBBBB", "B@.@B", "B...B", "BBBBB"}, {192, 64}, {}},
        {"zombies row by row, left to right",
         {"BBBBBB", "B..Z.B", "BZ..ZB", "BZ.@.B", "BBBBBB"},
         {192, 192},
         {{192, 64}, {64, 128}, {256, 128}, {64, 192}}},
    };
    for (const Case& c : cases) {
        const auto level = load(levelFile(1, c.rows));
        EXPECT_EQ(level->getPlayerStart(), c.playerStart) << c.what;
        EXPECT_EQ(level->getZombieStarts(), c.zombieStarts) << c.what;
        EXPECT_EQ(level->getRows(), withoutMarkers(c.rows)) << c.what;
    }
}

TEST_F(LevelTest, CrLfLoadsLikeLf) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"a walled room", {"BBBBBB", "B..Z.B", "BG.@.B", "B.L.RB", "BBBBBB"}},
        // The line is a lone CR before its LF: a terminator, not a tile.
        {"an empty map line", {"BBBBBB", "B..Z.B", "", "B.@.RB", "BBBBBB"}},
    };
    for (const Case& c : cases) {
        // The capture spans both loads. A carriage return taken for a tile would be reported on
        // stdout as an unexpected character and make the captured text non-empty.
        testing::internal::CaptureStdout();
        const auto lf = load(levelFile(9, c.rows, "\n"), "lf.txt");
        const auto crlf = load(levelFile(9, c.rows, "\r\n"), "crlf.txt");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "")
            << c.what << ": no carriage return is a tile";

        EXPECT_EQ(crlf->getRows(), lf->getRows()) << c.what;
        // Compared with the source rows as well, since the two loads could agree with each other
        // and still both be wrong.
        EXPECT_EQ(crlf->getRows(), withoutMarkers(c.rows)) << c.what;
        EXPECT_EQ(crlf->getHumanCount(), 9u) << c.what;
        EXPECT_EQ(crlf->getPlayerStart(), lf->getPlayerStart()) << c.what;
        EXPECT_EQ(crlf->getZombieStarts(), lf->getZombieStarts()) << c.what;
        // Row 0 has six tiles; a carriage return left on its end would make the width 7. The
        // height of 5 in both cases shows that the empty line still counts as a row.
        EXPECT_EQ(crlf->getWidth(), 6) << c.what;
        EXPECT_EQ(crlf->getHeight(), 5) << c.what;
    }
}

TEST_F(LevelTest, UnexpectedCharactersAreReportedAndStaySolid) {
    const std::vector<std::string> rows = {"BBBBB", "B.#.B", "B. .B", "BBBBB"};
    testing::internal::CaptureStdout();
    const auto level = load(levelFile(1, rows));
    // A report gives the character, then its column, then its row, counted from 0. The # is third
    // in the second line, hence 2, 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unexpected character/tile read level: #, 2, 1\n"
              "Unexpected character/tile read level:  , 2, 2\n");
    // The odd characters stay in the rows as they were read; isFloor then treats them as solid
    // because they are not floor tiles.
    EXPECT_EQ(level->getRows(), rows);
    EXPECT_FALSE(isFloor(level->getRows(), 2, 1));
    EXPECT_FALSE(isFloor(level->getRows(), 2, 2));
    EXPECT_TRUE(isFloor(level->getRows(), 1, 1));
}

TEST_F(LevelTest, RowsKeepTheirOwnLengthsAndTheWidthIsRowZeros) {
    const std::vector<std::string> rows = {"BBBBBB", "B...B",    "B....B",
                                           "B.B",    "B.......", "BBBBBB"};
    testing::internal::CaptureStdout();
    const auto level = load(levelFile(1, rows));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(level->getRows(), rows);
    // The width comes from row 0 alone: row 4 holds 8 tiles, yet the width is 6. Code that walks
    // to getWidth() must therefore allow for rows shorter or longer than that.
    EXPECT_EQ(level->getWidth(), 6);
    EXPECT_EQ(level->getHeight(), 6);
    EXPECT_TRUE(isFloor(level->getRows(), 1, 3));
    // Row 3 is "B.B", so its last column is 2. Column 3 lies inside the level's width but outside
    // the row, and must read as solid rather than run past the string.
    EXPECT_FALSE(isFloor(level->getRows(), 3, 3)) << "past the end of a short row";
    EXPECT_TRUE(isFloor(level->getRows(), 7, 4)) << "a longer row is read to its own end";
    EXPECT_FALSE(isFloor(level->getRows(), 8, 4));
}

TEST_F(LevelTest, AcceptsEverythingUpToTheLimits) {
    struct Case {
        const char* what;
        std::string text;
        unsigned int humans;
        int width;
        int height;
    };
    // The header line may run on: spaces after the count bring the file to the limit.
    const std::string header = "Humans: 3";
    const std::string small = levelFileWithHeader(header, ROOM);
    // The padding goes between the header and the line break that follows it, so the map rows are
    // untouched. Its length is what small lacks to 4 MiB, which brings the sum of the three parts
    // to exactly FOUR_MIB.
    const std::string fourMiB =
        header + std::string(FOUR_MIB - small.size(), ' ') + small.substr(header.size());

    // The forty zeros show that the count is judged by its value, not by its number of digits. In
    // the two potion cases the marker in column 1 of row 1 is the sole possible floor, so the
    // level passes only if markers have become floor before that check is made.
    const std::vector<Case> cases = {
        {"no humans", levelFileWithHeader("Humans: 0", ROOM), 0, 4, 4},
        {"the ceiling of 10000 humans", levelFileWithHeader("Humans: 10000", ROOM), 10000, 4, 4},
        {"words after the count", levelFileWithHeader("Humans: 7 and more words", ROOM), 7, 4, 4},
        {"leading zeros", levelFileWithHeader("Humans: 00012", ROOM), 12, 4, 4},
        {"leading zeros past five digits", levelFileWithHeader("Humans: 000032", ROOM), 32, 4, 4},
        {"the ceiling behind many zeros",
         levelFileWithHeader("Humans: " + std::string(40, '0') + "10000", ROOM), 10000, 4, 4},
        {"a count of zeros only", levelFileWithHeader("Humans: " + std::string(40, '0'), ROOM), 0,
         4, 4},
        {"1024 rows", levelFile(1, walledRoom(4, 1024)), 1, 4, 1024},
        {"rows of 1024", levelFile(1, walledRoom(1024, 4)), 1, 1024, 4},
        {"a file of exactly 4 MiB", fourMiB, 3, 4, 4},
        {"the one potion tile is a marker", levelFile(1, {"BBBB", "B@BB", "BBBB", "BBBB"}), 1, 4,
         4},
        {"the one potion tile is a zombie's start", levelFile(1, {"BBBB", "BZBB", "BBBB", "BBBB"}),
         1, 4, 4},
    };
    // Guards the limit case itself: with a different size it would load without testing the
    // boundary.
    ASSERT_EQ(fourMiB.size(), FOUR_MIB);
    for (const Case& c : cases) {
        const auto level = load(c.text);
        EXPECT_EQ(level->getHumanCount(), c.humans) << c.what;
        EXPECT_EQ(level->getWidth(), c.width) << c.what;
        EXPECT_EQ(level->getHeight(), c.height) << c.what;
    }
}

namespace {

// What the test puts at the path before loading: a file with the contents, nothing, or a
// directory.
enum class Source { File, Missing, Directory };

struct Refusal {
    // Needs to be unique and made of letters and digits, because GoogleTest accepts it as part of
    // a test name and the cases share one scratch directory.
    const char* name; // the test's and the file's name
    Source source;
    std::string contents;
    std::string problem; // empty: the file cannot be opened
};

// GoogleTest finds this overload by argument lookup when it prints a parameter. Without it the
// output would be a dump of the struct's bytes.
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.name;
}

// The token is passed as the message shows it, already shortened or escaped: the count 3 followed
// by a NUL byte is given as 3\x00.
std::string countProblem(const std::string& token) {
    return "the number of humans must be a whole number from 0 to 10000, not \"" + token + "\"";
}

std::vector<Refusal> refusals() {
    std::vector<std::string> longRow = ROOM;
    // One wall, 1023 floor tiles and one wall make 1025, one more than a row may have.
    longRow[2] = "B" + std::string(1023, '.') + "B";
    // 4294967301 is 2 to the 32nd plus 5, so a 32-bit conversion without a range check would turn
    // it into an acceptable 5. The NUL case passes its length of 10 explicitly, since the string
    // would otherwise end before the NUL. The oversized file has 9 header bytes, the padding and a
    // line break, 4 MiB plus one byte; it has no map rows either, so its message also shows that
    // the size is checked first.
    return {
        {"Missing", Source::Missing, "", ""},
        {"Directory", Source::Directory, "", ""},
        {"Empty", Source::File, "", "the first line must hold a label and the number of humans"},
        {"NoCount", Source::File, levelFileWithHeader("Humans:", ROOM),
         "the first line must hold a label and the number of humans"},
        {"WordCount", Source::File, levelFileWithHeader("Humans: many", ROOM),
         countProblem("many")},
        {"NegativeCount", Source::File, levelFileWithHeader("Humans: -5", ROOM),
         countProblem("-5")},
        {"SignedCount", Source::File, levelFileWithHeader("Humans: +5", ROOM), countProblem("+5")},
        {"CountPastTheCeiling", Source::File, levelFileWithHeader("Humans: 10001", ROOM),
         countProblem("10001")},
        {"CountThatWouldWrap", Source::File, levelFileWithHeader("Humans: 4294967301", ROOM),
         countProblem("4294967301")},
        {"ZeroPaddedPastTheCeiling", Source::File, levelFileWithHeader("Humans: 00010001", ROOM),
         countProblem("00010001")},
        {"ZeroPaddedWithALetter", Source::File, levelFileWithHeader("Humans: 000032x", ROOM),
         countProblem("000032x")},
        // The count is shown as at most 20 printable bytes.
        {"CountOfManyDigits", Source::File,
         levelFileWithHeader("Humans: " + std::string(100000, '9'), ROOM),
         countProblem(std::string(20, '9') + "...")},
        {"NulInTheCount", Source::File, levelFileWithHeader(std::string("Humans: 3\0", 10), ROOM),
         countProblem("3\\x00")},
        {"ThreeRows", Source::File, levelFileWithHeader("Humans: 1", {"BBBB", "B..B", "BBBB"}),
         "it has 3 map rows; it needs at least 4"},
        {"NoRows", Source::File, "Humans: 1\n", "it has 0 map rows; it needs at least 4"},
        {"ShortFirstRow", Source::File,
         levelFileWithHeader("Humans: 1", {"BBB", "B..B", "B..B", "BBBB"}),
         "its first map row has 3 tiles; it needs at least 4"},
        {"TooManyRows", Source::File,
         levelFileWithHeader("Humans: 1", std::vector<std::string>(1025, "B..B")),
         "it has more than 1024 map rows"},
        {"TooLongARow", Source::File, levelFileWithHeader("Humans: 1", longRow),
         "a map row is longer than 1024 tiles"},
        {"FloorOnlyInRowAndColumnZero", Source::File,
         levelFileWithHeader("Humans: 1", {"....", ".BBB", ".BBB", ".BBB"}),
         "it has no floor tile where a potion could lie"},
        // Potions lie within row 0's width; a longer row's floor is out of their reach.
        {"FloorOnlyPastTheEndOfRowZero", Source::File,
         levelFileWithHeader("Humans: 1", {"BBBB", "BBBB.", "BBBB", "BBBB"}),
         "it has no floor tile where a potion could lie"},
        {"LargerThan4MiB", Source::File, "Humans: 1" + std::string(FOUR_MIB - 9, ' ') + "\n",
         "the file is larger than 4 MiB"},
    };
}

class LevelRefusal : public ::testing::TestWithParam<Refusal> {};

} // namespace

TEST_P(LevelRefusal, EndsTheProcessNamingFileAndProblem) {
    const Refusal& refusal = GetParam();
    const std::string name = std::string(refusal.name) + ".txt";
    if (refusal.source == Source::File) {
        processScratchDir().write(name, refusal.contents);
    } else if (refusal.source == Source::Directory) {
        // Writing a file beneath the name makes the name itself a directory. For Missing neither
        // branch runs and the path stays unused.
        processScratchDir().write(name + "/inside", "x");
    }
    const std::string path = processScratchDir().path(name);
    // The problem is escaped because it is matched as a regular expression: the dots of a
    // shortened count and the backslash of \x00 would otherwise act as operators.
    const std::string message = refusal.problem.empty()
                                    ? "Failed to open level: " + ScratchDir::pattern(name)
                                    : "Invalid level " + ScratchDir::pattern(name) +
                                          testsupport::escapeRegex(": " + refusal.problem);
    EXPECT_FATAL_MATCHING(Level level(path), testsupport::fatalFramePattern(message));
}

// The last argument names each test after its entry, such as
// Files/LevelRefusal.EndsTheProcessNamingFileAndProblem/NoRows; by default GoogleTest would number
// them.
INSTANTIATE_TEST_SUITE_P(Files, LevelRefusal, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });
