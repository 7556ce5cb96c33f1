// The launch batch's two states, byte for byte.
#include "launch/launch_batch.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ending/ending.hpp"
#include "support/ending.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::launch {
namespace {

// Checks how rzp.bat is armed and emptied: armed_contents and can_launch are tried on strings
// alone, while empty_launch_batch and launch work on a temporary directory whose files are read
// back. A launch that succeeds also leaves by throwing a console::Ending, of the normal kind, so a
// test has to look at the kind to tell it from a failure. The last tests put something unwritable
// in the batch's place, or name a folder that does not exist, and compare the error text.
TEST(LaunchBatch, ArmedContentsKeepTheWholeAddressField) {
    // An eight-character world name in a 40-character field: "zzt.exe ", the
    // name and 32 blanks make 48 characters, then CR LF.
    const std::string address = "TOWN.ZZT" + std::string(32, ' ');
    const std::string contents = armed_contents(address);
    EXPECT_EQ(contents, "zzt.exe TOWN.ZZT" + std::string(32, ' ') + "\r\nquorvel.bat\r\n");
    EXPECT_EQ(contents.find("\r\n"), 48u);
}

TEST(LaunchBatch, AddressesWithBytesThatBreakABatchAreNotLaunched) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte: without it the view would be measured as a C string,
    // "TOWN\0X" would shrink to "TOWN" and the case would no longer test the zero.
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"TOWN ; rm -rf / & echo $(x)", true},
        {"TOWN\xFF\x01\x1B", true},  // other control and high bytes pass
        {"TOWN\r\ndel *.*", false},
        {"TOWN\ndel *.*", false},
        {"TOWN\rX", false},
        {"TOWN\0X"sv, false},
        {"\0"sv, false},
        {"TOWN\x1A", false},
    };
    for (const auto& [address, launches] : cases) {
        EXPECT_EQ(can_launch(address), launches) << ::testing::PrintToString(std::string(address));
    }
}

TEST(LaunchBatch, EmptyingTruncatesAnArmedBatchAndCreatesAMissingOne) {
    testing::TempDir dir;
    empty_launch_batch(dir.path());
    EXPECT_TRUE(dir.exists("rzp.bat"));
    EXPECT_EQ(dir.read("rzp.bat"), "");
    // These 24 bytes are longer than the new contents, so an emptying that opened the file without
    // truncating it would leave them to be read back.
    dir.write("rzp.bat", "zzt.exe X\r\nquorvel.bat\r\n");
    empty_launch_batch(dir.path());
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

TEST(LaunchBatch, LaunchArmsTheBatchClosesTheCatalogueAndEnds) {
    testing::TempDir dir;
    catalogue::Catalogue catalogue(dir.path());
    // The address here has no padding and none is added in the file: blanks after a name come only
    // from the caller's field.
    EXPECT_EQ(testing::ending_kind([&] { launch(dir.path(), catalogue, "CAVES"); }),
              console::EndingKind::normal);
    EXPECT_EQ(dir.read("rzp.bat"), "zzt.exe CAVES\r\nquorvel.bat\r\n");
}

// What is in place of the batch before it is written.
enum class InPlace { symbolic_link, fifo, folder };

TEST(LaunchBatch, OnlyARegularFileIsWrittenAndNothingIsWaitedOn) {
    const std::vector<InPlace> cases = {InPlace::symbolic_link, InPlace::fifo, InPlace::folder};
    for (const InPlace in_place : cases) {
        for (const bool arming : {false, true}) {
            // The number names the failing pair: a fifo while arming gives 1 * 2 + 1 = 3.
            SCOPED_TRACE(static_cast<int>(in_place) * 2 + static_cast<int>(arming));
            testing::TempDir dir;
            dir.write("target", "keep me");
            switch (in_place) {
                case InPlace::symbolic_link:
                    // A relative target is resolved from the link's own folder, so this reaches
                    // the "target" file written above, and a write that followed the link would
                    // change it.
                    std::filesystem::create_symlink("target", dir / "rzp.bat");
                    break;
                // No process has the other end open, so a plain blocking open for writing would
                // hang the test here.
                case InPlace::fifo:
                    ASSERT_EQ(::mkfifo((dir / "rzp.bat").c_str(), 0600), 0);
                    break;
                case InPlace::folder:
                    std::filesystem::create_directory(dir / "rzp.bat");
                    break;
            }
            catalogue::Catalogue catalogue(dir.path());
            try {
                if (arming) {
                    launch(dir.path(), catalogue, "TOWN");
                } else {
                    empty_launch_batch(dir.path());
                }
                // Only emptying can get here by succeeding; a launch that wrongly succeeded would
                // throw a normal ending and be caught by the kind check below.
                ADD_FAILURE() << "no failure";
            } catch (const console::Ending& ending) {
                EXPECT_EQ(ending.kind, console::EndingKind::failure);
                EXPECT_EQ(ending.text, "Path/File access error");
            }
            EXPECT_EQ(dir.read("target"), "keep me");
        }
    }
}

TEST(LaunchBatch, MissingFolderIsPathNotFound) {
    testing::TempDir dir;
    EXPECT_EQ(testing::failure_text([&] { empty_launch_batch(dir / "no-such-folder"); }),
              "Path not found");
}

}  // namespace
}  // namespace quorvel::launch
