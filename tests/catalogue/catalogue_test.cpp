// Tests of the catalogue as a pair of files: creation at start-up, records
// read and written at their byte offsets, the link-file append after a scan,
// and a catalogue file name taken by a directory.
#include "catalogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/category_view.hpp"
#include "console/ending/errors.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/ending.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::catalogue {
namespace {

namespace fs = std::filesystem;
using testing::failure_text;

// Builds a link record through set_field, so the bytes it is written as are expected to equal
// testing::link_record for the same three values.
LinkRecord make_link(std::string_view name, std::int16_t category, std::string_view address) {
    LinkRecord link;
    set_field(link.name, name);
    link.category = category;
    set_field(link.address, address);
    return link;
}

TEST(Catalogue, CreatesBothFilesEmptyWhenAbsent) {
    testing::TempDir dir;
    Catalogue catalogue(dir.path());
    EXPECT_EQ(catalogue.category_count(), 0.0L);
    EXPECT_EQ(catalogue.link_record_count(), 0.0L);
    EXPECT_TRUE(dir.exists("categ.dat"));
    EXPECT_TRUE(dir.exists("grec.dat"));
    EXPECT_EQ(dir.read("categ.dat"), "");
    EXPECT_EQ(dir.read("grec.dat"), "");
    // A link file without records has to give an empty view, not a failure.
    const CategoryView view = load_category_view(catalogue, 0.0f);
    EXPECT_EQ(view.link_count, 0.0f);
    EXPECT_EQ(view.stored, 0u);
}

TEST(Catalogue, ReadsAndWritesRecordsAtTheirOffsets) {
    testing::TempDir dir;
    dir.write("categ.dat",
              testing::category_record("Puzzles") + testing::category_record("Arcade"));
    dir.write("grec.dat", testing::link_record("First", 0, "first.zzt"));
    Catalogue catalogue(dir.path());
    EXPECT_EQ(catalogue.category_count(), 2.0L);
    EXPECT_EQ(catalogue.link_record_count(), 1.0L);

    // A category record consists of its name alone, so the decoded field with its fill equals the
    // raw bytes of the record.
    EXPECT_EQ(field_text(catalogue.read_category(2).name), testing::category_record("Arcade"));
    CategoryRecord renamed;
    set_field(renamed.name, "Shooters");
    catalogue.write_category(2, renamed);
    // Comparing the whole file shows that record 1 and the file length are untouched. The
    // catalogue is still open, so the write must be visible without a close.
    EXPECT_EQ(dir.read("categ.dat"),
              testing::category_record("Puzzles") + testing::category_record("Shooters"));

    // A link record takes 72 bytes: 30 of name, 2 of category and 40 of address.
    const LinkRecord first = catalogue.read_link(1);
    EXPECT_EQ(field_text(first.name), testing::blank_filled("First", 30));
    EXPECT_EQ(first.category, 0);
    EXPECT_EQ(field_text(first.address), testing::blank_filled("first.zzt", 40));

    // Record 3 starts at byte (3 - 1) * 72 = 144, while the file ends at byte 72. The write
    // therefore leaves a gap of one record and the file grows to 216 bytes, which counts as 3
    // records.
    catalogue.write_link(3, make_link("Third", 2, "%c1"));
    EXPECT_EQ(catalogue.link_record_count(), 3.0L);
    EXPECT_EQ(dir.read("grec.dat"), testing::link_record("First", 0, "first.zzt") +
                                        std::string(72, '\0') +
                                        testing::link_record("Third", 2, "%c1"));
    // The gap reads as a record of zero bytes: category 0, names of NULs.
    const LinkRecord gap = catalogue.read_link(2);
    EXPECT_EQ(gap.category, 0);
    EXPECT_EQ(field_text(gap.name), std::string(30, '\0'));
}

TEST(Catalogue, BadRecordNumbersReachTheCaller) {
    testing::TempDir dir;
    Catalogue catalogue(dir.path());
    // 0.4 rounds to 0, and record numbers start at 1.
    EXPECT_EQ(failure_text([&] { catalogue.read_category(0.4); }),
              console::errors::kBadRecordNumber);
    EXPECT_EQ(failure_text([&] { catalogue.write_link(-1, LinkRecord{}); }),
              console::errors::kBadRecordNumber);
}

TEST(Catalogue, AppendsALinkAfterTheLastWholeRecordOfAPartialFile) {
    // 100 bytes: link record 1 and 28 bytes of a second one.
    testing::TempDir dir;
    const std::string first = testing::link_record("Only", 0, "only.zzt");
    dir.write("grec.dat", first + std::string(28, 'z'));
    Catalogue catalogue(dir.path());
    // The count is the plain quotient, about 1.39 here, so it does not by itself name the last
    // whole record.
    EXPECT_EQ(catalogue.link_record_count(), 100.0L / 72.0L);

    // Loading the view has to come before the append: its scan stops after the last whole record
    // and so settles where the new link goes.
    const CategoryView view = load_category_view(catalogue, 0.0f);
    EXPECT_EQ(view.link_count, 1.0f);
    catalogue.append_link(make_link("New", 0, "new.zzt"));
    // The new record starts at byte 72 and covers the 28 stray bytes, so the file grows from 100
    // to 144 bytes, not to 172.
    EXPECT_EQ(dir.read("grec.dat"), first + testing::link_record("New", 0, "new.zzt"));
    EXPECT_EQ(catalogue.link_record_count(), 2.0L);
}

TEST(Catalogue, ACatalogueNameTakenByADirectoryFails) {
    {
        testing::TempDir dir;
        fs::create_directory(dir / "categ.dat");
        EXPECT_EQ(failure_text([&] { Catalogue catalogue(dir.path()); }),
                  console::errors::kPathFileAccess);
        // The category file is opened first, so the link file was never made.
        EXPECT_FALSE(dir.exists("grec.dat"));
    }
    {
        testing::TempDir dir;
        // Here the category file can be opened, so the failure comes from the second file and must
        // still leave the constructor.
        fs::create_directory(dir / "grec.dat");
        EXPECT_EQ(failure_text([&] { Catalogue catalogue(dir.path()); }),
                  console::errors::kPathFileAccess);
    }
}

TEST(Catalogue, CloseClosesBothFiles) {
    testing::TempDir dir;
    Catalogue catalogue(dir.path());
    catalogue.close();
    // A closed file can no longer be read; closing twice is harmless.
    EXPECT_EQ(failure_text([&] { catalogue.read_link(1); }), console::errors::kPathFileAccess);
    // Each file is read separately, as a failure on one would not show that the other was closed.
    EXPECT_EQ(failure_text([&] { catalogue.read_category(1); }), console::errors::kPathFileAccess);
    EXPECT_EQ(failure_text([&] { catalogue.close(); }), "<no failure>");
}

}  // namespace
}  // namespace quorvel::catalogue
