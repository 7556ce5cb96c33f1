// The state file of --resume: its text made and read back (whole, damaged
// and for another directory), fitting a saved place to the catalogue as it
// now is, where the file lives and what it is named, and the file layer's
// reading and writing in a temporary state directory.
#include "state/resume.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/text.hpp"

namespace quorvel::state {
namespace {

namespace fs = std::filesystem;
using testing::state_text;

constexpr char kDirectory[] = "/home/player/zzt";

TEST(PlaceText, IsWrittenLineByLineWithTheShortestExactNumbers) {
    struct Case {
        Place place;
        std::string directory;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{1, 0, 2}, kDirectory, state_text("1", "0", "2", kDirectory)},
        {{1.5f, 2, 100}, kDirectory, state_text("1.5", "2", "100", kDirectory)},
        // 0.1 is not exact as a single; its shortest form reads back as it.
        {{0.1f, 16777216, 1}, kDirectory, state_text("0.1", "16777216", "1", kDirectory)},
        {{-0.0f, 3, 1}, kDirectory, state_text("-0", "3", "1", kDirectory)},
        {{0, 0, 1}, "/a b/\nc", state_text("0", "0", "1", "/a b/\nc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_place(c.place, c.directory), c.text);
    }
}

TEST(PlaceText, ReadsBackExactlyWhatWasWritten) {
    const float max = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<Place> places = {
        {0, 0, 1},       {2, 1, 7},     {1.5f, 0.1f, 3},     {max, tiny, 16777216},
        {-0.0f, 0, 100}, {1e-7f, 3, 1}, {0.33333334f, 2, 2},
    };
    for (const Place& place : places) {
        const std::string text = format_place(place, kDirectory);
        SCOPED_TRACE(text);
        const std::optional<Place> read = parse_place(text, kDirectory);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, place);
        EXPECT_EQ(std::signbit(read->current_category), std::signbit(place.current_category));
    }
}

TEST(PlaceText, AnythingButAWholeStateForThisDirectoryIsNoPlace) {
    const std::string whole = state_text("1", "0", "2", kDirectory);
    struct Case {
        const char* label;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"cut short in the header", whole.substr(0, 10)},
        {"cut short before the directory", whole.substr(0, whole.find("directory"))},
        {"without the last line end", whole.substr(0, whole.size() - 1)},
        {"another version", "quorvel resume 2" + whole.substr(whole.find('\n'))},
        {"another directory", state_text("1", "0", "2", "/home/player/other")},
        {"the directory's parent", state_text("1", "0", "2", "/home/player")},
        {"a directory with more after it",
         state_text("1", "0", "2", std::string(kDirectory) + "/")},
        {"lines out of order",
         "quorvel resume 1\nprevious 0\ncurrent 1\nselection 2\ndirectory /home/player/zzt\n"},
        {"a line left out",
         "quorvel resume 1\ncurrent 1\nselection 2\ndirectory /home/player/zzt\n"},
        {"CR LF line ends",
         "quorvel resume 1\r\ncurrent 1\r\nprevious 0\r\nselection 2\r\n"
         "directory /home/player/zzt\r\n"},
        {"no number", state_text("", "0", "2", kDirectory)},
        {"letters", state_text("one", "0", "2", kDirectory)},
        {"a number with more after it", state_text("1x", "0", "2", kDirectory)},
        {"a blank after the number", state_text("1 ", "0", "2", kDirectory)},
        {"a plus sign", state_text("+1", "0", "2", kDirectory)},
        {"a hexadecimal number", state_text("0x1p0", "0", "2", kDirectory)},
        {"beyond the single range", state_text("1e39", "0", "2", kDirectory)},
        {"below the single range", state_text("1", "1e-50", "2", kDirectory)},
        {"infinity", state_text("inf", "0", "2", kDirectory)},
        {"not a number", state_text("nan", "0", "2", kDirectory)},
        {"a category below 0", state_text("-1", "0", "2", kDirectory)},
        {"a previous category below 0", state_text("1", "-0.5", "2", kDirectory)},
        {"selection 0", state_text("1", "0", "0", kDirectory)},
        {"a negative selection", state_text("1", "0", "-2", kDirectory)},
        {"a fractional selection", state_text("1", "0", "2.5", kDirectory)},
        {"zero bytes", std::string(whole.size(), '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parse_place(c.text, kDirectory), std::nullopt);
    }
}

TEST(PlaceFit, KeepsWhatTheCatalogueCanStillShow) {
    struct Case {
        const char* label;
        Place saved;
        long double category_count;
        Place fitted;
    };
    const std::vector<Case> cases = {
        {"both categories there", {2, 1, 5}, 2, {2, 1, 5}},
        {"the main category", {0, 2, 3}, 2, {0, 2, 3}},
        {"the category on show is gone", {3, 1, 5}, 2, {0, 0, 1}},
        {"an empty catalogue", {1, 0, 2}, 0, {0, 0, 1}},
        {"the previous one is gone", {1, 4, 2}, 2, {1, 0, 2}},
        // A fraction shows the record it rounds to, as a category link
        // leading there would.
        {"a fraction within the count", {1.5f, 0, 1}, 2, {1.5f, 0, 1}},
        {"a fraction past the count", {2.25f, 0, 1}, 2, {0, 0, 1}},
        {"a partial record counts", {2.25f, 0, 1}, 2.5L, {2.25f, 0, 1}},
        // 0.5 rounds to record 0, which the menu cannot read.
        {"a category that rounds to record 0", {0.5f, 1, 1}, 2, {0, 0, 1}},
        {"a previous one that rounds to record 0", {1, 0.4f, 1}, 2, {1, 0, 1}},
        {"just above record 0's rounding", {0.5000001f, 0, 1}, 2, {0.5000001f, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fit_categories(c.saved, c.category_count), c.fitted);
    }
}

TEST(PlaceFit, ASelectionPastTheEndBecomesTheLastLink) {
    struct Case {
        float saved;
        float link_count;
        float fitted;
    };
    const std::vector<Case> cases = {
        {2, 5, 2}, {5, 5, 5}, {6, 5, 5}, {100, 3, 3}, {1, 0, 1}, {4, 0, 1}, {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saved) + " of " + std::to_string(c.link_count));
        EXPECT_EQ(fit_selection(c.saved, c.link_count), c.fitted);
    }
}

TEST(StateDirectory, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* label;
        const char* xdg_state_home;
        const char* home;
        std::optional<fs::path> directory;
    };
    const std::vector<Case> cases = {
        {"the variable", "/var/state", "/home/p", fs::path("/var/state/quorvel")},
        {"unset", nullptr, "/home/p", fs::path("/home/p/.local/state/quorvel")},
        {"empty", "", "/home/p", fs::path("/home/p/.local/state/quorvel")},
        {"relative", "state", "/home/p", fs::path("/home/p/.local/state/quorvel")},
        {"no home needed", "/var/state", nullptr, fs::path("/var/state/quorvel")},
        {"neither", nullptr, nullptr, std::nullopt},
        {"a relative home", nullptr, "home/p", std::nullopt},
        {"an empty home", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(state_directory(c.xdg_state_home, c.home), c.directory);
    }
}

TEST(StateFileName, IsTheHashOfTheRealPath) {
    // 64-bit FNV-1a's published values for "", "a" and "foobar".
    EXPECT_EQ(state_file_name(""), "cbf29ce484222325.state");
    EXPECT_EQ(state_file_name("a"), "af63dc4c8601ec8c.state");
    EXPECT_EQ(state_file_name("foobar"), "85944171f73967e8.state");
    // A hash below 2^60 keeps its leading zero: always sixteen digits.
    EXPECT_EQ(state_file_name("aa"), "089c4307b54596b7.state");
    // The kind of state is the extension.
    EXPECT_EQ(state_file_name("a", ".recent"), "af63dc4c8601ec8c.recent");
    EXPECT_NE(state_file_name("/home/p/zzt"), state_file_name("/home/p/zzt2"));
}

// Whether `name` is a state file's name: sixteen lower-case hexadecimal
// digits and ".state".
bool is_place_file_name(const std::string& name) {
    constexpr std::size_t kDigits = 16;
    return name.size() == kDigits + 6 && name.ends_with(".state") &&
           name.find_first_not_of("0123456789abcdef") == kDigits;
}

class PlaceStoreTest : public ::testing::Test {
  protected:
    PlaceStore store_for(const fs::path& catalogue) const {
        const std::string state_home = (state / "state").string();
        std::optional<PlaceStore> store =
            PlaceStore::for_directory(catalogue, state_home.c_str(), nullptr);
        EXPECT_TRUE(store.has_value());
        return *store;
    }

    // The names in the state directory, to show that no temporary file is
    // left behind.
    std::vector<std::string> state_files() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(state / "state/quorvel", ignored)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing::TempDir catalogue;
    testing::TempDir state;
};

TEST_F(PlaceStoreTest, SavesTheWholeFileAndLoadsItBack) {
    const PlaceStore store = store_for(catalogue.path());
    const fs::path real = fs::canonical(catalogue.path());
    // Which name is the hash's is shown above; here, that the file is one
    // of that form in the state directory's own folder.
    const std::string name = store.file().filename().string();
    EXPECT_EQ(store.file().parent_path(), state.path() / "state/quorvel");
    EXPECT_TRUE(is_place_file_name(name)) << name;
    EXPECT_EQ(store.load(), std::nullopt);

    store.save({1.5f, 2, 3});
    EXPECT_EQ(state.read("state/quorvel/" + name), state_text("1.5", "2", "3", real.string()));
    EXPECT_EQ(store.load(), (Place{1.5f, 2, 3}));
    store.save({0, 1, 1});
    EXPECT_EQ(store.load(), (Place{0, 1, 1}));
    EXPECT_EQ(state_files(), std::vector<std::string>{store.file().filename().string()});

    // The folders it made are the user's alone.
    for (const char* folder : {"state", "state/quorvel"}) {
        struct stat info {};
        ASSERT_EQ(::stat((state / folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(PlaceStoreTest, EachDirectoryHasItsOwnFileAndALinkSharesItsTargets) {
    testing::TempDir other;
    const PlaceStore first = store_for(catalogue.path());
    const PlaceStore second = store_for(other.path());
    fs::create_directory_symlink(catalogue.path(), other / "link");
    const PlaceStore through_link = store_for(other / "link");
    EXPECT_NE(first.file(), second.file());
    EXPECT_EQ(first.file(), through_link.file());

    first.save({1, 0, 2});
    second.save({2, 1, 4});
    EXPECT_EQ(first.load(), (Place{1, 0, 2}));
    EXPECT_EQ(second.load(), (Place{2, 1, 4}));
    EXPECT_EQ(through_link.load(), (Place{1, 0, 2}));
}

TEST_F(PlaceStoreTest, AFileThatIsNoStateIsNoPlace) {
    const PlaceStore store = store_for(catalogue.path());
    const std::string name = "state/quorvel/" + store.file().filename().string();
    store.save({1, 0, 2});

    // Another directory's state under this name (a hash collision).
    state.write(name, state_text("1", "0", "2", "/elsewhere"));
    EXPECT_EQ(store.load(), std::nullopt);
    // A file far larger than any state, though it starts as one.
    state.write(name, format_place({1, 0, 2}, fs::canonical(catalogue.path()).string()) +
                          std::string(20000, 'x'));
    EXPECT_EQ(store.load(), std::nullopt);
    // A directory in its place: nothing is read, and saving leaves it be.
    fs::remove(state / name);
    fs::create_directories(state / name / "inside");
    EXPECT_EQ(store.load(), std::nullopt);
    store.save({1, 0, 2});
    EXPECT_TRUE(fs::is_directory(state / name / "inside"));
    EXPECT_EQ(state_files(), std::vector<std::string>{store.file().filename().string()});
}

TEST_F(PlaceStoreTest, AStateDirectoryThatCannotBeMadeKeepsNothingQuietly) {
    // A regular file where the state directory's parent should be: no
    // folder can be made under it, whoever runs the test.
    state.write("blocked", "");
    const std::string state_home = (state / "blocked" / "state").string();
    const std::optional<PlaceStore> store =
        PlaceStore::for_directory(catalogue.path(), state_home.c_str(), nullptr);
    ASSERT_TRUE(store.has_value());
    store->save({1, 0, 2});
    EXPECT_EQ(store->load(), std::nullopt);
    EXPECT_EQ(state.read("blocked"), "");
}

TEST_F(PlaceStoreTest, NoStoreWithoutARealDirectoryOrAStateDirectory) {
    const std::string state_home = (state / "state").string();
    EXPECT_FALSE(
        PlaceStore::for_directory(catalogue / "missing", state_home.c_str(), nullptr).has_value());
    EXPECT_FALSE(PlaceStore::for_directory(catalogue.path(), nullptr, nullptr).has_value());
}

// The directory a state file names: the "directory " line whose path hashes
// to the file's name, wherever it stands, for both kinds of state.
TEST(StateFileDirectory, IsThePathWhoseHashTheNameHolds) {
    const std::string place = format_place(Place{1, 0, 2}, "/gone/zzt");
    struct Case {
        std::string label;
        std::string name;
        std::string text;
        std::optional<std::string> directory;
    };
    const std::vector<Case> cases = {
        {"a place", state_file_name("/gone/zzt"), place, "/gone/zzt"},
        {"a recently-played list", state_file_name("/gone/zzt", ".recent"),
         "quorvel recent 1\ndirectory /gone/zzt\n", "/gone/zzt"},
        // A record before the last line that looks like a directory line
        // does not hash to the name.
        {"a record like the line", state_file_name("/gone/zzt", ".recent"),
         "quorvel recent 1\nlink 3\ndirectory /else\ndirectory /gone/zzt\n", "/gone/zzt"},
        {"a path with a line end", state_file_name("/a\nb"), "x\ndirectory /a\nb\n", "/a\nb"},
        {"the name of another directory", state_file_name("/other"), place, std::nullopt},
        {"another extension", "85944171f73967e8.txt", "directory foobar\n", std::nullopt},
        {"no final line end", state_file_name("/gone/zzt"), place.substr(0, place.size() - 1),
         std::nullopt},
        {"no directory line", state_file_name("/gone/zzt"), "quorvel resume 1\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(state_file_directory(c.name, c.text), c.directory);
    }
}

// Writing a state removes the state files of catalogue directories that are
// gone, and nothing else of the state folder.
TEST(StaleStateFiles, GoWhenTheStateIsNextWritten) {
    testing::TempDir root;
    fs::create_directories(root / "here");
    fs::create_directories(root / "state/quorvel/saves");
    const fs::path folder = root / "state/quorvel";
    const std::string here = fs::canonical(root / "here").string();
    const std::string gone = (root / "gone").string();
    const std::string file = (root / "file").string();
    root.write("file", "");
    const auto put = [&](const std::string& name, const std::string& text) {
        root.write("state/quorvel/" + name, text);
    };
    put(state_file_name(here), format_place(Place{}, here));
    put(state_file_name(gone), format_place(Place{}, gone));
    put(state_file_name(gone, ".recent"), "quorvel recent 1\ndirectory " + gone + "\n");
    // A path that is no longer a folder is gone too.
    put(state_file_name(file), format_place(Place{}, file));
    // Spared: a name this program does not give, a file whose text names
    // another directory than its name, and a subfolder's files.
    put("notes.txt", format_place(Place{}, gone));
    put(state_file_name("/elsewhere"), format_place(Place{}, gone));
    put("saves/" + state_file_name(gone), format_place(Place{}, gone));

    const std::optional<PlaceStore> store =
        PlaceStore::for_directory(root / "here", (root / "state").c_str(), nullptr);
    ASSERT_TRUE(store);
    store->save(Place{2, 0, 1});

    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        left.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {state_file_name(here), "notes.txt",
                                         state_file_name("/elsewhere"), "saves",
                                         "saves/" + state_file_name(gone)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(root.read("state/quorvel/" + state_file_name(here)),
              format_place(Place{2, 0, 1}, here));
}

}  // namespace
}  // namespace quorvel::state
