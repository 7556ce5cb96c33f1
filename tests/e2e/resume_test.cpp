// The program run with --resume, with redirected streams: where the menu
// starts for each state a last run may have left (none, a whole one, one
// the catalogue no longer fits, a damaged one), what Exit and a launch keep,
// that a state that cannot be written stops nothing, that two catalogue
// directories each come back to their own place, and that a plain run
// reads and writes no state. Each run gets only the variables a test gives
// it, and a state directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/resume.hpp"
#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/transcript.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

enum class Start { plain, resume };

// A catalogue with two categories: the main one links to both; "Worlds"
// (1) lists five worlds, "Empty" (2) nothing.
void write_catalogue(const TempDir& dir) {
    dir.write("categ.dat", category_record("Worlds") + category_record("Empty"));
    dir.write("grec.dat", link_record("Worlds", 0, "%c1") + link_record("Empty", 0, "%c2") +
                              link_record("One", 1, "ONE") + link_record("Two", 1, "TWO") +
                              link_record("Three", 1, "THREE") + link_record("Four", 1, "FOUR") +
                              link_record("Five", 1, "FIVE"));
}

const std::string kMainWindow = listed({"Worlds", "Empty"});
const std::string kWorldsHeading = category_title("Worlds", " 1 ");
const std::string kEmptyHeading = category_title("Empty", " 2 ");

// Where the state of the catalogue in `dir` lives under `state_home`.
fs::path state_file(const fs::path& state_home, const fs::path& dir) {
    return state_home / "quorvel" / state::state_file_name(fs::canonical(dir).string());
}

// Runs the program in `dir` with no variable but XDG_STATE_HOME.
ProcessResult run_quorvel(const fs::path& dir, const fs::path& state_home, const std::string& input,
                          Start start = Start::resume) {
    std::vector<std::string> argv = {"env", "-i", "XDG_STATE_HOME=" + state_home.string(),
                                     program_path()};
    if (start == Start::resume) {
        argv.push_back("--resume");
    }
    ProcessOptions options;
    options.directory = dir;
    options.input = input;
    return run_process(argv, options);
}

void expect_clean_end(const ProcessResult& result) {
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.find("in module QUORVEL"), std::string::npos) << result.output;
}

class Resume : public ::testing::Test {
  protected:
    void SetUp() override { write_catalogue(catalogue); }

    fs::path state_home() const { return state.path() / "state"; }
    fs::path file() const { return state_file(state_home(), catalogue.path()); }
    void write_state(const std::string& text) const {
        fs::create_directories(file().parent_path());
        state.write(fs::relative(file(), state.path()).string(), text);
    }
    std::string read_state() const {
        return state.read(fs::relative(file(), state.path()).string());
    }

    TempDir catalogue;
    TempDir state;
};

