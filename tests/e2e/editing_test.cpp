// Catalogue maintenance end to end: adding, renaming, re-addressing and
// deleting links and adding and renaming categories, driven through
// redirected input and on a real terminal, with the catalogue files checked
// byte for byte against records built here. Also the answers' fitting into
// the fields, the end of input and a break in the middle of a prompt, and
// the failures of a read-only catalogue file and of a full disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/size_limit.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// The category field of a deleted slot: -1.
const std::string kDeletedField = "\xFF\xFF";

// The offset of link record n (counting from 1).
constexpr std::size_t link_at(std::size_t record) {
    return (record - 1) * kLinkBytes;
}

const std::string kLinkName = "Link Name :";
const std::string kAddress = "Address (use %c then number for a category) :";
const std::string kNewLinkName = "New Link Name :";
const std::string kNewAddress = "New Link Address (use %c then number for a category) :";
const std::string kNewName = "New Name :";
const std::string kNewCategory = "New Category Name :";
const std::string kRedo = "\r\nRedo from start\r\n";

// `bytes` with the bytes from `offset` on replaced by `patch`.
std::string patched(std::string bytes, std::size_t offset, std::string_view patch) {
    bytes.replace(offset, patch.size(), patch);
    return bytes;
}

// Every table row has a label; a failing row is named by it rather than by
// its bytes.
template <typename Case>
requires requires(const Case& c) {
    c.label;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

// ---------------------------------------------------------------------------
// Redirected input: what each command does to the files.

TEST(Editing, NewLinkIntoAnEmptyFileWritesRecordOneAndListsIt) {
    TempDir dir;
    const ProcessResult result = run_in(dir, "x5Town\r\nTOWN.ZZT\r\n");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, kBanner + main_pass(listed({})) + kLinkName + "Town\r\n" + kAddress +
                                 "TOWN.ZZT\r\n" + main_pass(listed({"Town"})));
    EXPECT_EQ(dir.read("grec.dat"), link_record("Town", 0, "TOWN.ZZT"));
    EXPECT_EQ(dir.read("categ.dat"), "");
}

struct FileCase {
    std::string label;
    std::string links_before;
    std::string categories_before;
    std::string input;  // the start-up key, then the commands and answers
    std::string links_after;
};

const std::string kAlpha = link_record("Alpha", 0, "ALPHA.ZZT");
const std::string kBravo = link_record("Bravo Long Name", 0, "BRAVO.ZZT");
const std::string kCharlie = link_record("Charlie", 0, "CHARLIE.ZZT");
const std::string kThreeLinks = kAlpha + kBravo + kCharlie;

// Main category: a link to category 2, then a link of category 2, a link of
// the main category and another link of category 2. In category 2 entry 2
// is record 4.
const std::string kMixedLinks =
    link_record("To two", 0, "%c2") + link_record("Two first", 2, "T1") +
    link_record("Main second", 0, "M2") + link_record("Two second", 2, "T2");
const std::string kTwoCategories = category_record("One") + category_record("Two");

