// One catalogue shared by several running programs, or changed underneath by
// another program: instance A waits on a real terminal (under tmux) while
// instance B, run with redirected input, edits the same files; many
// instances add links at once; the link file is cut, grown or replaced while
// A waits at the menu; a signal ends a wait for the lock or a long search.
// Both files are checked byte for byte afterwards. Also the launch batch at
// start-up when something other than a regular file has its name.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/error_report.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLinkBytes = 72;
const std::string kMenuEnd = "+ and - to move";
const std::string kReportModule = " in module QUORVEL  at address ";
const std::string kChangedElsewhere = "This link was changed by another program";

std::string program_on_terminal() {
    return "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '" + program_path() + "'";
}

// Instance A on a terminal: started, past the banner, at the main menu.
class InstanceA {
  public:
    explicit InstanceA(const TempDir& dir) : tmux_(dir.path(), program_on_terminal()) {
        EXPECT_TRUE(tmux_.wait_for_text("A catalogue and launcher for ZZT worlds"));
        tmux_.send_keys({"x"});
        EXPECT_TRUE(tmux_.wait_for_text(kMenuEnd));
    }

    // Types `keys` (literal bytes, "\r" for Enter) and waits until `shown`
    // is on the screen.
    bool type(const std::string& keys, const std::string& shown) {
        if (!keys.empty()) {
            tmux_.send_text(keys);
        }
        return tmux_.wait_for_text(shown);
    }

    // Waits until the menu's window lists exactly `names` (the rows between
    // the title lines and the commands).
    bool lists(const std::vector<std::string>& names) {
        return tmux_.wait_for([&](const std::vector<std::string>& rows) {
            std::vector<std::string> listed;
            std::size_t row = 3;
            while (row < rows.size() && !rows[row].starts_with("1. Rename Category")) {
                std::string name = rows[row++];
                name.erase(name.find_last_not_of(' ') + 1);
                if (!name.empty() && !name.starts_with("Number :")) {
                    listed.push_back(name);
                }
            }
            return listed == names;
        });
    }

    // Exit from the menu; the exit status.
    int exit() {
        tmux_.send_text("4");
        return tmux_.wait_for_exit();
    }

  private:
    TmuxSession tmux_;
};

// Instance B: a whole run with redirected input.
void run_b(const TempDir& dir, const std::string& input) {
    const ProcessResult result = run_in(dir, input);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output.find(kReportModule), std::string::npos) << result.output;
}

const std::string kTown = link_record("Town", 0, "TOWN");
const std::string kCaves = link_record("Caves", 0, "CAVES");
const std::string kGone = link_record("Gone", -1, "GONE");
const std::string kDungeons = category_record("Dungeons");

struct Interleaving {
    std::string label;
    std::string links;
    std::string categories;
    std::string a_first = {};          // A's keys before B runs ...
    std::string a_shows = {};          // ... and what A shows when B may run
    std::string b_input;               // B's whole run
    std::string a_rest;                // A's keys once B has ended ...
    std::string a_shows_after = {};    // ... what A shows then ...
    std::string a_then = {};           // ... and its keys after that, back at the menu
    std::vector<std::string> a_lists;  // what A's menu lists in the end
    std::string links_after;
    std::string categories_after;
};

class Sharing : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

