// Tests of the catalogue shared with other programs: the lock that one step
// holds against a second catalogue on the same files, its nesting, and the
// files as they are now when another program has cut, grown or replaced
// them, or put something that is not a file in their place.
#include "catalogue/catalogue_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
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

// Whether another program could take the lock on `file` this moment: a try
// on a descriptor of its own, which never waits.
bool lock_is_free(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A lock taken on `catalogue` by another thread. The thread says when it is
// at the call, so that the holder knows it asks; and it notes, once granted,
// whether the holder had let its lock go by then. The thread takes the lock
// in the end; waiting for it is the caller's part.
class LockInAThread {
  public:
    explicit LockInAThread(Catalogue& catalogue)
        : thread_([this, &catalogue] {
              asking_ = true;
              const CatalogueLock lock(catalogue);
              granted_after_release_ = released_.load();
              held_ = true;
          }) {}
    ~LockInAThread() { thread_.join(); }
    LockInAThread(const LockInAThread&) = delete;
    LockInAThread& operator=(const LockInAThread&) = delete;

    bool asking_within_seconds() const { return within_seconds(asking_); }
    bool held() const { return held_; }
    bool held_within_seconds() const { return within_seconds(held_); }
    bool granted_after_release() const { return granted_after_release_; }

    // Ends the holder's `step`, noting first that it is about to go.
    void release(std::optional<CatalogueLock>& step) {
        released_ = true;
        step.reset();
    }

  private:
    static bool within_seconds(const std::atomic<bool>& flag) {
        for (int i = 0; i < 500 && !flag; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return flag;
    }

    std::atomic<bool> asking_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> granted_after_release_{false};
    std::atomic<bool> held_{false};
    std::thread thread_;
};

// That a lock `other` asks for while `step` holds the lock on `links_file`
// is granted only once `step` ends: the step's lock is seen held on the file
// itself, the other thread is seen at its call, and it is granted after the
// release, not before.
void expect_waits_for_the_step(std::optional<CatalogueLock>& step, Catalogue& other,
                               const fs::path& links_file) {
    EXPECT_FALSE(lock_is_free(links_file));
    LockInAThread waiting(other);
    if (!waiting.asking_within_seconds()) {
        ADD_FAILURE() << "the other thread never asked for the lock";
        waiting.release(step);
        return;
    }
    // Time enough for a lock that does not wait to be granted.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(waiting.held());
    waiting.release(step);
    EXPECT_TRUE(waiting.held_within_seconds());
    EXPECT_TRUE(waiting.granted_after_release());
}

TEST(CatalogueLock, ASecondCatalogueWaitsUntilTheStepEnds) {
    testing::TempDir dir;
    Catalogue first(dir.path());
    Catalogue second(dir.path());
    std::optional<CatalogueLock> step(std::in_place, first);
    expect_waits_for_the_step(step, second, dir / "grec.dat");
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
    expect_waits_for_the_step(outer, second, dir / "grec.dat");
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
    expect_waits_for_the_step(step, other, dir / "grec.dat");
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
