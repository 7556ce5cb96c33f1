// The recently-played list's pure parts: the file's text both ways, a
// damaged text giving an empty list, the list after a launch, and whether a
// record still holds a launched link.
#include "state/recent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/records.hpp"
#include "support/catalogue_bytes.hpp"

namespace quorvel::state {
namespace {

RecentLink recent(std::int16_t record, const std::string& name, std::int16_t category,
                  const std::string& address) {
    const std::string bytes = testing::link_record(name, category, address);
    return {
        record,
        catalogue::decode_link(
            std::span<const char>(bytes.data(), bytes.size()).first<catalogue::kLinkRecordSize>())};
}

std::string records_of(const std::vector<RecentLink>& list) {
    std::string out;
    for (const RecentLink& link : list) {
        out += std::to_string(link.record) + " ";
    }
    return out;
}

TEST(RecentList, TextReadsBackAsTheSameListForItsDirectoryOnly) {
    // A name holding a line end and the text's own words reads back whole.
    const std::vector<RecentLink> list = {recent(12, "Town\nlink 3", 1, "TOWN"),
                                          recent(3, "Caves", 0, "directory x")};
    const std::string text = format_recent(list, "/home/p/zzt");
    EXPECT_EQ(text, "quorvel recent 1\nlink 12\n" +
                        testing::link_record("Town\nlink 3", 1, "TOWN") + "\nlink 3\n" +
                        testing::link_record("Caves", 0, "directory x") +
                        "\ndirectory /home/p/zzt\n");
    EXPECT_EQ(records_of(parse_recent(text, "/home/p/zzt")), "12 3 ");
    EXPECT_TRUE(parse_recent(text, "/home/p/other").empty());
}

TEST(RecentList, ADamagedTextIsAnEmptyList) {
    const std::string whole = format_recent({recent(12, "Town", 1, "TOWN")}, "/d");
    const std::vector<std::string> damaged = {
        "",
        whole.substr(0, whole.size() - 1),                // no final line end
        whole.substr(0, 40),                              // cut in a record
        "quorvel recent 2" + whole.substr(16),            // another version
        "quorvel recent 1\nlink 0\n" + whole.substr(25),  // no such record number
        "quorvel recent 1\nlink 32768\n" + whole.substr(25),
        "quorvel recent 1\nlink x\n" + whole.substr(25),
    };
    for (const std::string& text : damaged) {
        EXPECT_TRUE(parse_recent(text, "/d").empty()) << text;
    }
}

TEST(RecentList, ALaunchGoesFirstOnceAndTheListKeepsTwenty) {
    std::vector<RecentLink> list;
    for (std::int16_t record = 1; record <= 20; ++record) {
        list = with_launch(list, recent(record, "W", 0, "W"));
    }
    ASSERT_EQ(list.size(), kRecentLimit);
    EXPECT_EQ(list.front().record, 20);
    EXPECT_EQ(list.back().record, 1);
    // Launched again: moved to the front, not listed twice.
    list = with_launch(list, recent(5, "W", 0, "W"));
    EXPECT_EQ(records_of(list).substr(0, 8), "5 20 19 ");
    EXPECT_EQ(list.size(), kRecentLimit);
    // A new one pushes out the oldest.
    list = with_launch(list, recent(21, "W", 0, "W"));
    EXPECT_EQ(list.size(), kRecentLimit);
    EXPECT_EQ(list.back().record, 2);
}

TEST(RecentList, ARecordStillHoldsALinkOnlyWithTheSameNameCategoryAndAddress) {
    const RecentLink launched = recent(4, "Town", 1, "TOWN");
    struct Case {
        std::string label;
        RecentLink now;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"Unchanged", recent(4, "Town", 1, "TOWN"), true},
        {"Renamed", recent(4, "Village", 1, "TOWN"), false},
        {"Moved", recent(4, "Town", 2, "TOWN"), false},
        {"NewAddress", recent(4, "Town", 1, "HAMLET"), false},
        {"Deleted", recent(4, "Town", -1, "TOWN"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(still_holds(launched, c.now.link), c.holds) << c.label;
    }
}

}  // namespace
}  // namespace quorvel::state