TEST_F(Sharing, TwoInstancesInterleavedAtEachWritingCommandLoseNothing) {
    // B replaces Town: deletes it and adds its own link, which takes the
    // freed record 1. A still lists Town there.
    const std::string b_reuses_town = "x65Theirs\rTHEIRS\r4";
    const std::string reused = link_record("Theirs", 0, "THEIRS") + kCaves;
    const std::vector<Interleaving> cases = {
        {.label = "NewLinkAfterNewLink",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = "x5FromB\rB\r4",
         .a_rest = "5FromA\rA\r",
         .a_lists = {"Town", "Caves", "FromB"},
         .links_after =
             kTown + kCaves + link_record("FromB", 0, "B") + link_record("FromA", 0, "A"),
         .categories_after = kDungeons},
        // B typed its link while A's prompts were open.
        {.label = "NewLinkWhileThePromptIsOpen",
         .links = kTown + kGone + kCaves,
         .categories = kDungeons,
         .a_first = "5FromA\r",
         .a_shows = "Address (use %c then number for a category) :",
         .b_input = "x5FromB\rB\r4",
         .a_rest = "A\r",
         .a_lists = {"Town", "FromB", "Caves"},
         .links_after =
             kTown + link_record("FromB", 0, "B") + kCaves + link_record("FromA", 0, "A"),
         .categories_after = kDungeons},
        {.label = "NewCategoryAfterNewCategory",
         .links = kTown,
         .categories = kDungeons,
         .b_input = "x7CatB\rk4",
         .a_rest = "7CatA\r",
         .a_shows_after = "Created as category number 3",
         .a_then = "k",
         .a_lists = {"Town"},
         .links_after = kTown,
         .categories_after = kDungeons + category_record("CatB") + category_record("CatA")},
        {.label = "RenameCategoryAfterNewCategory",
         .links = link_record("Dungeons", 0, "%c1"),
         .categories = kDungeons,
         .a_first = " ",
         .a_shows = "Number : 1",
         .b_input = "x7CatB\rk4",
         .a_rest = "1Crypts\r",
         .a_shows_after = "Crypts",
         .a_lists = {},
         .links_after = link_record("Dungeons", 0, "%c1"),
         .categories_after = category_record("Crypts") + category_record("CatB")},
        {.label = "RenameLinkBesideARename",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = "x+2Grotto\r4",
         .a_rest = "2Village\r",
         .a_lists = {"Village", "Grotto"},
         .links_after = link_record("Village", 0, "TOWN") + link_record("Grotto", 0, "CAVES"),
         .categories_after = kDungeons},
        {.label = "ChangeAddressBesideADelete",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = "x+64",
         .a_rest = "8HAMLET\r",
         .a_lists = {"Town"},
         .links_after = link_record("Town", 0, "HAMLET") + link_record("Caves", -1, "CAVES"),
         .categories_after = kDungeons},
        {.label = "DeleteBesideADelete",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = "x+64",
         .a_rest = "6",
         .a_lists = {},
         .links_after = link_record("Town", -1, "TOWN") + link_record("Caves", -1, "CAVES"),
         .categories_after = kDungeons},
        // The stale selection, changed before the prompt: the prompt is
        // still asked and its answer read, so the answer's keys never run
        // as menu commands (the "6" of the answer would delete, its Space
        // launch); the refusal is said and waits for a key.
        {.label = "RenameLinkOfAReusedSlot",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = b_reuses_town,
         .a_rest = "2Level 6\r",
         .a_shows_after = kChangedElsewhere,
         .a_then = "k",
         .a_lists = {"Theirs", "Caves"},
         .links_after = reused,
         .categories_after = kDungeons},
        // ... and found in the locked step after the prompt.
        {.label = "RenameLinkReusedWhileThePromptIsOpen",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .a_first = "2",
         .a_shows = "New Link Name :",
         .b_input = b_reuses_town,
         .a_rest = "Village\r",
         .a_shows_after = kChangedElsewhere,
         .a_then = "k",
         .a_lists = {"Theirs", "Caves"},
         .links_after = reused,
         .categories_after = kDungeons},
        {.label = "ChangeAddressReusedWhileThePromptIsOpen",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .a_first = "8",
         .a_shows = "New Link Address",
         .b_input = b_reuses_town,
         .a_rest = "HAMLET\r",
         .a_shows_after = kChangedElsewhere,
         .a_then = "k",
         .a_lists = {"Theirs", "Caves"},
         .links_after = reused,
         .categories_after = kDungeons},
        {.label = "DeleteOfAReusedSlot",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = b_reuses_town,
         .a_rest = "6",
         .a_shows_after = kChangedElsewhere,
         .a_then = "6",
         .a_lists = {"Theirs", "Caves"},
         .links_after = reused,
         .categories_after = kDungeons},
        // Deleted only, before the prompt: the slot stays deleted.
        {.label = "ChangeAddressOfADeletedLink",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = "x64",
         .a_rest = "8Level 6 \r",
         .a_shows_after = kChangedElsewhere,
         .a_then = " ",
         .a_lists = {"Caves"},
         .links_after = link_record("Town", -1, "TOWN") + kCaves,
         .categories_after = kDungeons},
        // Space on it neither launches B's link nor A's.
        {.label = "UseOfAReusedSlot",
         .links = kTown + kCaves,
         .categories = kDungeons,
         .b_input = b_reuses_town,
         .a_rest = " ",
         .a_lists = {"Theirs", "Caves"},
         .links_after = reused,
         .categories_after = kDungeons},
    };
    for (const Interleaving& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("grec.dat", c.links);
        dir.write("categ.dat", c.categories);
        InstanceA a(dir);
        if (!c.a_first.empty()) {
            ASSERT_TRUE(a.type(c.a_first, c.a_shows));
        }
        run_b(dir, c.b_input);
        EXPECT_TRUE(a.type(c.a_rest, c.a_shows_after.empty() ? kMenuEnd : c.a_shows_after));
        EXPECT_TRUE(a.type(c.a_then, kMenuEnd));
        // The view is the files' as they now are.
        EXPECT_TRUE(a.lists(c.a_lists));
        EXPECT_EQ(a.exit(), 0);
        EXPECT_EQ(dir.read("grec.dat"), c.links_after);
        EXPECT_EQ(dir.read("categ.dat"), c.categories_after);
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

struct Underneath {
    std::string label;
    std::string a_first = {};  // A's keys before the change, at the menu
    std::function<void(const TempDir&)> change;
    std::string a_rest;               // A's keys after it, back at the menu
    std::vector<std::string> listed;  // what A's menu lists then
    std::string links_after;
};

TEST_F(Sharing, ALinkFileCutGrownOrReplacedWhileAWaitsIsTheFileItNowIs) {
    const std::string mines = link_record("Mines", 0, "MINES");
    const std::string three = kTown + kCaves + mines;
    const std::string added = link_record("Added", 0, "ADDED");
    const std::vector<Underneath> cases = {
        // A partial record is left where Caves was; the new link overwrites
        // it, and nothing of NUL bytes is listed or written.
        {.label = "CutToARecordAndAHalf",
         .change = [&](const TempDir& dir) { dir.write("grec.dat", three.substr(0, 100)); },
         .a_rest = "m5Added\rADDED\r",
         .listed = {"Town", "Added"},
         .links_after = kTown + added},
        {.label = "CutToNothing",
         .change = [](const TempDir& dir) { dir.write("grec.dat", ""); },
         .a_rest = "m5Added\rADDED\r",
         .listed = {"Added"},
         .links_after = added},
        // Space on Mines, which is gone: nothing is launched.
        {.label = "CutUnderTheSelection",
         .a_first = "++",
         .change = [&](const TempDir& dir) { dir.write("grec.dat", kTown); },
         .a_rest = " ",
         .listed = {"Town"},
         .links_after = kTown},
        {.label = "Grown",
         .change = [&](const TempDir& dir) { dir.write("grec.dat", three + kGone + kTown); },
         .a_rest = "m5Added\rADDED\r",
         .listed = {"Town", "Caves", "Mines"},
         .links_after = three + added + kTown},
        // Renamed over it, as editors and sync tools write: the old file,
        // kept here under another name, is left alone.
        {.label = "Replaced",
         .change =
             [&](const TempDir& dir) {
                 fs::create_hard_link(dir / "grec.dat", dir / "old.dat");
                 dir.write("new.dat", mines + kGone);
                 fs::rename(dir / "new.dat", dir / "grec.dat");
             },
         .a_rest = "m5Added\rADDED\r",
         .listed = {"Mines", "Added"},
         .links_after = mines + added},
    };
    for (const Underneath& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("grec.dat", three);
        InstanceA a(dir);
        if (!c.a_first.empty()) {
            ASSERT_TRUE(a.type(c.a_first, kMenuEnd));
        }
        c.change(dir);
        ASSERT_TRUE(a.type(c.a_rest, kMenuEnd));
        EXPECT_TRUE(a.lists(c.listed));
        EXPECT_EQ(a.exit(), 0);
        EXPECT_EQ(dir.read("grec.dat"), c.links_after);
        EXPECT_EQ(dir.read("rzp.bat"), "");
        if (dir.exists("old.dat")) {
            EXPECT_EQ(dir.read("old.dat"), three);
        }
    }
}

// The name and address of link `n` added by instance `i`.
std::string added_name(int instance, int n) {
    return "P" + std::to_string(instance) + "-" + std::to_string(n);
}
std::string added_address(int instance, int n) {
    return "W" + std::to_string(instance) + "-" + std::to_string(n);
}

TEST(SharingRedirected, ManyInstancesAddingAtOnceAddEveryLinkOnceInARecordOfItsOwn) {
    // Four links with deleted slots among them, so that the instances race
    // for the slots as well as for the end of the file.
    constexpr int kInstances = 6;
    constexpr int kLinksEach = 15;
    TempDir dir;
    std::string links;
    for (int n = 1; n <= 4; ++n) {
        links += link_record("Kept" + std::to_string(n), 0, "KEPT") + kGone + kGone;
    }
    dir.write("grec.dat", links);
    std::string script = "for i in";
    for (int i = 1; i <= kInstances; ++i) {
        std::string input = "x";
        for (int n = 1; n <= kLinksEach; ++n) {
            input += "5" + added_name(i, n) + "\r" + added_address(i, n) + "\r";
        }
        dir.write("in" + std::to_string(i), input + "4");
        script += " " + std::to_string(i);
    }
    script += "; do \"$0\" < in$i > out$i & done; wait";
    ProcessOptions options;
    options.directory = dir.path();
    options.timeout = std::chrono::seconds(60);
    const ProcessResult result = run_process({"sh", "-c", script, program_path()}, options);
    ASSERT_TRUE(result.exited);
    ASSERT_FALSE(result.timed_out);
    for (int i = 1; i <= kInstances; ++i) {
        EXPECT_EQ(dir.read("out" + std::to_string(i)).find(kReportModule), std::string::npos);
    }

    // Every record is whole: a link of main, or one of the kept ones.
    const std::string after = dir.read("grec.dat");
    ASSERT_EQ(after.size() % kLinkBytes, 0u);
    EXPECT_EQ(after.size(), (4 + kInstances * kLinksEach) * kLinkBytes);
    std::map<std::string, int> seen;
    for (std::size_t at = 0; at < after.size(); at += kLinkBytes) {
        seen[after.substr(at, kLinkBytes)] += 1;
    }
    std::map<std::string, int> expected;
    for (int n = 1; n <= 4; ++n) {
        expected[link_record("Kept" + std::to_string(n), 0, "KEPT")] = 1;
    }
    for (int i = 1; i <= kInstances; ++i) {
        for (int n = 1; n <= kLinksEach; ++n) {
            expected[link_record(added_name(i, n), 0, added_address(i, n))] = 1;
        }
    }
    EXPECT_EQ(seen, expected);
    // The kept links stay where they were.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(after.substr(static_cast<std::size_t>(n - 1) * 3 * kLinkBytes, kLinkBytes),
                  link_record("Kept" + std::to_string(n), 0, "KEPT"));
    }
}