class FileEffects : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileEffects, WritesExactlyTheseBytes) {
    const FileCase& c = GetParam();
    TempDir dir;
    dir.write("grec.dat", c.links_before);
    dir.write("categ.dat", c.categories_before);
    const ProcessResult result = run_in(dir, c.input);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output.find(kReportModule), std::string::npos) << result.output;
    EXPECT_EQ(dir.read("grec.dat"), c.links_after);
    EXPECT_EQ(dir.read("categ.dat"), c.categories_before);
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Links, FileEffects,
    ::testing::Values(
        // Space follows the link to category 3, where the new link goes.
        FileCase{"NewLinkTakesTheNumberOfTheCategoryShown", link_record("To three", 0, "%c3"),
                 kTwoCategories + category_record("Three"), "x 5Story\r\nSTORY.ZZT\r\n",
                 link_record("To three", 0, "%c3") + link_record("Story", 3, "STORY.ZZT")},
        FileCase{"NewLinkReusesTheSlotJustFreed", kThreeLinks, "", "x+65New\r\nNEW.ZZT\r\n",
                 kAlpha + link_record("New", 0, "NEW.ZZT") + kCharlie},
        // Bravo is deleted in the main category, the new link is added in
        // category 1 and still takes Bravo's record.
        FileCase{"NewLinkInAnotherCategoryReusesTheFreedSlot",
                 link_record("To one", 0, "%c1") + kBravo + kCharlie, category_record("One"),
                 "x+6- 5New\r\nNEW.ZZT\r\n",
                 link_record("To one", 0, "%c1") + link_record("New", 1, "NEW.ZZT") + kCharlie},
        FileCase{"NewLinkTakesTheFirstOfSeveralFreeSlots",
                 kAlpha + link_record("Gone", -1, "G1") + link_record("Gone too", -1, "G2"), "",
                 "x5New\r\nN\r\n",
                 kAlpha + link_record("New", 0, "N") + link_record("Gone too", -1, "G2")},
        // 100 bytes count 1.39 records: the new link is record 2 (bytes 72
        // to 143) and overwrites the partial tail.
        FileCase{"NewLinkAfterAPartialRecordIsRecordTwo", kAlpha + std::string(28, 'z'), "",
                 "x5New\r\nNEW.ZZT\r\n", kAlpha + link_record("New", 0, "NEW.ZZT")},
        FileCase{"RenameRewritesOnlyTheNameOfTheSelectedRecord", kThreeLinks, "", "x+2Bee\r\n",
                 kAlpha + link_record("Bee", 0, "BRAVO.ZZT") + kCharlie},
        FileCase{"ChangeAddressRewritesOnlyTheAddressOfTheSelectedRecord", kThreeLinks, "",
                 "x+8B.ZZT\r\n", kAlpha + link_record("Bravo Long Name", 0, "B.ZZT") + kCharlie},
        // Record 2 occupies bytes 72 to 143; its category is bytes 102-103.
        FileCase{"DeleteSetsOnlyTheCategoryFieldToMinusOne", kThreeLinks, "", "x+6",
                 patched(kThreeLinks, link_at(2) + kCategoryOffset, kDeletedField)},
        FileCase{"RenameInACategoryUsesTheRecordOfItsEntry", kMixedLinks, kTwoCategories,
                 "x +2Dub\r\n", patched(kMixedLinks, link_at(4), blank_filled("Dub", kNameWidth))},
        FileCase{
            "ChangeAddressInACategoryUsesTheRecordOfItsEntry", kMixedLinks, kTwoCategories,
            "x +8T9\r\n",
            patched(kMixedLinks, link_at(4) + kAddressOffset, blank_filled("T9", kAddressWidth))},
        FileCase{"DeleteInACategoryUsesTheRecordOfItsEntry", kMixedLinks, kTwoCategories, "x +6",
                 patched(kMixedLinks, link_at(4) + kCategoryOffset, kDeletedField)}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.label; });

TEST(Editing, NewLinkInAFreedSlotIsListedInRecordOrder) {
    TempDir dir;
    dir.write("grec.dat", kThreeLinks);
    const ProcessResult result = run_in(dir, "x+65New\r\nN\r\n");
    // Delete leaves the selection at 2; the new link in record 2 is listed
    // between Alpha and Charlie, not after them.
    EXPECT_EQ(result.output, kBanner + main_pass(listed({"Alpha", "Bravo Long Name", "Charlie"})) +
                                 main_pass(listed({"Alpha", "Bravo Long Name", "Charlie"})) +
                                 main_pass(listed({"Alpha", "Charlie"})) + kLinkName + "New\r\n" +
                                 kAddress + "N\r\n" +
                                 main_pass(listed({"Alpha", "New", "Charlie"})));
}