// The start key, then Exit: the one pass shows where the run came back to,
// and Exit keeps that place as the run fitted it.
TEST_F(Resume, StartsWhereTheLastRunLeftAsFarAsTheCatalogueStillFits) {
    struct Case {
        const char* label;
        std::optional<std::string> state;  // as (current, previous, selection)
        std::string pass;
        std::string kept;
    };
    const auto text = [this](const char* current, const char* previous, const char* selection) {
        return state_text(current, previous, selection, fs::canonical(catalogue.path()).string());
    };
    const std::vector<Case> cases = {
        {"no state yet", std::nullopt, menu_pass(kMainTitle, kMainWindow), text("0", "0", "1")},
        {"a category and its second link", text("1", "0", "2"),
         menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four"})), text("1", "0", "2")},
        {"the previous category kept for Back", text("1", "2", "5"),
         menu_pass(kWorldsHeading, listed({"Three", "Four", "Five"})), text("1", "2", "5")},
        {"a category that is gone", text("3", "1", "2"), menu_pass(kMainTitle, kMainWindow),
         text("0", "0", "1")},
        {"a previous category that is gone", text("1", "7", "3"),
         menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four", "Five"})),
         text("1", "0", "3")},
        {"a selection past the end", text("1", "0", "9"),
         menu_pass(kWorldsHeading, listed({"Three", "Four", "Five"})), text("1", "0", "5")},
        {"a selection in an empty list", text("2", "1", "4"), menu_pass(kEmptyHeading, ""),
         text("2", "1", "1")},
        {"a category that rounds to record 0", text("0.25", "0", "1"),
         menu_pass(kMainTitle, kMainWindow), text("0", "0", "1")},
        {"a damaged file", std::string("quorvel resume 1\ncurrent 1\nprev"),
         menu_pass(kMainTitle, kMainWindow), text("0", "0", "1")},
        {"garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\n\n\n",
                     10),
         menu_pass(kMainTitle, kMainWindow), text("0", "0", "1")},
        {"the state of another directory",
         state_text("1", "0", "2", fs::canonical(state.path()).string()),
         menu_pass(kMainTitle, kMainWindow), text("0", "0", "1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(state_home());
        if (c.state) {
            write_state(*c.state);
        }
        const ProcessResult result = run_quorvel(catalogue.path(), state_home(), "x4");
        expect_clean_end(result);
        EXPECT_EQ(result.output, kBanner + c.pass);
        EXPECT_EQ(read_state(), c.kept);
        EXPECT_EQ(catalogue.read("rzp.bat"), "");
    }
}

// Back, and the moves from the selection, go on from the place that came
// back; a launch keeps the place with the link that was used.
TEST_F(Resume, TheMenuGoesOnFromThePlaceAndALaunchKeepsIt) {
    write_state(state_text("1", "2", "2", fs::canonical(catalogue.path()).string()));
    ProcessResult result = run_quorvel(catalogue.path(), state_home(), "x+ ");
    expect_clean_end(result);
    EXPECT_EQ(catalogue.read("rzp.bat"),
              "zzt.exe " + blank_filled("THREE", 40) + "\r\nquorvel.bat\r\n");
    EXPECT_EQ(read_state(), state_text("1", "2", "3", fs::canonical(catalogue.path()).string()));

    result = run_quorvel(catalogue.path(), state_home(), "x34");
    expect_clean_end(result);
    EXPECT_EQ(result.output,
              kBanner + menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four", "Five"})) +
                  menu_pass(kEmptyHeading, ""));
    EXPECT_EQ(read_state(), state_text("2", "1", "1", fs::canonical(catalogue.path()).string()));
}

TEST_F(Resume, APlainRunReadsAndKeepsNoState) {
    const std::string kept = state_text("1", "0", "2", fs::canonical(catalogue.path()).string());
    write_state(kept);
    const ProcessResult result = run_quorvel(catalogue.path(), state_home(), "x 4", Start::plain);
    expect_clean_end(result);
    EXPECT_EQ(result.output, kBanner + menu_pass(kMainTitle, kMainWindow) +
                                 menu_pass(kWorldsHeading, listed({"One", "Two", "Three"})));
    EXPECT_EQ(read_state(), kept);

    fs::remove_all(state_home());
    run_quorvel(catalogue.path(), state_home(), "x 4", Start::plain);
    EXPECT_FALSE(fs::exists(state_home()));
}

// A state directory that cannot be made (a regular file stands where it
// would go, which holds whoever runs the test): the run starts as without
// a state, and Exit and a launch end as ever, with no report.
TEST_F(Resume, AStateThatCannotBeWrittenStopsNothing) {
    state.write("blocked", "");
    const fs::path blocked = state.path() / "blocked" / "state";

    ProcessResult result = run_quorvel(catalogue.path(), blocked, "x  ");
    expect_clean_end(result);
    EXPECT_EQ(catalogue.read("rzp.bat"),
              "zzt.exe " + blank_filled("ONE", 40) + "\r\nquorvel.bat\r\n");

    result = run_quorvel(catalogue.path(), blocked, "x4");
    expect_clean_end(result);
    EXPECT_EQ(result.output, kBanner + menu_pass(kMainTitle, kMainWindow));
    EXPECT_EQ(catalogue.read("rzp.bat"), "");
    EXPECT_EQ(state.read("blocked"), "");
}

// Two catalogues, one state directory: each comes back to its own place.
TEST_F(Resume, TwoCatalogueDirectoriesEachComeBackToTheirOwnPlace) {
    TempDir second;
    write_catalogue(second);
    // The first into Worlds, on its third link; the second into Empty.
    expect_clean_end(run_quorvel(catalogue.path(), state_home(), "x ++4"));
    expect_clean_end(run_quorvel(second.path(), state_home(), "x+ 4"));

    ProcessResult result = run_quorvel(catalogue.path(), state_home(), "x4");
    expect_clean_end(result);
    EXPECT_EQ(result.output,
              kBanner + menu_pass(kWorldsHeading, listed({"One", "Two", "Three", "Four", "Five"})));
    result = run_quorvel(second.path(), state_home(), "x4");
    expect_clean_end(result);
    EXPECT_EQ(result.output, kBanner + menu_pass(kEmptyHeading, ""));

    EXPECT_EQ(read_state(), state_text("1", "0", "3", fs::canonical(catalogue.path()).string()));
    EXPECT_EQ(
        state.read(fs::relative(state_file(state_home(), second.path()), state.path()).string()),
        state_text("2", "0", "1", fs::canonical(second.path()).string()));
}

TEST(ResumeHelp, TheUsageTellsOfTheOptionAndTheScriptsSetting) {
    TempDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult result = run_process({program_path(), "--help"}, options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.output.starts_with(
        "Usage: quorvel [--resume] [--player] [--key-wait MS] [--cycle]\n"))
        << result.output;
    EXPECT_NE(result.output.find("QUORVEL_RESUME=0"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("~/.local/state/quorvel/"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("QUORVEL_PLAYER=0"), std::string::npos) << result.output;
    for (const std::string key : {"Down, Up", "PgDn, PgUp", "Home, End", "M ", "/ ", "r "}) {
        EXPECT_NE(result.output.find("\n              " + key), std::string::npos) << key;
    }
    EXPECT_FALSE(dir.exists("rzp.bat"));
}

}  // namespace
}  // namespace quorvel::testing
