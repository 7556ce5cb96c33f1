// The README's walkthroughs, run as written: the shell blocks marked
// <!-- walkthrough --> are taken out of the README in order and run one
// after another by the shell, as from the root of a fresh clone where the
// run command has built the program, in an empty home, with the keys of
// each step on a redirected standard input. The screens and the tools'
// output are compared elsewhere; this fails when a command stops working.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = "<!-- walkthrough -->\n";
constexpr std::string_view kIndent = "    ";

// The indented block after each marker, without its indent, one after
// another.
std::string walkthrough_script(const std::string& readme) {
    std::string script;
    for (std::size_t at = readme.find(kMarker); at != std::string::npos;
         at = readme.find(kMarker, at)) {
        at += kMarker.size();
        // Blank lines before the block, then its lines up to the first that
        // is neither blank nor indented.
        while (at < readme.size() && readme[at] == '\n') {
            ++at;
        }
        while (at < readme.size()) {
            const std::size_t end = readme.find('\n', at);
            const std::string_view line(readme.data() + at,
                                        (end == std::string::npos ? readme.size() : end) - at);
            if (!line.empty() && !line.starts_with(kIndent)) {
                break;
            }
            script.append(line.empty() ? line : line.substr(kIndent.size())).push_back('\n');
            at = end == std::string::npos ? readme.size() : end + 1;
        }
    }
    return script;
}

TEST(ReadmeWalkthrough, RunsAsWrittenFromAFreshCloneInAnEmptyHome) {
    std::ifstream in(fs::path(QUORVEL_SOURCE_DIR) / "README.md", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    const std::string script = walkthrough_script(readme);
    ASSERT_NE(script.find("scripts/quorvel"), std::string::npos) << script;

    // The clone as the walkthrough finds it: its scripts, and the build the
    // run command made (the one under test) in build/.
    TempDir clone;
    TempDir home;
    fs::create_directory_symlink(fs::path(QUORVEL_SOURCE_DIR) / "scripts", clone / "scripts");
    fs::create_directory_symlink(fs::path(QUORVEL_SAMPLE_WORLDS).parent_path().parent_path(),
                                 clone / "build");
    const auto clone_before = clone.snapshot();

    ProcessOptions options;
    options.directory = clone.path();
    options.environment = {"HOME=" + home.path().string(), "XDG_STATE_HOME=",
                           // The program of this build, wherever the build is.
                           "QUORVEL_PROGRAM=" + program_path(),
                           "QUORVEL_GAME=", "QUORVEL_ZZT_DIR="};
    // The first walkthrough: the banner's key; New Category and the key
    // after its number; a link to it; into it and a world link there;
    // Space launches it and Enter ends the stand-in; the banner again and
    // Exit. The tools' walkthrough's menu: the banner, Space on "worlds"
    // and on its first world, Enter, the banner and Exit.
    options.input =
        "x7Classics\rx5Classics\r%c1\r 5Town of ZZT\rTOWN\r \nx4"
        "x  \nx4";
    const ProcessResult result = run_process({"sh", "-e", "-c", script}, options);
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    for (const std::string_view said :
         {"Playing TOWN (a stand-in for the game)",
          "Playing worlds/caves (a stand-in for the game)", "3 added, 0 already there, 2 skipped",
          "The Town of Quorvel", "No problems found.", "1 problem found.\nstatus 1\n"}) {
        EXPECT_NE(result.output.find(said), std::string::npos) << said << "\n" << result.output;
    }
    EXPECT_NE(home.read("zzt/grec.dat").find("Town of ZZT"), std::string::npos);
    EXPECT_TRUE(home.exists("zzt-tools/worlds/TOWN.ZZT"));
    EXPECT_FALSE(home.exists("zzt-tools/worlds/caves.zzt"));
    EXPECT_EQ(clone.snapshot(), clone_before);
}

}  // namespace
}  // namespace quorvel::testing
