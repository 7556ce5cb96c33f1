// Tests of the category view: which link records it lists and in what order,
// exact matching of the category number, the capacity of 100 entries, the
// limit of listable record numbers, and finding an entry by position.
#include "catalogue/category_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::catalogue {
namespace {

struct Listed {
    std::string name;
    std::int16_t record;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> listed(const CategoryView& view) {
    std::vector<Listed> out;
    for (std::size_t i = 0; i < view.stored; ++i) {
        const auto& entry = view.entries[i];
        const std::string_view name = field_text(entry.name);
        out.push_back({std::string(name.substr(0, name.find_last_not_of(' ') + 1)), entry.record});
    }
    return out;
}

TEST(CategoryView, ListsTheMatchingLinksInRecordOrder) {
    testing::TempDir dir;
    dir.write("grec.dat", testing::link_record("Alpha", 0, "a.zzt") +        // 1
                              testing::link_record("Beta", 3, "b.zzt") +     // 2
                              testing::link_record("Gone", -1, "g.zzt") +    // 3: deleted
                              testing::link_record("Delta", 0, "%c3") +      // 4
                              testing::link_record("Epsilon", 3, "e.zzt") +  // 5
                              testing::link_record("Zeta", 0, "z.zzt") +     // 6
                              testing::link_record("Eta", 256, "h.zzt") +    // 7: not 0
                              testing::link_record("Theta", -3, "t.zzt"));   // 8
    Catalogue catalogue(dir.path());

    struct Case {
        float category;
        std::vector<Listed> expected;
    };
    const std::vector<Case> cases = {
        {0.0f, {{"Alpha", 1}, {"Delta", 4}, {"Zeta", 6}}},
        {-0.0f, {{"Alpha", 1}, {"Delta", 4}, {"Zeta", 6}}},
        {3.0f, {{"Beta", 2}, {"Epsilon", 5}}},
        {256.0f, {{"Eta", 7}}},
        {1.0f, {}},
        {2.5f, {}},  // a fractional category matches nothing, not even a rounded one
        {0.4f, {}},
        {2.999f, {}},
        {65536.0f, {}},  // would be 0 if cut to 16 bits
        {65539.0f, {}},
        {std::numeric_limits<float>::quiet_NaN(), {}},
    };
    for (const auto& c : cases) {
        const CategoryView view = load_category_view(catalogue, c.category);
        EXPECT_EQ(listed(view), c.expected) << "category " << c.category;
        EXPECT_EQ(view.link_count, static_cast<float>(c.expected.size())) << c.category;
    }
}

TEST(CategoryView, AReusedSlotIsListedBeforeLinksAppendedLater) {
    testing::TempDir dir;
    dir.write("grec.dat", testing::link_record("Old", 0, "o.zzt") +
                              testing::link_record("Freed", -1, "f.zzt") +
                              testing::link_record("Later", 0, "l.zzt"));
    Catalogue catalogue(dir.path());
    LinkRecord newest;
    set_field(newest.name, "Newest");
    newest.category = 0;
    catalogue.write_link(2, newest);
    EXPECT_EQ(listed(load_category_view(catalogue, 0.0f)),
              (std::vector<Listed>{{"Old", 1}, {"Newest", 2}, {"Later", 3}}));
}

TEST(CategoryView, ListsOnlyTheFirstHundred) {
    // Records 1-130 alternate between category 2 (odd) and 1 (even), and
    // records 131-240 are all in category 1: 65 links in category 2 and
    // 65 + 110 = 175 in category 1.
    testing::TempDir dir;
    std::string contents;
    for (int n = 1; n <= 240; ++n) {
        const std::int16_t category = (n <= 130 && n % 2 == 1) ? 2 : 1;
        contents +=
            testing::link_record(std::string("L").append(std::to_string(n)), category, "x.zzt");
    }
    dir.write("grec.dat", contents);
    Catalogue catalogue(dir.path());

    const CategoryView ones = load_category_view(catalogue, 1.0f);
    EXPECT_EQ(ones.link_count, 100.0f);
    EXPECT_EQ(ones.stored, kViewCapacity);
    // Even records 2..130 are the first 65 entries; entries 66..100 are
    // records 131..165.
    EXPECT_EQ(ones.entries[0].record, 2);
    EXPECT_EQ(ones.entries[64].record, 130);
    EXPECT_EQ(ones.entries[65].record, 131);
    EXPECT_EQ(ones.entries[99].record, 165);
    EXPECT_EQ(field_text(ones.entries[99].name), testing::blank_filled("L165", 30));

    const CategoryView twos = load_category_view(catalogue, 2.0f);
    EXPECT_EQ(twos.link_count, 65.0f);
    EXPECT_EQ(twos.stored, 65u);
    EXPECT_EQ(twos.entries[64].record, 129);
}

TEST(CategoryView, RecordsPastTheListableLimitAreNotListed) {
    // Link records 1 and 32,768 of category 5; the gap between them reads as
    // category 0. The file is sparse, so it costs no disk space.
    testing::TempDir dir;
    {
        Catalogue catalogue(dir.path());
        LinkRecord link;
        set_field(link.name, "Near");
        link.category = 5;
        catalogue.write_link(1, link);
        set_field(link.name, "Far");
        catalogue.write_link(32768, link);
    }
    Catalogue catalogue(dir.path());
    const CategoryView fives = load_category_view(catalogue, 5.0f);
    EXPECT_EQ(listed(fives), (std::vector<Listed>{{"Near", 1}}));
    EXPECT_EQ(fives.link_count, 1.0f);
    // Records 2 to 32,767 are zero bytes and so belong to the main category.
    const CategoryView main = load_category_view(catalogue, 0.0f);
    EXPECT_EQ(main.link_count, 100.0f);  // of the 32,766 listable ones
    EXPECT_EQ(main.stored, kViewCapacity);
    EXPECT_EQ(main.entries[0].record, 2);
}

TEST(CategoryView, EntryAtRoundsThePositionToNearestTiesToEven) {
    CategoryView view;
    view.stored = 3;
    view.link_count = 3;
    const std::vector<std::pair<float, int>> cases = {
        // position, index of the expected entry (-1: none)
        {1.0f, 0},
        {1.4f, 0},
        {1.5f, 1},
        {2.5f, 1},
        {3.0f, 2},
        {3.49f, 2},
        {3.5f, -1},  // rounds to 4, past the stored entries
        {4.0f, -1},
        {0.5f, -1},  // rounds to 0
        {0.6f, 0},
        {0.0f, -1},
        {-1.0f, -1},
        {1e30f, -1},
        {-1e30f, -1},
        {std::numeric_limits<float>::quiet_NaN(), -1},
        {std::numeric_limits<float>::infinity(), -1},
    };
    for (const auto& [position, index] : cases) {
        const ViewEntry* expected = index < 0 ? nullptr : &view.entries[index];
        EXPECT_EQ(view.entry_at(position), expected) << "position " << position;
    }
    const CategoryView empty;
    EXPECT_EQ(empty.entry_at(1.0f), nullptr);
}

}  // namespace
}  // namespace quorvel::catalogue
