// Browsing and using links end to end, with redirected standard input and
// output: moving the selection and the five-line window, following category
// links (the target read as a number in all its forms), Back and the main
// category, launching game links through the launch batch, and the links
// that must not be used. One test runs a launch on a real terminal under
// tmux.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

// What the transcript holds after the last pass began.
std::string last_pass(const std::string& output) {
    const std::size_t at = output.rfind(kPassStart);
    return at == std::string::npos ? std::string("(no pass)") : output.substr(at);
}

// A category file of `count` records named "Cat 1", "Cat 2" ...
std::string categories(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += category_record("Cat " + std::to_string(n));
    }
    return bytes;
}

// Each case's keys follow the start-up key and end with Space, which
// launches the selected game link; so the launch batch tells which link was
// selected after the keys, and the last pass shows the window around it.
TEST(Navigation, PlusAndMinusMoveTheSelectionWithinTheListAndTheWindowFollows) {
    struct Case {
        int links;
        std::string keys;
        std::string window;  // the last pass's window
        std::string launched;
    };
    const std::string seven_4_to_7 = listed({"L4", "L5", "L6", "L7"});
    const std::vector<Case> cases = {
        {7, "", listed({"L1", "L2", "L3"}), "G1"},
        {7, "-", listed({"L1", "L2", "L3"}), "G1"},
        {7, "+", listed({"L1", "L2", "L3", "L4"}), "G2"},
        {7, "++", listed({"L1", "L2", "L3", "L4", "L5"}), "G3"},
        {7, "+++", listed({"L2", "L3", "L4", "L5", "L6"}), "G4"},
        {7, "+++++", seven_4_to_7, "G6"},
        {7, "++++++", listed({"L5", "L6", "L7"}), "G7"},
        {7, "+++++++++", listed({"L5", "L6", "L7"}), "G7"},
        {7, "+++++++++-", seven_4_to_7, "G6"},
        {3, "+++++", listed({"L1", "L2", "L3"}), "G3"},
        {3, "+++++-----", listed({"L1", "L2", "L3"}), "G1"},
        {3, "++-", listed({"L1", "L2", "L3"}), "G2"},
        {1, "+", listed({"L1"}), "G1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.links) + " links, keys \"" + c.keys + "\"");
        TempDir dir;
        std::string records;
        for (int n = 1; n <= c.links; ++n) {
            records += link_record("L" + std::to_string(n), 0, "G" + std::to_string(n));
        }
        dir.write("grec.dat", records);
        const ProcessResult result = run_in(dir, "x" + c.keys + " ");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(last_pass(result.output), main_pass(c.window));
        EXPECT_EQ(dir.read("rzp.bat"), armed(c.launched));
    }
}

