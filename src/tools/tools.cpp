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
#include <vector>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "console/failure_report.hpp"
#include "console/posix_io.hpp"
#include "console/screen/utf8.hpp"
#include "launch/play.hpp"

namespace quorvel::tools {

namespace {

constexpr std::string_view kImportHelp =
    "Usage: quorvel import [--category NAME] [--game-dir DIR] [--top-only]\n"
    "                      [--follow-outside] [--dry-run] [FOLDER...]\n"
    "Links every ZZT and Super ZZT world in each FOLDER's tree (default: the game\n"
    "directory) into the catalogue in the current directory. Each FOLDER gets a\n"
    "category linked from the main category; below it the categories follow the\n"
    "folders, and a folder of one world and no subfolders puts its world in its\n"
    "parent's category. Past 99 entries a category goes on through a \"More ...\"\n"
    "link. A world whose address would pass 40 characters is linked through an\n"
    "alias in the folder QVLINKS of the game directory. Run again, it adds only the\n"
    "worlds no link opens yet, where the folder's other worlds are linked. Saved\n"
    "games and files that are not worlds are skipped and reported, and so is each\n"
    "folder or world file that cannot be read, each symbolic link to a folder\n"
    "outside the FOLDERs, and each folder on a file system the system makes up\n"
    "(/proc, /sys, /dev), none of which is walked.\n"
    "\n"
    "  --category NAME  the top category's name; with several FOLDERs, one\n"
    "                   category of that name holds them all\n"
    "  --game-dir DIR   the directory the game runs in (default: QUORVEL_ZZT_DIR,\n"
    "                   else the current directory); addresses are relative to\n"
    "                   it, and each FOLDER must lie inside it\n"
    "  --top-only       only the files of each FOLDER itself, not its subfolders\n"
    "  --follow-outside also walk symbolic links to folders outside the FOLDERs\n"
    "  --dry-run        print what would be done and write nothing\n"
    "\n"
    "Exit status: 0 done, 2 nothing or not all done (a bad folder, no room for\n"
    "every world, a catalogue file that cannot be read or written), 3 done but a\n"
    "folder or world file could not be read or a link was not followed (each has\n"
    "a line marked skipped).\n";

constexpr std::string_view kListHelp =
    "Usage: quorvel list [--tsv]\n"
    "Prints the catalogue in the current directory: each category with its\n"
    "number and name and its links in record order (record, name, address),\n"
    "marking the links the menu never lists, the deleted slots and a partial\n"
    "record at a file's end.\n"
    "\n"
    "  --tsv  one tab-separated line per record, for scripts: file, record,\n"
    "         kind, category, name, address, status (see quorvel(6))\n"
    "\n"
    "Exit status: 0 listed, 2 a catalogue file cannot be read.\n";

constexpr std::string_view kCheckHelp =
    "Usage: quorvel check [--game-dir DIR] [--unlinked [FOLDER...]]\n"
    "Reads the catalogue in the current directory, writes nothing, and reports\n"
    "each problem on a line of its own: world links whose world is not in the\n"
    "game directory, category links that lead nowhere or would end the program,\n"
    "addresses the launch batch refuses or that lead out of the game directory,\n"
    "links never listed, categories no link reaches, categories reached that hold\n"
    "no world, a category linked twice from one category, aliases no link uses,\n"
    "and a partial record at a file's end.\n"
    "\n"
    "  --game-dir DIR  the directory the game runs in (default: QUORVEL_ZZT_DIR,\n"
    "                  else the current directory), where world files are looked up\n"
    "  --unlinked      also list the world files under the game directory (or\n"
    "                  the FOLDERs) that no listed link reaches, and the folders\n"
    "                  beneath them it cannot read or will not follow\n"
    "\n"
    "Exit status: 0 nothing to report, 1 problems reported, 2 a catalogue file\n"
    "cannot be read or the game directory is not a folder.\n";

// The words after the tool's name, read one option at a time.
class OptionReader {
  public:
    explicit OptionReader(std::vector<std::string_view> words) : words_(std::move(words)) {}

    bool done() const { return at_ >= words_.size(); }
    std::string_view word() const { return words_[at_]; }
    void next() { ++at_; }

