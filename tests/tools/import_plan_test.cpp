// The import's second step on its own: from a gathered tree built by hand
// and the survey of a small catalogue, the records it plans to write, in
// the order it writes them, and the lines it gives for worlds linked before.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/address.hpp"
#include "catalogue/catalogue.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/temp_dir.hpp"
#include "tools/import_model.hpp"
#include "tools/survey.hpp"

namespace quorvel::tools {
namespace {

using testing::category_record;
using testing::link_record;

World world(const std::string& file, const std::string& name, const std::string& address,
            ino_t inode) {
    const std::string path = "Worlds/" + file;
    return {path, file, name, sort_key(name), address, world::Kind::zzt, FileId{1, inode}};
}

// A step as one line: what it is, its record and its fields.
std::string line_of(const Step& step) {
    switch (step.kind) {
        case Step::Kind::alias:
            return "alias " + step.alias + " for " + step.world->path;
        case Step::Kind::category:
            return "category " + std::to_string(step.record) + " " +
                   std::string(catalogue::without_fill(catalogue::field_text(step.category.name)));
        case Step::Kind::link:
            break;
    }
    return "link " + std::to_string(step.record) + " in " + std::to_string(step.link.category) +
           " " + std::string(catalogue::without_fill(catalogue::field_text(step.link.name))) +
           " -> " + std::string(catalogue::without_fill(catalogue::field_text(step.link.address)));
}

// Plans the import of `tops` into a catalogue of `categories` and `links`
// (the two files' bytes) in a game directory of its own.
struct Planned {
    Plan plan;
    std::vector<std::string> steps;
};
Planned plan_into(const std::string& categories, const std::string& links,
                  const std::vector<Folder>& tops) {
    const testing::TempDir dir;
    dir.write(catalogue::kCategoryFileName, categories);
    dir.write(catalogue::kLinkFileName, links);
    catalogue::Catalogue catalogue(dir.path(), catalogue::RecordFile::Access::read_only);
    const Survey found = survey(catalogue);
    Planned planned{plan_import(found, dir.path(), tops), {}};
    for (const Step& step : planned.plan.steps) {
        planned.steps.push_back(line_of(step));
    }
    return planned;
}

// The folder Worlds with `worlds`.
Folder worlds_folder(std::vector<World> worlds) {
    return {"Worlds", "Worlds", std::move(worlds), {}};
}

TEST(ImportPlan, PlansTheRecordsForTheFoldersAndTheirWorlds) {
    Folder with_all = worlds_folder({world("TOWN.ZZT", "The Town", "Worlds/TOWN", 1),
                                     world("CAVES.ZZT", "Caves", "Worlds/CAVES", 2),
                                     // Reached by no address of its own: an alias must.
                                     world("a_very_long_name.zzt", "Long", "", 3)});
    // A folder of one world puts it in its parent's category.
    with_all.children.push_back(Folder{"One", "Worlds/One", {}, {}});
    with_all.children.back().worlds = {world("SOLO.ZZT", "Solo", "Worlds/One/SOLO", 4)};

    struct Case {
        std::string label;
        std::string categories{};  // the catalogue's files before
        std::string links{};
        Folder top;
        std::vector<std::string> steps;
        std::string lines{};
        std::size_t already = 0;
    };
    const std::vector<Case> cases = {
        // Aliases first, then the categories, then the links in record
        // order: the link to the folder's category before the category's
        // entries, sorted. The alias takes four letters of the file's name
        // and a number, 8.3; the game adds its .ZZT.
        {.label = "IntoAnEmptyCatalogue",
         .top = with_all,
         .steps = {"alias AVER0001.ZZT for Worlds/a_very_long_name.zzt", "category 1 Worlds",
                   "link 1 in 0 Worlds -> %c1", "link 2 in 1 Caves -> Worlds/CAVES",
                   "link 3 in 1 Long -> QVLINKS/AVER0001", "link 4 in 1 Solo -> Worlds/One/SOLO",
                   "link 5 in 1 The Town -> Worlds/TOWN"}},
        // A folder whose world is linked already adds the others where that
        // link is, in sorted place: Upton between Town and Zed, into the
        // deleted slot between them.
        {.label = "WhereTheFolderIsLinked",
         .links = link_record("Town", 0, "Worlds/TOWN") +
                  link_record("", catalogue::kDeletedSlot, "") +
                  link_record("Zed", 0, "Elsewhere/ZED"),
         .top = worlds_folder({world("TOWN.ZZT", "Town", "Worlds/TOWN", 1),
                               world("UPTON.ZZT", "Upton", "Worlds/UPTON", 2)}),
         .steps = {"link 2 in 0 Upton -> Worlds/UPTON"},
         .lines = "present  Worlds/TOWN.ZZT: already linked, record 1\n",
         .already = 1},
        // An empty category an earlier import left, of the folder's name, is
        // taken up again rather than a second one made.
        {.label = "IntoTheEmptyCategoryOfItsName",
         .categories = category_record("Other") + category_record("Worlds"),
         .top = worlds_folder({world("TOWN.ZZT", "Town", "Worlds/TOWN", 1),
                               world("CAVES.ZZT", "Caves", "Worlds/CAVES", 2)}),
         .steps = {"link 1 in 0 Worlds -> %c2", "link 2 in 2 Caves -> Worlds/CAVES",
                   "link 3 in 2 Town -> Worlds/TOWN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Planned planned = plan_into(c.categories, c.links, {c.top});
        EXPECT_EQ(planned.steps, c.steps);
        EXPECT_EQ(planned.plan.lines, c.lines);
        EXPECT_EQ(planned.plan.already, c.already);
        EXPECT_EQ(planned.plan.left, 0U);
    }
}

}  // namespace
}  // namespace quorvel::tools