TEST(Editing, DeletingTheOnlyLinkEmptiesTheWindow) {
    TempDir dir;
    const std::string only = link_record("Only", 0, "ONLY.ZZT");
    dir.write("grec.dat", only);
    const ProcessResult result = run_in(dir, "x6");
    EXPECT_EQ(result.output, kBanner + main_pass(listed({"Only"})) + main_pass(listed({})));
    EXPECT_EQ(dir.read("grec.dat"), link_record("Only", -1, "ONLY.ZZT"));
}

TEST(Editing, AfterDeletingTheLastLinkNoLinkCommandActsUntilMinus) {
    TempDir dir;
    dir.write("grec.dat", kThreeLinks);
    // Delete Charlie (selection 3), then rename, delete, change address and
    // use: the selection designates no listed link, so each only redraws.
    // After "-" the selection is Bravo again and "6" deletes it.
    const ProcessResult result = run_in(dir, "x++6268 -6");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    const std::vector<std::string> all = {"Alpha", "Bravo Long Name", "Charlie"};
    const std::vector<std::string> two = {"Alpha", "Bravo Long Name"};
    std::string expected =
        kBanner + main_pass(listed(all)) + main_pass(listed(all)) + main_pass(listed(all));
    for (int pass = 0; pass < 6; ++pass)  // after 6, the four idle keys and "-"
        expected += main_pass(listed(two));
    expected += main_pass(listed({"Alpha"}));
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(dir.read("grec.dat"),
              patched(patched(kThreeLinks, link_at(3) + kCategoryOffset, kDeletedField),
                      link_at(2) + kCategoryOffset, kDeletedField));
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

// ---------------------------------------------------------------------------
// Redirected input: how an answer fills the name and the address.

struct AnswerCase {
    std::string label;
    std::string answers;  // the lines typed after "5"
    std::string name;     // as stored, before blank filling
    std::string address;
    std::string shown;  // a part of the transcript, when it matters
};

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, AreFittedIntoTheFields) {
    const AnswerCase& c = GetParam();
    TempDir dir;
    const ProcessResult result = run_in(dir, "x5" + c.answers);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(dir.read("grec.dat"), link_record(c.name, 0, c.address));
    if (!c.shown.empty()) {
        EXPECT_NE(result.output.find(c.shown), std::string::npos) << result.output;
    }
}

const std::string k45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";

