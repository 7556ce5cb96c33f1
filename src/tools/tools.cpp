// The tools' command lines: options, help texts, and the one place where a
// failure of a catalogue file becomes a message and an exit status.
#include "tools/tools.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <span>
#include <variant>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/failure_report.hpp"
#include "console/posix_io.hpp"
#include "console/screen/utf8.hpp"
#include "launch/play.hpp"
#include "options/options.hpp"

namespace quorvel::tools {

namespace {

// Named once because three option tables, their usage lines and the lookup in game_directory must
// all spell it alike.
constexpr std::string_view kGameDir = "--game-dir";
// run_tool looks these two up by the same constants that the option tables use.
constexpr std::string_view kHelp = "--help";

constexpr std::string_view kVersion = "--version";

// --help and --version, which every tool answers; its usage and option
// list leave them out.
constexpr options::Option kHelpOption{kHelp, "", ""};
constexpr options::Option kVersionOption{kVersion, "", ""};

constexpr std::string_view kImportDescription =
    "Links every ZZT and Super ZZT world in each FOLDER's tree (default: the game\n"
    "directory) into the catalogue in the current directory. Each FOLDER gets a\n"
    "category linked from the main category; below it the categories follow the\n"
    "folders, a folder of one world and no subfolders puts its world in its\n"
    "parent's category under the folder's name, and a folder of nothing but one\n"
    "subfolder is one category with it (\"Deep Game / WORLDS\"). Past 99 entries a\n"
    "category goes on through a \"More ...\" link. A world whose address would\n"
    "pass 40 characters is linked through an alias in the folder QVLINKS of the\n"
    "game directory. Run again, it adds only the worlds no link opens yet, where\n"
    "the folder's other worlds are linked. Saved games, high scores and other\n"
    "files that are not worlds are skipped with a line each, as are folders whose\n"
    "names start with a dot unless given, and so is each folder or world file\n"
    "that cannot be read, each symbolic link to a folder outside the FOLDERs, and\n"
    "each folder on a file system the system makes up (/proc, /sys, /dev), none\n"
    "of which is walked.\n";
// The names here must match the strings run_import asks for. An entry with a second field, such as
// NAME, is read with given.value; one with an empty second field is a plain flag read with
// given.has.
constexpr std::array kImportOptions = {
    options::Option{"--category", "NAME",
                    "the top category's name; with several FOLDERs, one\n"
                    "category of that name holds them all"},
    options::Option{kGameDir, "DIR",
                    "the directory the game runs in (default: QUORVEL_ZZT_DIR,\n"
                    "else the current directory); addresses are relative to\n"
                    "it, and each FOLDER must lie inside it"},
    options::Option{"--top-only", "", "only the files of each FOLDER itself, not its subfolders"},
    options::Option{"--follow-outside", "",
                    "also walk symbolic links to folders outside the FOLDERs"},
    options::Option{"--dry-run", "", "print what would be done and write nothing"},
    kHelpOption,
    kVersionOption,
};
// const rather than constexpr, as are the other usage tables, because a std::vector with elements
// holds heap memory, which a constexpr variable cannot keep.
const std::array<std::vector<options::UsageWord>, 1> kImportUsage = {{
    {{"--category"},
     {kGameDir},
     {"--top-only"},
     {"--follow-outside"},
     {"--dry-run"},
     {"", "[FOLDER...]"}},
}};
// The statuses in these texts are typed by hand. Here 0, 2 and 3 stand for kSuccess, kFailed and
// kNotImported, so a change to those constants has to be made here too.
constexpr std::string_view kImportExit =
    "Exit status: 0 done, 2 nothing or not all done (a bad folder, no room for\n"
    "every world, a catalogue file that cannot be read or written), 3 done but a\n"
    "folder or world file could not be read or a link was not followed (each has\n"
    "a line marked skipped).\n";

constexpr std::string_view kListDescription =
    "Prints the catalogue in the current directory: each category with its\n"
    "number and name and its links in record order (record, name, address),\n"
    "marking the links the menu never lists, the deleted slots and a partial\n"
    "record at a file's end.\n";
// run_list reads the one flag that is the tool's own; run_tool answers the two shared options
// before the tool runs.
constexpr std::array kListOptions = {
    options::Option{"--tsv", "",
                    "one tab-separated line per record, for scripts: file, record,\n"
                    "kind, category, name, address, status (see quorvel(6))"},
    kHelpOption,
    kVersionOption,
};
const std::array<std::vector<options::UsageWord>, 1> kListUsage = {{{{"--tsv"}}}};
constexpr std::string_view kListExit =
    "Exit status: 0 listed, 2 a catalogue file cannot be read.\n";

constexpr std::string_view kCheckDescription =
    "Reads the catalogue in the current directory, writes nothing, and reports\n"
    "each problem on a line of its own: world links whose world is not in the\n"
    "game directory, category links that lead nowhere or would end the program,\n"
    "addresses the launch batch refuses or that lead out of the game directory,\n"
    "links never listed, categories no link reaches, categories reached that hold\n"
    "no world, a category linked twice from one category, aliases no link uses,\n"
    "and a partial record at a file's end.\n";
// --unlinked takes no value of its own: the folders after it arrive as operands, which run_check
// passes on.
constexpr std::array kCheckOptions = {
    options::Option{kGameDir, "DIR",
                    "the directory the game runs in (default: QUORVEL_ZZT_DIR,\n"
                    "else the current directory), where world files are looked up"},
    options::Option{"--unlinked", "",
                    "also list the world files under the game directory (or\n"
                    "the FOLDERs) that no listed link reaches, and the folders\n"
                    "beneath them it cannot read or will not follow"},
    kHelpOption,
    kVersionOption,
};
// FOLDER is shown as part of the --unlinked word because check_operands refuses folders without
// that flag.
const std::array<std::vector<options::UsageWord>, 1> kCheckUsage = {{
    {{kGameDir}, {"--unlinked", " [FOLDER...]"}},
}};
// Unlike the other two catalogue tools, check can end with 1 (kReported), which scripts can tell
// apart from 2, a check that could not be made.
constexpr std::string_view kCheckExit =
    "Exit status: 0 nothing to report, 1 problems reported, 2 a catalogue file\n"
    "cannot be read or the game directory is not a folder.\n";

// The run itself is done by launch::run_play, so this text has to be kept in step with that
// function and not just with run_play below.
constexpr std::string_view kPlayDescription =
    "Starts the game on the world ADDRESS, or on the world an armed launch batch\n"
    "FILE names (its first line, \"zzt.exe \" and the address), emptying FILE first.\n"
    "The world and ZZT.EXE (SUPERZ.EXE for an address ending in .SZT) are looked\n"
    "up in the game directory as the game looks them up: ignoring case, with .ZZT\n"
    "added to a name without an extension. The game runs under QUORVEL_GAME (a\n"
    "command, given the address as stored as its last argument), else the first\n"
    "of zeta86, dosbox and dosbox-x on PATH (DOSBox's own output goes to\n"
    "dosbox.log in the current directory). A world in a folder of its own is\n"
    "shown to the game with that folder as its current one, and what the game\n"
    "makes there is moved into that folder (or, when it cannot take it, into\n"
    "the state folder's worlds folder) when the game ends.\n";
constexpr std::array kPlayOptions = {
    options::Option{kGameDir, "DIR",
                    "the directory of ZZT.EXE and the worlds (default:\n"
                    "QUORVEL_ZZT_DIR, else the current directory)"},
    options::Option{"--batch", "FILE", "read the address from the launch batch FILE"},
    kHelpOption,
    kVersionOption,
};
// One row for each way to name the world. play_operands enforces the choice between them, so a new
// form needs a change in both places.
const std::array<std::vector<options::UsageWord>, 2> kPlayUsage = {{
    {{kGameDir}, {"", "ADDRESS"}},
    {{kGameDir}, {"--batch", "", true}},
}};
// The last two statuses follow from 128 plus the signal's number: SIGHUP is 1, giving 129, and
// SIGTERM is 15, giving 143. Statuses 1 and 3 mean something else here than kReported and
// kNotImported do for the catalogue tools.
constexpr std::string_view kPlayExit =
    "SIGTERM and SIGHUP are passed on to the game; once it has ended and what was\n"
    "made for the run is removed, play ends with 128 and the signal's number.\n"
    "\n"
    "Exit status: 0 the game ended with 0, 1 it ended otherwise, 2 bad arguments\n"
    "or a batch that cannot be read, emptied or is not a launch batch, 3 the\n"
    "batch is empty or missing, 4 no such world, 5 no ZZT.EXE or SUPERZ.EXE,\n"
    "6 no engine, or it cannot be started, 7 the world was replaced before the\n"
    "game started, 129 (SIGHUP) or 143 (SIGTERM) stopped by that signal.\n";

// The option wins over the default, which is asked for only when the option is absent. Nothing
// here tests that the directory exists; is_game_directory does that for the tools that need it.
std::filesystem::path game_directory(const options::Given& given) {
    const std::optional<std::string> named = given.value(kGameDir);
    return named ? std::filesystem::path(*named) : launch::default_game_directory();
}

// Keeps the order of the command line. With no operands the result is empty, which the tools'
// options define as the game directory.
std::vector<std::filesystem::path> folders(const options::Given& given) {
    return {given.operands().begin(), given.operands().end()};
}

// Translates the parsed words into ImportOptions. An absent --category stays an empty optional,
// which is different from a category given by name. --top-only is the one flag stored inverted,
// since whole_tree is true by default.
int run_import(const options::Given& given, ToolOutput& output) {
    ImportOptions import;
    import.category = given.value("--category");
    import.game_directory = game_directory(given);
    import.folders = folders(given);
    import.dry_run = given.has("--dry-run");
    import.whole_tree = !given.has("--top-only");
    import.follow_outside = given.has("--follow-outside");
    // The catalogue is the one in the current directory even when --game-dir names another place;
    // that option affects the worlds and their addresses.
    return import_worlds(".", import, output);
}

// no_operands has already turned away stray arguments, so the flag is all there is to pass on.
int run_list(const options::Given& given, ToolOutput& output) {
    return list_catalogue(".", ListOptions{.tsv = given.has("--tsv")}, output);
}

// check_operands has run before this, so the folders are empty unless --unlinked was given.
int run_check(const options::Given& given, ToolOutput& output) {
    CheckOptions check;
    check.game_directory = game_directory(given);
    check.unlinked = given.has("--unlinked");
    check.folders = folders(given);
    return check_catalogue(".", check, output);
}

int run_play(const options::Given& given, ToolOutput& output) {
    launch::PlayRequest play;
    play.game_directory = game_directory(given).string();
    play.batch = given.value("--batch");
    if (!play.batch) {
        // front() needs at least one operand. play_operands makes sure of it: without --batch it
        // lets through exactly one, so this function must not be called before that check.
        play.address = given.operands().front();
    }
    // Returns the launcher's own status, which can be one that tools.hpp has no constant for. The
    // launcher gets the error stream and not the rest of the output settings.
    return launch::run_play(play, output.err);
}

// What is wrong with the operands, for a usage error; nothing when they fit.
using OperandCheck = std::optional<std::string> (*)(const options::Given& given);

// For import, where no folder at all is as valid as several. It exists so that each Tool has a
// check to call and run_tool needs no test for null.
std::optional<std::string> any_operands(const options::Given& /*given*/) {
    return std::nullopt;
}

// Names the first operand in the message and no later ones: `list a b` reports a.
std::optional<std::string> no_operands(const options::Given& given) {
    if (given.operands().empty()) {
        return std::nullopt;
    }
    return "unexpected argument " + given.operands().front();
}

// check takes folders only for --unlinked.
std::optional<std::string> check_operands(const options::Given& given) {
    // With --unlinked any number of folders passes, none included; without it a single folder is a
    // usage error.
    return given.has("--unlinked") ? std::nullopt : no_operands(given);
}

// play takes one address, or none with --batch.
std::optional<std::string> play_operands(const options::Given& given) {
    // The batch file supplies the address, so an address beside it would leave two candidates.
    if (given.has("--batch")) {
        return no_operands(given);
    }
    // Refuses none as well as several. An address with a space that the shell was not told to keep
    // together arrives as two operands and stops here.
    if (given.operands().size() != 1) {
        return "give one address, or --batch FILE";
    }
    return std::nullopt;
}

// What the tool does with the signals of a failed output.
enum class OutputSignals {
    // A closed pipe or a file-size limit shows as a failed write, so that an
    // import whose output is cut short still completes its records. Other
    // signals keep their usual effect: Ctrl-C ends a long run at once, and
    // every record already written is whole.
    as_failed_writes,
    // Left as they are, for the game it starts: an ignored signal would stay
    // ignored there.
    as_inherited,
};

// One row of the table in tools(). run_tool uses the members in a fixed order: command to parse
// the words, operands to judge what parsing let through, signals to prepare the process, then run,
// which may rely on the earlier checks.
struct Tool {
    std::string_view name;
    options::Command command;
    OperandCheck operands;
    int (*run)(const options::Given& given, ToolOutput& output);
    // Has a default so that a tool has to ask for inherited signals explicitly, as play does.
    OutputSignals signals = OutputSignals::as_failed_writes;
};

// Each command carries its own column for its help text; check and play share the last one.
constexpr std::size_t kHelpColumnImport = 19;
constexpr std::size_t kHelpColumnList = 9;
constexpr std::size_t kHelpColumnGameDir = 18;

// The single list of tools: lookup, names and dispatch all read it, so a new tool is added here.
// The table is a local static, built on the first call and kept until the program ends, which
// keeps the pointers from find_tool and the names from tool_names valid.
const std::array<Tool, 4>& tools() {
    static const std::array<Tool, 4> table = {{
        {"import",
         {"quorvel import", kImportOptions, kImportUsage, kImportDescription, kHelpColumnImport,
          kImportExit},
         any_operands,
         run_import},
        {"list",
         {"quorvel list", kListOptions, kListUsage, kListDescription, kHelpColumnList, kListExit},
         no_operands,
         run_list},
        {"check",
         {"quorvel check", kCheckOptions, kCheckUsage, kCheckDescription, kHelpColumnGameDir,
          kCheckExit},
         check_operands,
         run_check},
        {"play",
         {"quorvel play", kPlayOptions, kPlayUsage, kPlayDescription, kHelpColumnGameDir,
          kPlayExit},
         play_operands,
         run_play,
         OutputSignals::as_inherited},
    }};
    return table;
}

// The match is exact and minds case, so `List` is not a tool. Returns null for an unknown name.
const Tool* find_tool(std::string_view name) {
    for (const Tool& tool : tools()) {
        if (tool.name == name) {
            return &tool;
        }
    }
    return nullptr;
}

// Serves both the parser's refusals and the operand checks, wrapping the message in a Refusal so
// that the two read alike. Nothing goes to standard output, and the status is 2.
int usage_error(const Tool& tool, const std::string& message) {
    std::cerr << options::refusal_line(tool.command, options::Refusal{message}) << '\n'
              << std::flush;
    return kFailed;
}

// Runs the tool, turning a failure of a catalogue file into its message.
int run_reporting(const Tool& tool, const options::Given& given, ToolOutput& output) {
    // Made before the try block so that every handler can report through it under the tool's name.
    const console::FailureReport say(output.err, tool.name);
    try {
        // A status the tool returns itself passes through unchanged; the handlers below deal with
        // exceptions alone. An exception of a type not listed here goes on to the caller.
        return tool.run(given, output);
    } catch (const console::Ending& ending) {
        // What the tool printed before the failure is pushed out first, so that on a shared
        // terminal it stands above the message.
        output.out << std::flush;
        // An Ending may carry no text; the word "ended" then keeps the parentheses from being
        // empty.
        say("the catalogue cannot be opened or read (" +
            (ending.text.empty() ? std::string("ended") : ending.text) + ")");
    } catch (const std::filesystem::filesystem_error& error) {
        // Names the first path of the error, also for an operation that involved two.
        say(file_failure_text(error.code(), error.path1()));
    } catch (const FileFailure& failure) {
        say(file_failure_text(failure.code, failure.path));
    } catch (const std::bad_alloc&) {
        say(console::errors::kOutOfMemory);
    }
    // Each handler that reports a failure comes down to here, so all of them give status 2.
    return kFailed;
}

}  // namespace

// The reason comes first: a missing file x gives the system's words for that, then ": x". The name
// goes through printable_file_name because file names can hold control characters.
std::string file_failure_text(const std::error_code& code, const std::filesystem::path& path) {
    return code.message() + ": " + console::utf8::printable_file_name(path.string());
}

// Reports the problem but does not end the tool; the caller has to stop and choose the status when
// this returns false.
bool is_game_directory(const std::filesystem::path& directory, const console::FailureReport& say) {
    if (console::is_directory(directory.c_str())) {
        return true;
    }
    say("the game directory " + console::utf8::printable_file_name(directory.string()) +
        " is not a folder that exists");
    return false;
}

// Has to be true of argv[1] before run_tool is called, since run_tool does not test the lookup's
// result.
bool is_tool_name(std::string_view argument) {
    return find_tool(argument) != nullptr;
}

// Built anew on each call, in table order. The views point at string literals, so they outlive the
// returned vector.
std::vector<std::string_view> tool_names() {
    std::vector<std::string_view> names;
    for (const Tool& tool : tools()) {
        names.push_back(tool.name);
    }
    return names;
}

// Requires argc of at least 2 and an argv[1] that is_tool_name accepts. The steps run in order:
// parse, answer --help or --version, check the operands, set the signals, run, flush.
int run_tool(int argc, char** argv, std::string_view version) {
    const std::span<char*> all(argv, static_cast<std::size_t>(argc));
    // Dereferenced without a test: for an unknown name find_tool returns null, so the precondition
    // above matters.
    const Tool& tool = *find_tool(all[1]);
    // Skips the program and the tool's name: `quorvel list --tsv` leaves the one word --tsv.
    const std::vector<std::string_view> words(all.begin() + 2, all.end());
    std::variant<options::Given, options::Refusal> parsed = options::parse(tool.command, words);
    if (const auto* refusal = std::get_if<options::Refusal>(&parsed)) {
        return usage_error(tool, refusal->what);
    }
    // The variant has two alternatives and a Refusal has returned above, so this pointer is not
    // null.
    const options::Given& given = *std::get_if<options::Given>(&parsed);
    // Answered before the operands are checked, so `play --help` works without an address. Parsing
    // came earlier, so a refused option still gives a usage error. With both options given, help
    // wins.
    if (given.has(kHelp)) {
        std::cout << options::help_text(tool.command);
        return with_output_flushed(tool.name, kSuccess);
    }
    if (given.has(kVersion)) {
        // Printed as it is; the caller's text must bring its own line end.
        std::cout << version;
        return with_output_flushed(tool.name, kSuccess);
    }
    // Judged before any signal is changed or the tool runs, so a wrong command line has no effect
    // on the catalogue.
    if (const std::optional<std::string> fault = tool.operands(given)) {
        return usage_error(tool, *fault);
    }

    if (tool.signals == OutputSignals::as_failed_writes) {
        // By default SIGPIPE ends the process. Ignored, a write to a closed pipe fails with EPIPE
        // instead, the stream goes bad, and with_output_flushed reports it at the end.
        std::signal(SIGPIPE, SIG_IGN);
        // The same for the file-size limit: the write fails with EFBIG instead of the signal
        // ending the process midway.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    // Progress depends on standard error, not standard output, being a terminal, so it still shows
    // when the listing is sent to a file.
    ToolOutput output{std::cout, std::cerr, locale_charset(), ::isatty(STDERR_FILENO) == 1};
    // The tool runs first, as an argument of the call, and the flush follows. Its status survives
    // if the output was written; otherwise 2 replaces it, even a 1 from check.
    return with_output_flushed(tool.name, run_reporting(tool, given, output));
}

int with_output_flushed(std::string_view tool, int status) {
    // Cleared so that a value left by some earlier call is not given as the reason.
    errno = 0;
    // The test covers the stream's whole state, so a write that failed long before counts even if
    // this flush has nothing left to do.
    if (!std::cout.flush()) {
        // Copied at once, because building the report and its strings may change errno.
        const int error = errno;
        // With errno still 0, as can happen when the failure came earlier, the message ends
        // without a reason rather than naming a wrong one.
        console::FailureReport(std::cerr, tool)(
            "cannot write the output" +
            (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
        return kFailed;
    }
    return status;
}

}  // namespace quorvel::tools
