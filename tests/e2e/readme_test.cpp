// The README's walkthrough screens against the program as built: the
// screens are taken afresh under tmux by scripts/readme-screens, so a change
// to what the program shows fails here until the README is regenerated. Also
// that the script's check notices a stale block and its rewrite mends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// Both tests drive the screens script through one helper, which pairs it with the program under
// test. The first only checks the real README. The second works on a temporary copy, in an order
// that matters: spoil one screen, see the check fail, rewrite, then check again.
constexpr int kStaleStatus = 1;
constexpr char kBlockStart[] = "<!-- screen:";
constexpr char kFenceOpen[] = "```text\n";

fs::path readme_path() {
    return fs::path(QUORVEL_SOURCE_DIR) / "README.md";
}

ProcessResult run_screens(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {
        (fs::path(QUORVEL_SOURCE_DIR) / "scripts" / "readme-screens").string(), "--program",
        program_path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    // One call may take up to 120000 ms, two minutes, for the script's whole run.
    options.timeout = std::chrono::milliseconds(120000);
    return run_process(argv, options);
}

class ReadmeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            // Skipping in SetUp keeps the test body from running, so a machine without tmux
            // reports a skip, not a failure.
            GTEST_SKIP() << "tmux is not installed; the README's screens are not checked";
        }
    }
};

TEST_F(ReadmeTest, ScreensAreTheOnesTheProgramShows) {
    const ProcessResult check = run_screens({"--check", "--readme", readme_path().string()});
    ASSERT_TRUE(check.exited) << check.errors;
    EXPECT_EQ(check.exit_code, 0) << check.errors;
}

TEST_F(ReadmeTest, CheckRefusesAStaleScreenAndTheRewriteMendsIt) {
    std::ifstream in(readme_path(), std::ios::binary);
    std::ostringstream original;
    original << in.rdbuf();
    std::string stale = original.str();
    const std::size_t block = stale.find(kBlockStart);
    ASSERT_NE(block, std::string::npos) << "the README has no screen block";
    // The search starts at the block marker, so a text fence earlier in the README is not taken
    // for a screen.
    const std::size_t fence = stale.find(kFenceOpen, block);
    ASSERT_NE(fence, std::string::npos);
    // The view's size leaves out the terminating NUL: 8 for this fence, where sizeof would give 9.
    // The row thus lands as the first line inside the fence.
    stale.insert(fence + std::string_view(kFenceOpen).size(), "a row the program never drew\n");

    TempDir dir;
    dir.write("README.md", stale);
    const std::string copy = (dir / "README.md").string();
    const ProcessResult check = run_screens({"--check", "--readme", copy});
    ASSERT_TRUE(check.exited) << check.errors;
    // The exact status is compared, so a script that fails with another code does not pass as
    // having found the stale row.
    EXPECT_EQ(check.exit_code, kStaleStatus) << check.errors;
    EXPECT_NE(check.errors.find("a row the program never drew"), std::string::npos) << check.errors;
    EXPECT_EQ(dir.read("README.md"), stale) << "--check changed the file";

    const ProcessResult rewrite = run_screens({"--readme", copy});
    ASSERT_TRUE(rewrite.exited) << rewrite.errors;
    ASSERT_EQ(rewrite.exit_code, 0) << rewrite.errors;
    EXPECT_EQ(dir.read("README.md").find("a row the program never drew"), std::string::npos);
    const ProcessResult recheck = run_screens({"--check", "--readme", copy});
    ASSERT_TRUE(recheck.exited) << recheck.errors;
    EXPECT_EQ(recheck.exit_code, 0) << recheck.errors;
}

}  // namespace
}  // namespace quorvel::testing