// The main category lists "Jump" with the address under test; category n
// lists "In n".
TEST(Navigation, CategoryLinkTargetIsReadAsANumber) {
    struct Case {
        std::string address;
        int categories;
        // The pass after Space; nullopt when nothing may change.
        std::optional<std::string> shown;
    };
    const std::string main_again = main_pass(listed({"Jump"}));
    const std::string cat_one = category_pass("Cat 1", " 1 ", listed({"In 1"}));
    const std::string cat_two = category_pass("Cat 2", " 2 ", listed({"In 2"}));
    const std::vector<Case> cases = {
        {"%c2", 2, cat_two},
        {"%c1", 2, cat_one},
        {"%c0", 2, main_again},
        {"%c-0", 2, main_again},
        {"%c", 2, main_again},
        {"%cabc", 2, main_again},
        {"%c3", 2, std::nullopt},
        {"%c-1", 2, std::nullopt},
        {"%c2.0001", 2, std::nullopt},
        // Hexadecimal and octal, either letter case.
        {"%c&H2", 2, cat_two},
        {"%c&h2", 2, cat_two},
        {"%c&O2", 2, cat_two},
        {"%c&o2", 2, cat_two},
        {"%c&2", 2, cat_two},
        {"%c&H", 2, main_again},
        {"%c&HFFFF", 2, std::nullopt},  // 16 bits, so signed: -1
        // Blanks, tabs and line feeds inside or before the number.
        {"%c 1 ", 2, cat_one},
        {"%c\t2", 2, cat_two},
        {"%c\n2", 2, cat_two},
        {"%c1 2", 12, category_pass("Cat 12", " 12 ", listed({"In 12"}))},
        {"%c1\r2", 12, category_pass("Cat 12", " 12 ", listed({"In 12"}))},
        // Exponents with E or D, and what ends a number.
        {"%c2E0", 2, cat_two},
        {"%c1D0", 2, cat_one},
        {"%c20e-1", 2, cat_two},
        {"%c.2D1", 2, cat_two},
        {"%c2E", 2, cat_two},
        {"%c2x", 2, cat_two},
        {"%c2#", 2, cat_two},
        {"%c1!", 2, cat_one},
        {"%c2%", 2, cat_two},
        {"%c3 %c1", 2, std::nullopt},
        // Fractions are kept: the title is the record of the rounded
        // number (ties to even) and no link matches.
        {"%c1.5", 2, category_pass("Cat 2", " 1.5 ", "")},
        {"%c2.5", 3, category_pass("Cat 2", " 2.5 ", "")},
        {"%c1.7", 2, category_pass("Cat 2", " 1.7 ", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address \"" + c.address + "\" with " + std::to_string(c.categories) +
                     " categories");
        TempDir dir;
        std::string records = link_record("Jump", 0, c.address);
        for (int n = 1; n <= c.categories; ++n) {
            records += link_record("In " + std::to_string(n), static_cast<std::int16_t>(n),
                                   "W" + std::to_string(n));
        }
        dir.write("grec.dat", records);
        dir.write("categ.dat", categories(c.categories));
        const ProcessResult result = run_in(dir, "x ");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, kBanner + main_again + c.shown.value_or(main_again));
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

TEST(Navigation, CategoryCountMayBeFractional) {
    // 75 bytes count 2.5 categories: a target of 2.5 is within them, 3 is
    // not; record 2 is the whole record "Cat 2".
    struct Case {
        std::string address;
        std::optional<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"%c2.5", category_pass("Cat 2", " 2.5 ", "")},
        {"%c2", category_pass("Cat 2", " 2 ", listed({"In 2"}))},
        {"%c3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        TempDir dir;
        dir.write("grec.dat", link_record("Jump", 0, c.address) + link_record("In 2", 2, "W2"));
        dir.write("categ.dat", categories(2) + std::string(15, 'x'));
        const ProcessResult result = run_in(dir, "x ");
        const std::string main_again = main_pass(listed({"Jump"}));
        EXPECT_EQ(result.output, kBanner + main_again + c.shown.value_or(main_again));
    }
}

// Targets that end the program with the error report, exit code 0, the
// launch batch left empty.
TEST(Navigation, TargetsThatEndTheProgramWithAReport) {
    struct Case {
        std::string address;
        std::string error;
        std::string before_report;  // what follows the main pass
    };
    const std::vector<Case> cases = {
        // 0.4 is within 0 to 2 and becomes current; the next redraw reads
        // category record 0 after printing the title and empty line.
        {"%c0.4", "Bad record number", kPassStart},
        {"%c1.5%", "Type mismatch", ""},
        {"%c70000%", "Type mismatch", ""},
        {"%c1D999", "Overflow", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        TempDir dir;
        dir.write("grec.dat", link_record("Jump", 0, c.address));
        dir.write("categ.dat", categories(2));
        const ProcessResult result = run_in(dir, "x 4");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, kReportStatus);
        // No file operation failed, so no file is named.
        EXPECT_EQ(result.errors, "");
        const std::string start = kBanner + main_pass(listed({"Jump"})) + c.before_report;
        ASSERT_TRUE(result.output.starts_with(start)) << result.output;
        EXPECT_TRUE(is_only_report(result.output.substr(start.size()), c.error)) << result.output;
        EXPECT_EQ(dir.read("rzp.bat"), "");
        EXPECT_EQ(dir.read("categ.dat"), categories(2));
    }
}

// Categories 1 to 4; main lists "Jump" (to 4), category 4 lists "To Two"
// (to 2), category 2 lists "In Two".
TEST(Navigation, BackAndMainCategoryRememberOneCategory) {
    const std::string m = main_pass(listed({"Jump"}));
    const std::string four = category_pass("Cat 4", " 4 ", listed({"To Two"}));
    const std::string two = category_pass("Cat 2", " 2 ", listed({"In Two"}));
    struct Case {
        std::string keys;
        std::vector<std::string> passes;
    };
    const std::vector<Case> cases = {
        {"3", {m, m}},  // at start-up both numbers are 0
        {"33", {m, m, m}},
        {"m", {m, m}},
        {" 3", {m, four, m}},
        {" 33", {m, four, m, four}},
        {" 333", {m, four, m, four, m}},
        {" m", {m, four, m}},
        {" m3", {m, four, m, four}},
        {" mm3", {m, four, m, m, m}},  // the second "m" makes the previous 0
        {"  3", {m, four, two, four}},
        {"  33", {m, four, two, four, two}},
        {"  m3", {m, four, two, m, two}},
        {"  3m3", {m, four, two, four, m, four}},
        {"M 3", {m, m, four, m}},  // upper-case M is no command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys \"" + c.keys + "\"");
        TempDir dir;
        dir.write("categ.dat", categories(4));
        dir.write("grec.dat", link_record("Jump", 0, "%c4") + link_record("To Two", 4, "%c2") +
                                  link_record("In Two", 2, "TWO"));
        const ProcessResult result = run_in(dir, "x" + c.keys);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        std::string expected = kBanner;
        for (const std::string& pass : c.passes) {
            expected += pass;
        }
        EXPECT_EQ(result.output, expected);
    }
}

// Main lists two games and "Jump" (to 4); category 4 lists three games.
// Every change of category puts the selection back on the first link, which
// the closing Space launches.
TEST(Navigation, ChangingCategorySelectsTheFirstLink) {
    struct Case {
        std::string keys;
        std::string launched;
    };
    const std::vector<Case> cases = {
        {"++  ", "F1"},                          // follow Jump, then use the first link of 4
        {"++ ++3 ", "G1"},                       // back to main
        {"++ ++m ", "G1"},  {"++ ++33 ", "F1"},  // and again to 4
        {"++ +m+3 ", "F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys \"" + c.keys + "\"");
        TempDir dir;
        dir.write("categ.dat", categories(4));
        dir.write("grec.dat", link_record("G1", 0, "G1") + link_record("G2", 0, "G2") +
                                  link_record("Jump", 0, "%c4") + link_record("F1", 4, "F1") +
                                  link_record("F2", 4, "F2") + link_record("F3", 4, "F3"));
        const ProcessResult result = run_in(dir, "x" + c.keys);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(dir.read("rzp.bat"), armed(c.launched));
    }
}

TEST(Navigation, GameLinkWritesTheLaunchBatchAndEndsAtOnce) {
    struct Case {
        std::string address;
        std::string first_line;  // the launch batch's first line, CR LF excluded
    };
    const std::vector<Case> cases = {
        {"TOWN.ZZT", "zzt.exe TOWN.ZZT" + std::string(32, ' ')},
        {"%C1", "zzt.exe %C1" + std::string(37, ' ')},
        {" %c1", "zzt.exe  %c1" + std::string(36, ' ')},
        {"%", "zzt.exe %" + std::string(39, ' ')},
        {"", "zzt.exe " + std::string(40, ' ')},
        {"my worlds\\cave.zzt", "zzt.exe my worlds\\cave.zzt" + std::string(22, ' ')},
        {"0123456789ABCDEFGHIJ0123456789abcdefghij",
         "zzt.exe 0123456789ABCDEFGHIJ0123456789abcdefghij"},
        {"W\x80\xe9.ZZT", "zzt.exe W\x80\xe9.ZZT" + std::string(33, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address \"" + c.address + "\"");
        TempDir dir;
        const std::string records = link_record("World", 0, c.address);
        dir.write("grec.dat", records);
        dir.write("categ.dat", categories(1));
        // The keys after Space are never read.
        const ProcessResult result = run_in(dir, "x +4");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, kBanner + main_pass(listed({"World"})));
        EXPECT_EQ(dir.read("rzp.bat"), c.first_line + "\r\nquorvel.bat\r\n");
        EXPECT_EQ(dir.read("grec.dat"), records);
        EXPECT_EQ(dir.read("categ.dat"), categories(1));
    }
}

TEST(Navigation, EndingLeavesTheRestOfTheInputUnread) {
    // A game link's launch and Exit both stop reading at their key, so the
    // next program on the same input gets the rest.
    struct Case {
        std::string keys;
        std::string batch;
    };
    const std::vector<Case> cases = {
        {"x ", armed("TOWN.ZZT")},
        {"x4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        dir.write("grec.dat", link_record("Town", 0, "TOWN.ZZT"));
        ProcessOptions options;
        options.directory = dir.path();
        options.input = c.keys + "REST";
        const ProcessResult result =
            run_process({"sh", "-c", "\"$0\"; cat", program_path()}, options);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, kBanner + main_pass(listed({"Town"})) + "REST");
        EXPECT_EQ(dir.read("rzp.bat"), c.batch);
    }
}

// CR and LF would add lines of their own to the batch, a NUL cuts its line
// short, and byte 26 is the DOS end of a text file.
TEST(Navigation, AddressThatWouldBreakTheBatchIsNotLaunched) {
    using namespace std::string_literals;
    for (const std::string& address : {"A\rB"s, "A\nB"s, "TOWN.ZZT\r\n"s, "%C1\n"s, "\r"s,
                                       "TOWN\0X"s, "\0"s, "TOWN\x1A"s, "\x1A\x1A"s}) {
        SCOPED_TRACE(::testing::PrintToString(address));
        TempDir dir;
        dir.write("grec.dat", link_record("Odd", 0, address));
        const ProcessResult result = run_in(dir, "x 4");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        // The menu stays: the Space pass is followed by another.
        const std::string pass = main_pass(listed({"Odd"}));
        EXPECT_EQ(result.output, kBanner + pass + pass);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

// Space where no listed link is selected does nothing; the menu goes on to
// the next key. Main lists "A" and "B"; category 2 lists "C" after them in
// the file, which the selection one past the end must not reach.
TEST(Navigation, SpacePastTheEndOfTheListDoesNothing) {
    struct Case {
        std::string keys;
        std::string last;  // the pass where Space was read, and the one after it
    };
    const std::vector<Case> cases = {
        {"+6 ", main_pass(listed({"A"}))},    // one past the end after a delete
        {"+6-6 ", main_pass("")},             // nothing left
        {"++6+ ", main_pass(listed({"A"}))},  // "+" cannot move back into the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys \"" + c.keys + "\"");
        TempDir dir;
        dir.write("categ.dat", categories(2));
        dir.write("grec.dat", link_record("A", 0, "A.ZZT") + link_record("B", 0, "B.ZZT") +
                                  link_record("C", 2, "C.ZZT"));
        const ProcessResult result = run_in(dir, "x" + c.keys + "4");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(result.output.ends_with(c.last + c.last)) << result.output;
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

TEST(Navigation, SpaceAndMovesInAnEmptyCategoryDoNothing) {
    struct Case {
        std::string name;
        std::string links;
        std::string keys;
        std::string expected;
    };
    const std::string empty_main = main_pass("");
    const std::string empty_one = category_pass("Cat 1", " 1 ", "");
    const std::vector<Case> cases = {
        {"no files", "", "x +-4", kBanner + empty_main + empty_main + empty_main + empty_main},
        {"category 1 reached by a link", link_record("Jump", 0, "%c1"), "x  +-4",
         kBanner + main_pass(listed({"Jump"})) + empty_one + empty_one + empty_one + empty_one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (!c.links.empty()) {
            dir.write("grec.dat", c.links);
            dir.write("categ.dat", categories(1));
        }
        const ProcessResult result = run_in(dir, c.keys);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, c.expected);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

// 102 links in the main category: the view lists the first 100 and leaves
// the rest out, so the selection stops at 100.
TEST(Navigation, OnlyTheFirstHundredLinksAreListed) {
    struct Case {
        int down;
        int up;
        std::string launched;  // empty when nothing may be launched
    };
    const std::vector<Case> cases = {
        {99, 0, "G100"},  {100, 0, "G100"}, {110, 0, "G100"},  // stops at 100
        {110, 1, "G099"}, {110, 3, "G097"},
    };
    std::string records;
    for (int n = 1; n <= 102; ++n) {
        char number[4];
        std::snprintf(number, sizeof number, "%03d", n);
        records += link_record(std::string("N") + number, 0, std::string("G") + number);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.down) + " down, " + std::to_string(c.up) + " up");
        TempDir dir;
        dir.write("grec.dat", records);
        const ProcessResult result =
            run_in(dir, "x" + std::string(c.down, '+') + std::string(c.up, '-') + " ");
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(dir.read("rzp.bat"), c.launched.empty() ? "" : armed(c.launched));
        EXPECT_EQ(result.output.find("N101"), std::string::npos);
        EXPECT_EQ(result.output.find("N102"), std::string::npos);
        EXPECT_NE(result.output.find("N100"), std::string::npos);
    }
}

TEST(Navigation, ExitAfterALaunchLeavesTheBatchEmpty) {
    for (const std::string second_run : {"x4", "x"}) {
        SCOPED_TRACE(second_run);
        TempDir dir;
        dir.write("grec.dat", link_record("Town", 0, "TOWN.ZZT"));
        run_in(dir, "x ");
        ASSERT_EQ(dir.read("rzp.bat"), armed("TOWN.ZZT"));
        const ProcessResult result = run_in(dir, second_run);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(dir.exists("rzp.bat"));
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

TEST(Navigation, LaunchOnATerminalRestoresItBeforeTheEnd) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    dir.write("grec.dat", link_record("Town", 0, "TOWN.ZZT"));
    TmuxSession tmux(dir.path(), "stty -a > modes-before; env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" +
                                     program_path() +
                                     "'; status=$?; stty -a > modes-after; exit $status");
    ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(tmux.wait_for_text("Main Category"));
    ASSERT_TRUE(tmux.wait_for_text("Town"));
    tmux.send_keys({"Space"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("modes-before"), dir.read("modes-after"));
    EXPECT_EQ(dir.read("rzp.bat"), armed("TOWN.ZZT"));
}

}  // namespace
}  // namespace quorvel::testing
