// The answers macOS and FreeBSD give where Linux answers otherwise, given to
// the real program by a preloaded library (support/bsd_errors_shim.cpp):
// --resume still saves when mkdir of the root says EISDIR, and a symbolic
// link in place of the launch batch, refused by open with EMLINK, is the
// same "Path/File access error" as on Linux.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/resume.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// The program's environment with the library preloaded (AddressSanitizer,
// when the program is built with it, would otherwise insist on coming
// first).
ProcessOptions with_bsd_errors(const TempDir& dir, std::string input) {
    ProcessOptions options;
    options.directory = dir.path();
    options.input = std::move(input);
    options.environment = {"LD_PRELOAD=" QUORVEL_BSD_ERRORS_SHIM,
                           "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
    return options;
}

// The library is in effect: mkdir(1) reports the root as a folder.
TEST(OtherSystems, ThePreloadedLibraryAnswersAsTheBsdsDo) {
    TempDir dir;
    const ProcessResult result = run_process({"mkdir", "/"}, with_bsd_errors(dir, ""));
    ASSERT_TRUE(result.exited);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.errors.find(std::strerror(EISDIR)), std::string::npos) << result.errors;
}

TEST(OtherSystems, ResumeSavesWhereMkdirOfTheRootIsEisdir) {
    TempDir catalogue;
    TempDir state;
    ProcessOptions options = with_bsd_errors(catalogue, "x4");
    options.environment.push_back("XDG_STATE_HOME=" + (state / "home").string());
    const ProcessResult result = run_process({program_path(), "--resume"}, options);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    const fs::path saved = state / "home" / "quorvel" /
                           state::state_file_name(fs::canonical(catalogue.path()).string());
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
}

TEST(OtherSystems, ALinkedLaunchBatchRefusedWithEmlinkIsAnAccessError) {
    TempDir dir;
    dir.write("target", "zzt.exe TARGET\r\nquorvel.bat\r\n");
    fs::create_symlink("target", dir / "rzp.bat");
    const ProcessResult result = run_process({program_path()}, with_bsd_errors(dir, "x4"));
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, kReportStatus);
    EXPECT_TRUE(
        result.output.starts_with("\r\nPath/File access error" + std::string(kReportModule)))
        << result.output;
    EXPECT_EQ(dir.read("target"), "zzt.exe TARGET\r\nquorvel.bat\r\n");
}

}  // namespace
}  // namespace quorvel::testing