    // Takes "--name VALUE" or "--name=VALUE".
    std::optional<std::string> value(std::string_view name) {
        const std::string_view word = words_[at_];
        if (word == name) {
            if (at_ + 1 >= words_.size()) {
                missing_ = true;
                return std::nullopt;
            }
            at_ += 1;
            return std::string(words_[at_]);
        }
        if (word.starts_with(name) && word.size() > name.size() && word[name.size()] == '=') {
            return std::string(word.substr(name.size() + 1));
        }
        return std::nullopt;
    }
    bool missing() const { return missing_; }

  private:
    std::vector<std::string_view> words_;
    std::size_t at_ = 0;
    bool missing_ = false;
};

// Every tool's options; each tool reads and uses its own.
struct Parsed {
    ImportOptions import;
    ListOptions list;
    CheckOptions check;
    launch::PlayRequest play;
    std::vector<std::string> operands;
};

bool parse_import(OptionReader& reader, Parsed& parsed) {
    if (auto value = reader.value("--game-dir")) {
        parsed.import.game_directory = *value;
    } else if (auto name = reader.value("--category")) {
        parsed.import.category = *name;
    } else if (reader.word() == "--dry-run") {
        parsed.import.dry_run = true;
    } else if (reader.word() == "--top-only") {
        parsed.import.whole_tree = false;
    } else if (reader.word() == "--follow-outside") {
        parsed.import.follow_outside = true;
    } else {
        return false;
    }
    return true;
}

int run_import(Parsed& parsed, ToolOutput& output) {
    parsed.import.folders.assign(parsed.operands.begin(), parsed.operands.end());
    return import_worlds(".", parsed.import, output);
}

bool parse_list(OptionReader& reader, Parsed& parsed) {
    parsed.list.tsv = parsed.list.tsv || reader.word() == "--tsv";
    return reader.word() == "--tsv";
}

int run_list(Parsed& parsed, ToolOutput& output) {
    return list_catalogue(".", parsed.list, output);
}

bool parse_check(OptionReader& reader, Parsed& parsed) {
    if (auto value = reader.value("--game-dir")) {
        parsed.check.game_directory = *value;
    } else if (reader.word() == "--unlinked") {
        parsed.check.unlinked = true;
    } else {
        return false;
    }
    return true;
}

int run_check(Parsed& parsed, ToolOutput& output) {
    parsed.check.folders.assign(parsed.operands.begin(), parsed.operands.end());
    return check_catalogue(".", parsed.check, output);
}

bool parse_play(OptionReader& reader, Parsed& parsed) {
    if (auto value = reader.value("--game-dir")) {
        parsed.play.game_directory = *value;
    } else if (auto batch = reader.value("--batch")) {
        parsed.play.batch = *batch;
    } else {
        return false;
    }
    return true;
}

int run_play(Parsed& parsed, ToolOutput& output) {
    if (!parsed.play.batch) {
        parsed.play.address = parsed.operands.front();
    }
    return launch::run_play(parsed.play, output.err);
}

// What is wrong with the operands, for a usage error; nothing when they fit.
using OperandCheck = std::optional<std::string> (*)(const Parsed& parsed);

std::optional<std::string> any_operands(const Parsed& /*parsed*/) {
    return std::nullopt;
}

std::optional<std::string> no_operands(const Parsed& parsed) {
    if (parsed.operands.empty()) {
        return std::nullopt;
    }
    return "unexpected argument " + parsed.operands.front();
}

// check takes folders only for --unlinked.
std::optional<std::string> check_operands(const Parsed& parsed) {
    return parsed.check.unlinked ? std::nullopt : no_operands(parsed);
}

// play takes one address, or none with --batch.
std::optional<std::string> play_operands(const Parsed& parsed) {
    if (parsed.play.batch) {
        return no_operands(parsed);
    }
    if (parsed.operands.size() != 1) {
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

struct Tool {
    std::string_view name;
    std::string_view help;
    // Takes the option at the reader's word (moving past a value it takes);
    // false when the tool has no such option.
    bool (*parse)(OptionReader& reader, Parsed& parsed);
    OperandCheck operands;
    int (*run)(Parsed& parsed, ToolOutput& output);
    OutputSignals signals = OutputSignals::as_failed_writes;
};

const std::array<Tool, 4>& tools() {
    static const std::array<Tool, 4> table = {{
        {"import", kImportHelp, parse_import, any_operands, run_import},
        {"list", kListHelp, parse_list, no_operands, run_list},
        {"check", kCheckHelp, parse_check, check_operands, run_check},
        {"play", launch::play_help(), parse_play, play_operands, run_play,
         OutputSignals::as_inherited},
    }};
    return table;
}

const Tool* find_tool(std::string_view name) {
    for (const Tool& tool : tools()) {
        if (tool.name == name) {
            return &tool;
        }
    }
    return nullptr;
}

int usage_error(std::string_view tool, const std::string& message) {
    const console::FailureReport say(std::cerr, tool);
    say(message);
    say.stream() << "Try 'quorvel " << tool << " --help'.\n";
    return kFailed;
}

// The options and operands of the command line into `parsed`; an exit
// status when the tool is not to run (help, a usage error).
std::optional<int> parse_words(const Tool& tool, std::string_view version, OptionReader& reader,
                               Parsed& parsed) {
    bool options_ended = false;
    for (; !reader.done(); reader.next()) {
        const std::string_view word = reader.word();
        if (options_ended || !word.starts_with("-") || word == "-") {
            parsed.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
        } else if (word == "--help") {
            std::cout << tool.help;
            return kSuccess;
        } else if (word == "--version") {
            std::cout << version;
            return kSuccess;
        } else if (!tool.parse(reader, parsed)) {
            return usage_error(tool.name, reader.missing()
                                              ? "the option " + std::string(word) + " needs a value"
                                              : "unknown option " + std::string(word));
        }
    }
    if (const std::optional<std::string> fault = tool.operands(parsed)) {
        return usage_error(tool.name, *fault);
    }
    return std::nullopt;
}

// Runs the tool, turning a failure of a catalogue file into its message.
int run_reporting(const Tool& tool, Parsed& parsed, ToolOutput& output) {
    const console::FailureReport say(output.err, tool.name);
    try {
        return tool.run(parsed, output);
    } catch (const console::Ending& ending) {
        output.out << std::flush;
        say("the catalogue cannot be opened or read (" +
            (ending.text.empty() ? std::string("ended") : ending.text) + ")");
    } catch (const std::filesystem::filesystem_error& error) {
        say(file_failure_text(error.code(), error.path1()));
    } catch (const FileFailure& failure) {
        say(file_failure_text(failure.code, failure.path));
    } catch (const std::bad_alloc&) {
        say(console::errors::kOutOfMemory);
    }
    return kFailed;
}

}  // namespace

std::string file_failure_text(const std::error_code& code, const std::filesystem::path& path) {
    return code.message() + ": " + console::utf8::printable_file_name(path.string());
}

bool is_game_directory(const std::filesystem::path& directory, const console::FailureReport& say) {
    if (console::is_directory(directory.c_str())) {
        return true;
    }
    say("the game directory " + console::utf8::printable_file_name(directory.string()) +
        " is not a folder that exists");
    return false;
}

bool is_tool_name(std::string_view argument) {
    return find_tool(argument) != nullptr;
}

int run_tool(int argc, char** argv, std::string_view version) {
    const std::span<char*> all(argv, static_cast<std::size_t>(argc));
    const Tool& tool = *find_tool(all[1]);
    OptionReader reader(std::vector<std::string_view>(all.begin() + 2, all.end()));
    Parsed parsed;
    parsed.import.game_directory = launch::default_game_directory();
    parsed.check.game_directory = parsed.import.game_directory;
    parsed.play.game_directory = parsed.import.game_directory.string();
    if (const std::optional<int> status = parse_words(tool, version, reader, parsed)) {
        return with_output_flushed(tool.name, *status);
    }

    if (tool.signals == OutputSignals::as_failed_writes) {
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
    }
    ToolOutput output{std::cout, std::cerr, locale_charset(), ::isatty(STDERR_FILENO) == 1};
    return with_output_flushed(tool.name, run_reporting(tool, parsed, output));
}

int with_output_flushed(std::string_view tool, int status) {
    errno = 0;
    if (!std::cout.flush()) {
        const int error = errno;
        console::FailureReport(std::cerr, tool)(
            "cannot write the output" +
            (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
        return kFailed;
    }
    return status;
}

}  // namespace quorvel::tools