// Runs the program in `dir` on `input` and sends it SIGTERM after `delay`;
// the shell prints the program's exit status (143 after SIGTERM).
ProcessResult run_and_terminate(const TempDir& dir, const std::string& input,
                                const std::string& delay) {
    dir.write("input", input);
    ProcessOptions options;
    options.directory = dir.path();
    return run_process({"sh", "-c",
                        "\"$0\" < input > output & pid=$!; sleep " + delay +
                            "; kill -TERM $pid; wait $pid; echo $?",
                        program_path()},
                       options);
}

TEST(SharingRedirected, ASignalEndsTheWaitForTheLockWritingNothing) {
    // The test holds the lock, as another instance in the middle of a step
    // would; the program waits for it at its first rebuild.
    TempDir dir;
    dir.write("grec.dat", kTown);
    const int fd = ::open((dir / "grec.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = run_and_terminate(dir, "x5New\rNEW\r4", "0.5");
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(fd);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.output, "143\n");
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(dir.read("grec.dat"), kTown);
    // It never got past the banner.
    EXPECT_EQ(dir.read("output"), kBanner);
}

TEST(SharingRedirected, ASignalEndsALongSearchForAFreeSlotWritingNothing) {
    // A sparse link file of 100 GB without a deleted slot: New Link would
    // read all of it, in large blocks, before it appends (here that would
    // take over a minute).
    constexpr off_t kLength = off_t{100} * 1000 * 1000 * 1000 / 72 * 72;
    TempDir dir;
    dir.write("grec.dat", kTown);
    if (::truncate((dir / "grec.dat").c_str(), kLength) != 0) {
        GTEST_SKIP() << "no sparse file of 100 GB can be made here";
    }
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = run_and_terminate(dir, "x5New\rNEW\r4", "0.5");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.output, "143\n");
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(static_cast<off_t>(fs::file_size(dir / "grec.dat")), kLength);
    const std::string output = dir.read("output");
    EXPECT_TRUE(output.ends_with("Address (use %c then number for a category) :NEW\r\n"))
        << output.substr(output.size() > 200 ? output.size() - 200 : 0);
}