INSTANTIATE_TEST_SUITE_P(
    NewLink, Answers,
    ::testing::Values(
        AnswerCase{"EmptyAnswerGivesABlankField", "\r\nADDR\r\n", "", "ADDR", ""},
        AnswerCase{"BlanksOnlyGiveABlankField", "     \r\nADDR\r\n", "", "ADDR", ""},
        AnswerCase{"PairOfQuotesGivesABlankField", "\"\"\r\n\"\"\r\n", "", "", ""},
        AnswerCase{"CommaInTheNameAsksForTheNameAgain", "a,b\r\ngood\r\nADDR\r\n", "good", "ADDR",
                   kLinkName + "a,b\r\n" + kRedo + kLinkName + "good\r\n" + kAddress + "ADDR\r\n"},
        AnswerCase{"CommaInTheAddressAsksForTheAddressAgain", "N\r\nx,y\r\nADDR\r\n", "N", "ADDR",
                   kAddress + "x,y\r\n" + kRedo + kAddress + "ADDR\r\n"},
        AnswerCase{"QuotedTextKeepsCommaAndBlanks", "\"x, y\"\r\nA\r\n", "x, y", "A", ""},
        AnswerCase{"BlanksInsideQuotesStayAndAroundThemGo", "  \"  pad  \"   \r\nA\r\n", "  pad  ",
                   "A", ""},
        AnswerCase{"UnclosedQuoteRunsToTheEndOfTheLine", "\"ab, cd\r\nA\r\n", "ab, cd", "A", ""},
        AnswerCase{"TextAfterTheClosingQuoteAsksAgain", "\"ab\"c\r\nok\r\nA\r\n", "ok", "A",
                   kLinkName + "\"ab\"c\r\n" + kRedo + kLinkName + "ok\r\n"},
        AnswerCase{"LongAnswersAreCutToTheFieldWidths", k45 + "\r\n" + k45 + "\r\n",
                   k45.substr(0, kNameWidth), k45.substr(0, kAddressWidth), ""},
        AnswerCase{"LeadingBlanksSkippedTrailingRemovedInnerKept",
                   "   lead  inner  trail   \r\n  W.ZZT  \r\n", "lead  inner  trail", "W.ZZT", ""},
        AnswerCase{"CaseAndInnerQuotesStay", "MiXeD \"Case\"\r\nWoRlD.ZzT\r\n", "MiXeD \"Case\"",
                   "WoRlD.ZzT", ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Redirected input: categories.

TEST(Editing, NewCategoryReportsItsNumberAndConsumesTheNextKey) {
    TempDir dir;
    // The "5" after the answer is taken by the wait for a key; were it a
    // command, a link prompt would follow.
    const ProcessResult result = run_in(dir, "x7First\r\n5");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, kBanner + main_pass(listed({})) + kNewCategory + "First\r\n" +
                                 "Created as category number 1 \r\n" + main_pass(listed({})));
    EXPECT_EQ(dir.read("categ.dat"), category_record("First"));
    EXPECT_EQ(dir.read("grec.dat"), "");
}

struct NewCategoryCase {
    std::string label;
    std::string before;
    std::string after;
    std::string reported;  // the digits of the count written after the record
};

class NewCategory : public ::testing::TestWithParam<NewCategoryCase> {};

TEST_P(NewCategory, WritesTheRecordAfterTheCount) {
    const NewCategoryCase& c = GetParam();
    TempDir dir;
    dir.write("categ.dat", c.before);
    const ProcessResult result = run_in(dir, "x7Added\r\n ");
    EXPECT_NE(result.output.find(kNewCategory + "Added\r\nCreated as category number " +
                                 c.reported + " \r\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(dir.read("categ.dat"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Categories, NewCategory,
    ::testing::Values(NewCategoryCase{"EmptyFileGetsRecordOne", "", category_record("Added"), "1"},
                      NewCategoryCase{"WholeCountAppends", kTwoCategories,
                                      kTwoCategories + category_record("Added"), "3"},
                      // 45 bytes count 1.5; 2.5 rounds to record 2, which overwrites the
                      // partial tail and leaves 60 bytes.
                      NewCategoryCase{"HalfRecordCountWritesRecordTwo",
                                      category_record("One") + "fifteen bytes!!",
                                      category_record("One") + category_record("Added"), "2"}),
    [](const ::testing::TestParamInfo<NewCategoryCase>& info) { return info.param.label; });

TEST(Editing, RenameCategoryInTheMainCategoryDoesNothing) {
    TempDir dir;
    dir.write("categ.dat", kTwoCategories);
    const ProcessResult result = run_in(dir, "x1");
    EXPECT_EQ(result.output, kBanner + main_pass(listed({})) + main_pass(listed({})));
    EXPECT_EQ(dir.read("categ.dat"), kTwoCategories);
}

TEST(Editing, RenameCategoryTwoRewritesOnlyItsRecord) {
    TempDir dir;
    const std::string links = link_record("To two", 0, "%c2");
    const std::string categories = kTwoCategories + category_record("Three");
    dir.write("grec.dat", links);
    dir.write("categ.dat", categories);
    const ProcessResult result = run_in(dir, "x 1Deux\r\n");
    EXPECT_EQ(result.output, kBanner + main_pass(listed({"To two"})) +
                                 category_pass("Two", " 2 ", listed({})) + kNewName + "Deux\r\n" +
                                 category_pass("Deux", " 2 ", listed({})));
    EXPECT_EQ(dir.read("categ.dat"),
              patched(categories, kCategoryBytes, blank_filled("Deux", kNameWidth)));
    EXPECT_EQ(dir.read("grec.dat"), links);
}

// ---------------------------------------------------------------------------
// Redirected input: the end of the input while a prompt waits.

struct CutShortCase {
    std::string label;
    std::string links;
    std::string categories;
    std::string input;
};

class InputEndsAtAPrompt : public ::testing::TestWithParam<CutShortCase> {};

TEST_P(InputEndsAtAPrompt, ReportsAndLeavesTheFilesAsTheyWere) {
    const CutShortCase& c = GetParam();
    TempDir dir;
    dir.write("grec.dat", c.links);
    dir.write("categ.dat", c.categories);
    const ProcessResult result = run_in(dir, c.input);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_EQ(report_text(result.output), "Input past end of file");
    EXPECT_EQ(dir.read("grec.dat"), c.links);
    EXPECT_EQ(dir.read("categ.dat"), c.categories);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, InputEndsAtAPrompt,
    ::testing::Values(CutShortCase{"NewLinkName", "", "", "x5"},
                      CutShortCase{"NewLinkAddress", kAlpha, "", "x5Name\r\n"},
                      CutShortCase{"AfterARejectedAnswer", kAlpha, "", "x5a,b\r\n"},
                      CutShortCase{"RenameLink", kThreeLinks, "", "x+2"},
                      CutShortCase{"ChangeAddress", kThreeLinks, "", "x8"},
                      CutShortCase{"NewCategory", "", kTwoCategories, "x7"},
                      CutShortCase{"RenameCategory", link_record("To one", 0, "%c1"),
                                   kTwoCategories, "x 1"}),
    [](const ::testing::TestParamInfo<CutShortCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Failures of the catalogue files.

struct ReadOnlyCase {
    std::string label;
    std::string read_only_file;  // the file made read-only (0444)
    std::string input;
};

class ReadOnlyFile : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyFile, ListsButEndsWithAnAccessErrorOnTheFirstWrite) {
    const ReadOnlyCase& c = GetParam();
    TempDir dir;
    const std::string links = link_record("Town", 0, "TOWN.ZZT") + link_record("Two", 0, "%c1");
    const std::string categories = category_record("One");
    dir.write("grec.dat", links);
    dir.write("categ.dat", categories);
    // The other user must be able to create the launch batch and write the
    // file that stays writable.
    fs::permissions(dir.path(), fs::perms::all);
    const fs::perms read_write = fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::group_write |
                                 fs::perms::others_read | fs::perms::others_write;
    fs::permissions(dir / "grec.dat", read_write);
    fs::permissions(dir / "categ.dat", read_write);
    fs::permissions(dir / c.read_only_file,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Root writes whatever the mode says, so as root the program runs as an
    // unprivileged user.
    std::vector<std::string> wrapper;
    if (::geteuid() == 0)
        wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    const ProcessResult probe = run_wrapped(
        dir, wrapper,
        {"sh", "-c", "test -x \"$0\" && test -r \"$1\" && ! test -w \"$1\" && test -w .",
         program_path(), c.read_only_file},
        "");
    if (!probe.exited || probe.exit_code != 0)
        GTEST_SKIP() << "cannot run the program as a user a read-only file stops: " << probe.errors;

    const ProcessResult result = run_wrapped(dir, wrapper, {program_path()}, c.input);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_EQ(result.errors, fault_line(c.read_only_file, "cannot write", EACCES));
    EXPECT_EQ(result.output.rfind(kBanner + main_pass(listed({"Town", "Two"})), 0), 0u)
        << result.output;
    EXPECT_EQ(report_text(result.output), "Path/File access error");
    EXPECT_EQ(dir.read("grec.dat"), links);
    EXPECT_EQ(dir.read("categ.dat"), categories);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReadOnlyFile,
    ::testing::Values(ReadOnlyCase{"NewLink", "grec.dat", "x5New\r\nNEW.ZZT\r\n"},
                      ReadOnlyCase{"RenameLink", "grec.dat", "x2New\r\n"},
                      ReadOnlyCase{"DeleteLink", "grec.dat", "x6"},
                      ReadOnlyCase{"NewCategory", "categ.dat", "x7New\r\n"},
                      ReadOnlyCase{"RenameCategory", "categ.dat", "x+ 1New\r\n"}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.label; });

struct DiskFullCase {
    std::string label;
    std::string file;  // the file the command extends past the limit
    std::string before;
    std::string input;
};

class DiskFull : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, EndsWithTheReportAndKeepsWhatWasOnDisk) {
    const DiskFullCase& c = GetParam();
    TempDir dir;
    const std::vector<std::string> wrapper = size_limit_wrapper(dir);
    if (wrapper.empty())
        GTEST_SKIP() << "neither prlimit nor the shell's ulimit limits a file's size here";
    fs::remove(dir / "probe");
    dir.write(c.file, c.before);
    const std::string other = c.file == "grec.dat" ? "categ.dat" : "grec.dat";

    const ProcessResult result = run_wrapped(dir, wrapper, {program_path()}, c.input);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_EQ(report_text(result.output), "Disk full");
    // The limit on a file's size stands in for a full disk.
    EXPECT_EQ(result.errors, fault_line(c.file, "cannot write", EFBIG));
    // The bytes of the record that did not fit are cut off again: every
    // record left is whole.
    EXPECT_EQ(dir.read(c.file), c.before);
    EXPECT_EQ(dir.read(other), "");
}

std::string numbered_links(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += link_record("Link " + std::to_string(i), 0, "W" + std::to_string(i));
    return bytes;
}

std::string numbered_categories(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += category_record("Category " + std::to_string(i));
    return bytes;
}

// 7 links are 504 bytes, so the eighth crosses 512; 17 categories are 510
// bytes, so the eighteenth does.
INSTANTIATE_TEST_SUITE_P(Failures, DiskFull,
                         ::testing::Values(DiskFullCase{"NewLink", "grec.dat", numbered_links(7),
                                                        "x5New\r\nNEW.ZZT\r\n"},
                                           DiskFullCase{"NewCategory", "categ.dat",
                                                        numbered_categories(17), "x7New\r\n"}),
                         [](const ::testing::TestParamInfo<DiskFullCase>& info) {
                             return info.param.label;
                         });

// ---------------------------------------------------------------------------
// On a terminal (tmux, 80x25).

class TerminalEditing : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    // Starts the program and passes the start-up wait.
    void start(TmuxSession& tmux) {
        ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
        tmux.send_keys({"x"});
        ASSERT_TRUE(tmux.wait_for_text("1. Rename Category"));
    }

    // Waits until row `row` reads `text` (trailing blanks aside).
    static bool wait_for_row(TmuxSession& tmux, std::size_t row, const std::string& text) {
        return tmux.wait_for([&](const std::vector<std::string>& rows) {
            return row < rows.size() && trimmed(rows[row]) == text;
        });
    }

    static std::string program() {
        return "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() + "'";
    }

    TempDir dir;
};

const std::string kFiveMainLinks =
    link_record("Alpha", 0, "A.ZZT") + link_record("Bravo", 0, "B.ZZT") +
    link_record("Charlie", 0, "C.ZZT") + link_record("Delta", 0, "D.ZZT") +
    link_record("Echo", 0, "E.ZZT");

TEST_F(TerminalEditing, MainCategoryPromptsStartOnLine23AndTheRecordIsOnDiskAtTheMenu) {
    dir.write("grec.dat", kFiveMainLinks);
    TmuxSession tmux(dir.path(), program());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    // Selection 3 fills the five-line window: the menu prints 22 lines.
    tmux.send_keys({"+", "+", "5"});
    ASSERT_TRUE(wait_for_row(tmux, 22, kLinkName));
    EXPECT_EQ(tmux.format("#{cursor_y} #{cursor_x} #{cursor_flag}"), "22 11 1");
    tmux.send_text("Foxtrot");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_row(tmux, 23, kAddress));
    std::vector<std::string> rows = tmux.screen();
    EXPECT_EQ(trimmed(rows[0]), "Vandrel Quorvel");
    EXPECT_EQ(trimmed(rows[22]), kLinkName + "Foxtrot");
    EXPECT_EQ(tmux.format("#{cursor_y} #{cursor_x} #{cursor_flag}"), "23 45 1");
    tmux.send_text("F.ZZT");
    tmux.send_keys({"Enter"});
    // The menu again: its last line is empty and nothing is below it.
    ASSERT_TRUE(tmux.wait_for([&](const std::vector<std::string>& screen) {
        return screen.size() == 25 && trimmed(screen[0]) == "Vandrel Quorvel" &&
               trimmed(screen[20]) == "+ and - to move" && trimmed(screen[22]).empty() &&
               trimmed(screen[23]).empty();
    }));
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    // The program waits for the next key; the new link is already written.
    EXPECT_EQ(dir.read("grec.dat"), kFiveMainLinks + link_record("Foxtrot", 0, "F.ZZT"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST_F(TerminalEditing, CategoryPromptsStartOnLine24AndScrollTheMenuUp) {
    const std::string links = link_record("Stories", 0, "%c1") + link_record("One", 1, "1.ZZT") +
                              link_record("Two", 1, "2.ZZT") + link_record("Three", 1, "3.ZZT") +
                              link_record("Four", 1, "4.ZZT") + link_record("Five", 1, "5.ZZT");
    dir.write("grec.dat", links);
    dir.write("categ.dat", category_record("Stories"));
    TmuxSession tmux(dir.path(), program());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    // Into category 1, selection 3: the menu prints 23 lines.
    tmux.send_keys({"Space"});
    ASSERT_TRUE(tmux.wait_for_text("Number : 1"));
    tmux.send_keys({"+", "+", "5"});
    ASSERT_TRUE(wait_for_row(tmux, 23, kLinkName));
    EXPECT_EQ(trimmed(tmux.screen()[0]), "Vandrel Quorvel");
    EXPECT_EQ(tmux.format("#{cursor_y} #{cursor_flag}"), "23 1");
    tmux.send_text("Six");
    tmux.send_keys({"Enter"});
    // Ending the answer on line 24 scrolls lines 1 to 24 up by one.
    ASSERT_TRUE(wait_for_row(tmux, 23, kAddress));
    const std::vector<std::string> rows = tmux.screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(trimmed(rows[0]), "");
    EXPECT_EQ(trimmed(rows[1]), "Stories");
    EXPECT_EQ(trimmed(rows[2]), "Number : 1");
    EXPECT_EQ(trimmed(rows[21]), "");
    EXPECT_EQ(trimmed(rows[20]), "+ and - to move");
    EXPECT_EQ(trimmed(rows[22]), kLinkName + "Six");
    EXPECT_EQ(trimmed(rows[24]), "");
    EXPECT_EQ(tmux.format("#{cursor_y} #{cursor_flag}"), "23 1");
    tmux.send_text("6.ZZT");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_row(tmux, 0, "Vandrel Quorvel"));
    ASSERT_TRUE(wait_for_row(tmux, 3, "Number : 1"));
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    EXPECT_EQ(dir.read("grec.dat"), links + link_record("Six", 1, "6.ZZT"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST_F(TerminalEditing, NewCategoryIsOnDiskWhileItsNumberIsShown) {
    dir.write("categ.dat", category_record("One"));
    TmuxSession tmux(dir.path(), program());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"7"});
    ASSERT_TRUE(tmux.wait_for_text(kNewCategory));
    tmux.send_text("Second");
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text("Created as category number 2"));
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "0");
    EXPECT_EQ(dir.read("categ.dat"), category_record("One") + category_record("Second"));
    tmux.send_keys({"x"});
    ASSERT_TRUE(wait_for_row(tmux, 0, "Vandrel Quorvel"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

struct BreakCase {
    std::string label;
    std::string links;
    std::string categories;
    std::vector<std::string> keys;  // from the menu to the prompt (tmux key names)
    std::string prompt;
};

class BreakAtAPrompt : public TerminalEditing, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakAtAPrompt, EndsAfterAKeyWithTheFilesUnchanged) {
    const BreakCase& c = GetParam();
    dir.write("grec.dat", c.links);
    dir.write("categ.dat", c.categories);
    TmuxSession tmux(dir.path(), program());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys(c.keys);
    ASSERT_TRUE(tmux.wait_for_text(c.prompt));
    tmux.send_text("Half");
    ASSERT_TRUE(tmux.wait_for_text(c.prompt + "Half"));
    // The cursor stands behind the text, not at its end, when Ctrl-C comes:
    // "*Break*" still goes after the whole text.
    tmux.send_keys({"Left", "Left", "C-c"});
    ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
    EXPECT_TRUE(tmux.wait_for_text(c.prompt + "Half*Break*"));
    // Keys typed in the first moments of the report are thrown away.
    std::this_thread::sleep_for(kPastReportPause);
    tmux.send_keys({"x"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(dir.read("grec.dat"), c.links);
    EXPECT_EQ(dir.read("categ.dat"), c.categories);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, BreakAtAPrompt,
    ::testing::Values(
        BreakCase{"NewLinkAddress", kThreeLinks, "", {"5", "Named", "Enter"}, kAddress},
        BreakCase{"RenameLink", kThreeLinks, "", {"+", "2"}, kNewLinkName},
        BreakCase{"ChangeAddress", kThreeLinks, "", {"8"}, kNewAddress},
        BreakCase{"NewCategory", "", kTwoCategories, {"7"}, kNewCategory},
        BreakCase{"RenameCategory",
                  link_record("To one", 0, "%c1"),
                  kTwoCategories,
                  {"Space", "1"},
                  kNewName}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.label; });

struct InsertCase {
    std::string label;
    std::vector<std::string> keys;  // typed at the name prompt, before Enter
    std::string name;
};

class InsertMode : public TerminalEditing, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertMode, DecidesWhatTheTypedKeysMake) {
    const InsertCase& c = GetParam();
    TmuxSession tmux(dir.path(), program());
    ASSERT_NO_FATAL_FAILURE(start(tmux));
    tmux.send_keys({"5"});
    ASSERT_TRUE(tmux.wait_for_text(kLinkName));
    tmux.send_keys(c.keys);
    ASSERT_TRUE(tmux.wait_for_text(kLinkName + c.name));
    tmux.send_keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for_text(kAddress));
    tmux.send_keys({"W.ZZT", "Enter"});
    ASSERT_TRUE(wait_for_row(tmux, 4, c.name));
    EXPECT_EQ(dir.read("grec.dat"), link_record(c.name, 0, "W.ZZT"));
    tmux.send_keys({"4"});
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, InsertMode,
    ::testing::Values(InsertCase{"OverwriteByDefault", {"ac", "Left", "b"}, "ab"},
                      InsertCase{"InsToggledOnInserts", {"ac", "Left", "IC", "b"}, "abc"},
                      InsertCase{"InsTwiceOverwritesAgain", {"ac", "Left", "IC", "IC", "b"}, "ab"},
                      // A cursor move switches insert mode off.
                      InsertCase{"LeftAfterInsOverwrites", {"ac", "IC", "Left", "b"}, "ab"}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.label; });

}  // namespace
}  // namespace quorvel::testing
