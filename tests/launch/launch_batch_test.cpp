// The launch batch's two states, byte for byte.
#include "launch/launch_batch.hpp"

#include <gtest/gtest.h>

#include "console/ending/ending.hpp"
#include "support/ending.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::launch {
namespace {

TEST(LaunchBatch, ArmedContentsKeepTheWholeAddressField) {
    // An eight-character world name in a 40-character field: "zzt.exe ", the
    // name and 32 blanks make 48 characters, then CR LF.
    const std::string address = "TOWN.ZZT" + std::string(32, ' ');
    const std::string contents = armed_contents(address);
    EXPECT_EQ(contents, "zzt.exe TOWN.ZZT" + std::string(32, ' ') + "\r\nquorvel.bat\r\n");
    EXPECT_EQ(contents.find("\r\n"), 48u);
}

TEST(LaunchBatch, AddressesWithLineBreaksAreNotLaunched) {
    EXPECT_TRUE(can_launch("TOWN ; rm -rf / & echo $(x)"));
    EXPECT_FALSE(can_launch("TOWN\r\ndel *.*"));
    EXPECT_FALSE(can_launch("TOWN\ndel *.*"));
    EXPECT_FALSE(can_launch("TOWN\rX"));
}

TEST(LaunchBatch, EmptyingTruncatesAnArmedBatchAndCreatesAMissingOne) {
    testing::TempDir dir;
    empty_launch_batch(dir.path());
    EXPECT_TRUE(dir.exists("rzp.bat"));
    EXPECT_EQ(dir.read("rzp.bat"), "");
    dir.write("rzp.bat", "zzt.exe X\r\nquorvel.bat\r\n");
    empty_launch_batch(dir.path());
    EXPECT_EQ(dir.read("rzp.bat"), "");
}

TEST(LaunchBatch, LaunchArmsTheBatchClosesTheCatalogueAndEnds) {
    testing::TempDir dir;
    catalogue::Catalogue catalogue(dir.path());
    EXPECT_EQ(testing::ending_kind([&] { launch(dir.path(), catalogue, "CAVES"); }),
              console::EndingKind::normal);
    EXPECT_EQ(dir.read("rzp.bat"), "zzt.exe CAVES\r\nquorvel.bat\r\n");
}

TEST(LaunchBatch, MissingFolderIsPathNotFound) {
    testing::TempDir dir;
    EXPECT_EQ(testing::failure_text([&] { empty_launch_batch(dir / "no-such-folder"); }),
              "Path not found");
}

}  // namespace
}  // namespace quorvel::launch
