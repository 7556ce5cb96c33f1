// Tests of the catalogue shared with other programs: the lock that one step
// holds against a second catalogue on the same files, its nesting, and the
// files as they are now when another program has cut, grown or replaced
// them, or put something that is not a file in their place.
#include "catalogue/catalogue_lock.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "catalogue/catalogue.hpp"
#include "catalogue/category_view.hpp"
#include "console/ending/errors.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/ending.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::catalogue {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::failure_text;

// Whether a lock taken on `catalogue` by another thread is still waiting
// after a pause long enough for it to have been granted if it were free.
// The thread takes it in the end; waiting for it is the caller's part.
class LockInAThread {
  public:
    explicit LockInAThread(Catalogue& catalogue)
        : thread_([this, &catalogue] {
              const CatalogueLock lock(catalogue);
              held_ = true;
          }) {}
    ~LockInAThread() { thread_.join(); }
    LockInAThread(const LockInAThread&) = delete;
    LockInAThread& operator=(const LockInAThread&) = delete;

    bool held_after_a_pause() const {
        std::this_thread::sleep_for(200ms);
        return held_;
    }
    bool held_within_seconds() const {
        for (int i = 0; i < 500 && !held_; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return held_;
    }

  private:
    std::atomic<bool> held_{false};
    std::thread thread_;
};

TEST(CatalogueLock, ASecondCatalogueWaitsUntilTheStepEnds) {
    testing::TempDir dir;
    Catalogue first(dir.path());
    Catalogue second(dir.path());
    std::optional<CatalogueLock> step(std::in_place, first);
    const LockInAThread other(second);
    EXPECT_FALSE(other.held_after_a_pause());
    step.reset();
    EXPECT_TRUE(other.held_within_seconds());
}

TEST(CatalogueLock, NestedLocksLetGoOnlyWithTheOutermost) {
    testing::TempDir dir;
    Catalogue first(dir.path());
    Catalogue second(dir.path());
    std::optional<CatalogueLock> outer(std::in_place, first);
    {
        const CatalogueLock inner(first);
        // A rebuild inside a step takes the lock again.
        load_category_view(first, 0.0f);
    }
    const LockInAThread other(second);
    EXPECT_FALSE(other.held_after_a_pause());
    outer.reset();
    EXPECT_TRUE(other.held_within_seconds());
}

TEST(CatalogueLock, CountsComeFromTheFilesAsTheyAreNow) {
    // Another program appends and cuts while the catalogue is open.
    testing::TempDir dir;
    const std::string alpha = testing::link_record("Alpha", 0, "A");
    const std::string bravo = testing::link_record("Bravo", 0, "B");
    dir.write("grec.dat", alpha + bravo);
    dir.write("categ.dat", testing::category_record("One"));
    Catalogue catalogue(dir.path());
    EXPECT_EQ(catalogue.link_record_count(), 2.0L);

    ASSERT_EQ(::truncate((dir / "grec.dat").c_str(), 100), 0);  // Alpha and 28 bytes
    {
        std::FILE* out = std::fopen((dir / "categ.dat").c_str(), "ab");
        ASSERT_NE(out, nullptr);
        std::fputs(testing::category_record("Two").c_str(), out);
        std::fclose(out);
    }
    EXPECT_EQ(catalogue.link_record_count(), 100.0L / 72.0L);
    EXPECT_EQ(catalogue.category_count(), 2.0L);
    // No entry made of the bytes that are gone.
    const CategoryView view = load_category_view(catalogue, 0.0f);
    EXPECT_EQ(view.stored, 1u);
    EXPECT_EQ(view.entries[0].record, 1);
}

TEST(CatalogueLock, AFileReplacedUnderTheCatalogueIsUsedAsItNowIs) {
    testing::TempDir dir;
    const std::string old_links = testing::link_record("Old", 0, "OLD");
    const std::string new_links =
        testing::link_record("New", 0, "NEW") + testing::link_record("Newer", 0, "NEWER");
    dir.write("grec.dat", old_links);
    dir.write("categ.dat", testing::category_record("Old category"));
    Catalogue catalogue(dir.path());
    Catalogue other(dir.path());

    // Written beside the files and renamed over them, as editors and sync
    // tools do.
    dir.write("grec.new", new_links);
    dir.write("categ.new", testing::category_record("New category"));
    fs::rename(dir / "grec.new", dir / "grec.dat");
    fs::rename(dir / "categ.new", dir / "categ.dat");

    const CategoryView view = load_category_view(catalogue, 0.0f);
    ASSERT_EQ(view.stored, 2u);
    EXPECT_EQ(field_text(view.entries[1].name), testing::blank_filled("Newer", 30));
    // Read on its own, as the menu reads the title.
    EXPECT_EQ(field_text(catalogue.read_category(1).name),
              testing::category_record("New category"));
    {
        const CatalogueLock lock(catalogue);
        LinkRecord link;
        set_field(link.name, "Added");
        set_field(link.address, "");
        catalogue.write_link(3, link);
        catalogue.flush();
    }
    EXPECT_EQ(dir.read("grec.dat"), new_links + testing::link_record("Added", 0, ""));

    // The lock is the new file's: the other catalogue, which opened the old
    // one, waits for it all the same.
    std::optional<CatalogueLock> step(std::in_place, catalogue);
    const LockInAThread waiting(other);
    EXPECT_FALSE(waiting.held_after_a_pause());
    step.reset();
    EXPECT_TRUE(waiting.held_within_seconds());
}

TEST(CatalogueLock, ARemovedFileIsMadeAgainEmpty) {
    testing::TempDir dir;
    dir.write("grec.dat", testing::link_record("Gone", 0, "GONE"));
    Catalogue catalogue(dir.path());
    fs::remove(dir / "grec.dat");
    EXPECT_EQ(load_category_view(catalogue, 0.0f).stored, 0u);
    EXPECT_TRUE(dir.exists("grec.dat"));
    EXPECT_EQ(dir.read("grec.dat"), "");
}

TEST(Catalogue, AFifoOrADeviceInPlaceOfACatalogueFileIsAnAccessErrorAtOnce) {
    for (const std::string name : {"categ.dat", "grec.dat"}) {
        SCOPED_TRACE(name);
        {
            testing::TempDir dir;
            ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
            EXPECT_EQ(failure_text([&] { Catalogue catalogue(dir.path()); }),
                      console::errors::kPathFileAccess);
        }
        {
            testing::TempDir dir;
            fs::create_symlink("/dev/null", dir / name);
            EXPECT_EQ(failure_text([&] { Catalogue catalogue(dir.path()); }),
                      console::errors::kPathFileAccess);
        }
    }
}

}  // namespace
}  // namespace quorvel::catalogue