// What has the launch batch's name at start-up.
struct InPlaceOfTheBatch {
    std::string label;
    std::function<void(const TempDir&)> make;
};

TEST(SharingRedirected, StartUpWritesTheLaunchBatchOnlyAsARegularFile) {
    const std::vector<InPlaceOfTheBatch> cases = {
        {"SymbolicLink", [](const TempDir& dir) { fs::create_symlink("target", dir / "rzp.bat"); }},
        {"SymbolicLinkToNothing",
         [](const TempDir& dir) { fs::create_symlink("missing", dir / "rzp.bat"); }},
        {"Fifo", [](const TempDir& dir) { ::mkfifo((dir / "rzp.bat").c_str(), 0600); }},
        {"Folder", [](const TempDir& dir) { fs::create_directory(dir / "rzp.bat"); }},
    };
    for (const InPlaceOfTheBatch& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("target", "zzt.exe TARGET\r\nquorvel.bat\r\n");
        c.make(dir);
        ProcessOptions options;
        options.directory = dir.path();
        options.input = "x4";
        options.timeout = std::chrono::seconds(5);
        const ProcessResult result = run_program(options);
        ASSERT_FALSE(result.timed_out);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, kReportStatus);
        EXPECT_TRUE(result.errors.starts_with("quorvel: rzp.bat: cannot open: ")) << result.errors;
        // The report comes before the banner: the batch is the first file.
        EXPECT_TRUE(result.output.starts_with("\r\nPath/File access error" + kReportModule))
            << result.output;
        EXPECT_EQ(dir.read("target"), "zzt.exe TARGET\r\nquorvel.bat\r\n");
        EXPECT_FALSE(dir.exists("missing"));
        EXPECT_FALSE(dir.exists("grec.dat"));
    }
}

}  // namespace
}  // namespace quorvel::testing
