// The program end to end with redirected standard input and output:
// start-up, the menu's lines, Exit, and failures at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

TEST(Menu, EmptyDirectoryCreatesTheFilesAndShowsAnEmptyMainCategory) {
    TempDir dir;
    const ProcessResult result = run_in(dir, "x4");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, kBanner + main_pass(""));
    for (const char* name : {"categ.dat", "grec.dat", "rzp.bat"}) {
        ASSERT_TRUE(dir.exists(name)) << name;
        EXPECT_EQ(std::filesystem::file_size(dir / name), 0u) << name;
    }
}

TEST(Menu, ListsTheMainCategorysLinksInRecordOrder) {
    TempDir dir;
    dir.write("grec.dat", link_record("Town", 0, "TOWN") + link_record("Elsewhere", 2, "X") +
                              link_record("Gone", -1, "GONE") + link_record("Caves", 0, "CAVES") +
                              link_record("Demo", 0, "DEMO") + link_record("Fifth", 0, "F"));
    // With selection 1 the window holds entries 1 to 3.
    const ProcessResult result = run_in(dir, "x4");
    EXPECT_EQ(result.output, kBanner + main_pass(listed({"Town", "Caves", "Demo"})));
}

TEST(Menu, KeysWithoutACommandOnlyRedraw) {
    TempDir dir;
    // Upper-case M, Ctrl-C, Esc, a bare code 0 and Enter are no commands.
    const ProcessResult result =
        run_in(dir, std::string("xM\x03\x1b", 4) + std::string(1, '\0') + "\r4");
    std::string expected = kBanner;
    for (int pass = 0; pass < 6; ++pass)
        expected += main_pass("");
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.exit_code, 0);
}

TEST(Menu, StartUpEmptiesAnArmedLaunchBatch) {
    TempDir dir;
    dir.write("rzp.bat", "zzt.exe TOWN\r\nquorvel.bat\r\n");
    run_in(dir, "x4");
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

TEST(Menu, EndOfInputEndsTheProgramLikeExit) {
    TempDir dir;
    const ProcessResult result = run_in(dir, "x");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, kBanner + main_pass(""));
}

TEST(Menu, CatalogueNameTakenByAFolderEndsWithAnAccessError) {
    TempDir dir;
    std::filesystem::create_directory(dir / "grec.dat");
    const ProcessResult result = run_in(dir, "x4");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_EQ(result.errors, fault_line("grec.dat", "cannot open", EISDIR));
    // The report follows the banner; nothing waits for a key when the
    // streams are redirected.
    ASSERT_EQ(result.output.rfind(kBanner, 0), 0u) << result.output;
    const std::string report = result.output.substr(kBanner.size());
    EXPECT_TRUE(is_only_report(report, "Path/File access error")) << report;
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::testing {
namespace {

TEST(Menu, ARedirectedAnswerKeepsOnlyItsFirst255Characters) {
    // The comma after the 255th character is dropped with the rest of the
    // line, so the answer is accepted instead of asked again.
    TempDir dir;
    const ProcessResult result =
        run_in(dir, "x5" + std::string(255, 'a') + ",b" + std::string(5000, 'c') + "\nTOWN\n4");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output.find("Redo from start"), std::string::npos);
    EXPECT_EQ(dir.read("grec.dat"), link_record(std::string(kNameWidth, 'a'), 0, "TOWN"));
}

}  // namespace
}  // namespace quorvel::testing
