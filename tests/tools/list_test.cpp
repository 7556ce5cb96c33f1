// Listing the catalogue for people and as tab-separated lines, with the
// links the menu never lists, the deleted slots and a partial record marked,
// and names shown as the screen shows them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/catalogue_bytes.hpp"
#include "support/temp_dir.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {
namespace {

using testing::category_record;
using testing::link_record;

// Runs one listing with fresh streams and returns its text. Each call also checks that the listing
// succeeds and leaves the error stream empty, so a partial record or a stray link must not count
// as an error.
std::string list(const testing::TempDir& dir, bool tsv, Charset charset) {
    std::ostringstream out;
    std::ostringstream err;
    ToolOutput output{out, err, charset, false};
    EXPECT_EQ(list_catalogue(dir.path(), {.tsv = tsv}, output), kSuccess);
    EXPECT_EQ(err.str(), "");
    return out.str();
}

class List : public ::testing::Test {
  protected:
    void SetUp() override {
        // Byte 15 shows as a sun, U+263C (UTF-8 E2 98 BC), or as "*"; the
        // tab in an address shows as a circle, U+25CB (E2 97 8B), or "o".
        dir.write("categ.dat", category_record("One") + category_record("Two"));
        // Each oddity has its own record: 3 is deleted, 4 names category 7 of a catalogue with
        // two, and "part" is 4 bytes of a 72-byte record 5. No link holds "%c2", so category 2 is
        // unreached.
        dir.write("grec.dat", link_record("One", 0, "%c1") + link_record("\x0F Sun", 1, "SUN\tX") +
                                  link_record("Gone", -1, "OLD") +
                                  link_record("Stray", 7, "STRAY") + "part");
    }
    testing::TempDir dir;
};

TEST_F(List, ShowsEachCategoryWithItsLinksAndMarksWhatIsNeverListed) {
    // Columns are padded by characters shown, not bytes: the sun takes three bytes, yet "Sun" with
    // it is followed by as many blanks as the five letters of "Stray".
    EXPECT_EQ(list(dir, false, Charset::utf8),
              "Category 0  Main Category\n"
              "  1       One                             %c1\n"
              "Category 1  One\n"
              "  2       \xE2\x98\xBC Sun                           SUN\xE2\x97\x8BX\n"
              "Category 2  Two  [no link from the main category reaches it]\n"
              "  (no links)\n"
              "Links of categories that are not in the catalogue\n"
              "  4       Stray                           STRAY  [never listed: category 7 is not "
              "in the catalogue (categ.dat holds 2)]\n"
              "Deleted slots (reused by the next new links)\n"
              "  3       Gone                            OLD\n"
              "grec.dat ends in a partial record 5 (4 of 72 bytes)\n");
}

TEST_F(List, TsvHasOneLineARecordWithoutAControlByte) {
    // Each line has seven fields, empty ones included, so a partial record still puts its byte
    // count in the last. Links stay in record order instead of being grouped by category. The main
    // category is listed as record 0, though categ.dat doesn't hold it.
    const std::string expected =
        "categ.dat\t0\tcategory\t0\tMain Category\t\treached\n"
        "categ.dat\t1\tcategory\t1\tOne\t\treached\n"
        "categ.dat\t2\tcategory\t2\tTwo\t\tunreached\n"
        "grec.dat\t1\tlink\t0\tOne\t%c1\tlisted\n"
        "grec.dat\t2\tlink\t1\t* Sun\tSUNoX\tlisted\n"
        "grec.dat\t3\tdeleted\t-1\tGone\tOLD\tdeleted\n"
        "grec.dat\t4\tlink\t7\tStray\tSTRAY\tno-such-category\n"
        "grec.dat\t5\tpartial\t\t\t\t4\n";
    EXPECT_EQ(list(dir, true, Charset::ascii), expected);
}

// No categ.dat is written: category 0 exists without one.
TEST(ListTsv, MarksLinksPastTheHundredthAndPastRecord32767) {
    testing::TempDir dir;
    std::string links;
    for (int n = 1; n <= 101; ++n) {
        links += link_record("L", 0, "%c0");
    }
    // Deleted records fill the file up to 32767 without adding to the links of category 0, so the
    // next one lands on record 32768.
    for (int n = 102; n <= 32767; ++n) {
        links += link_record("", -1, "");
    }
    links += link_record("Last", 0, "%c0");
    dir.write("grec.dat", links);
    const std::string listed = list(dir, true, Charset::ascii);
    EXPECT_NE(listed.find("grec.dat\t100\tlink\t0\tL\t%c0\tlisted\n"), std::string::npos);
    EXPECT_NE(listed.find("grec.dat\t101\tlink\t0\tL\t%c0\tpast-100\n"), std::string::npos);
    // This link is also the 102nd of its category, so the record limit takes precedence over the
    // limit of a hundred.
    EXPECT_NE(listed.find("grec.dat\t32768\tlink\t0\tLast\t%c0\tpast-record-32767\n"),
              std::string::npos);
}

}  // namespace
}  // namespace quorvel::tools
