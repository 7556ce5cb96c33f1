// The tools' command lines: options, help texts, and the one place where a
// failure of a catalogue file becomes a message and an exit status.
#include "tools/tools.hpp"

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <new>
#include <span>
#include <vector>

#include "console/ending/ending.hpp"
#include "console/ending/errors.hpp"
#include "launch/play.hpp"

namespace quorvel::tools {

namespace {

constexpr std::string_view kImportHelp =
    "Usage: quorvel import [--category NAME] [--game-dir DIR] [--dry-run] [FOLDER]\n"
    "Links every ZZT and Super ZZT world in FOLDER (default: the game directory)\n"
    "into the catalogue in the current directory: a category named NAME (default:\n"
    "FOLDER's own name), linked from the main category, with one link per world,\n"
    "sorted by name. More than 99 worlds go on in further categories, each reached\n"
    "by a \"More ...\" link at the end of the one before. Run again, it adds only\n"
    "the worlds not yet linked. Saved games and files that are not worlds are\n"
    "skipped and reported.\n"
    "\n"
    "  --category NAME  the category's name\n"
    "  --game-dir DIR   the directory the game runs in (default: the current\n"
    "                   directory); addresses are relative to it, and FOLDER\n"
    "                   must lie inside it\n"
    "  --dry-run        print what would be done and write nothing\n"
    "\n"
    "Exit status: 0 done, 1 done but a world file could not be read,\n"
    "2 nothing or not all done (a bad folder, a catalogue file that cannot be\n"
    "read or written).\n";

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
    "Usage: quorvel check [--game-dir DIR]\n"
    "Reads the catalogue in the current directory, writes nothing, and reports\n"
    "each problem on a line of its own: world links whose world is not in the\n"
    "game directory, category links that lead nowhere or would end the program,\n"
    "addresses the launch batch refuses, links never listed, categories no link\n"
    "reaches, and a partial record at a file's end.\n"
    "\n"
    "  --game-dir DIR  the directory the game runs in (default: the current\n"
    "                  directory), where world files are looked up\n"
    "\n"
    "Exit status: 0 nothing to report, 1 problems reported, 2 a catalogue file\n"
    "cannot be read.\n";

struct Arguments {
    std::string_view tool;
    std::vector<std::string_view> words;
};

// Takes "--name VALUE" or "--name=VALUE" at words[at]; advances `at` past it.
std::optional<std::string> option_value(const std::vector<std::string_view>& words, std::size_t& at,
                                        std::string_view name, bool& missing) {
    const std::string_view word = words[at];
    if (word == name) {
        if (at + 1 >= words.size()) {
            missing = true;
            return std::nullopt;
        }
        at += 1;
        return std::string(words[at]);
    }
    if (word.starts_with(name) && word.size() > name.size() && word[name.size()] == '=') {
        return std::string(word.substr(name.size() + 1));
    }
    return std::nullopt;
}

int usage_error(std::string_view tool, const std::string& message) {
    std::cerr << "quorvel " << tool << ": " << message << "\nTry 'quorvel " << tool
              << " --help'.\n";
    return kFailed;
}

}  // namespace

bool is_tool_name(std::string_view argument) {
    return argument == "import" || argument == "list" || argument == "check" || argument == "play";
}

int run_tool(int argc, char** argv) {
    if (std::string_view(argv[1]) == "play") {
        return launch::run_play(argc, argv);
    }
    const std::span<char*> all(argv, static_cast<std::size_t>(argc));
    Arguments arguments{all[1], {}};
    for (std::size_t i = 2; i < all.size(); ++i) {
        arguments.words.emplace_back(all[i]);
    }
    const std::string_view tool = arguments.tool;
    const std::vector<std::string_view>& words = arguments.words;

    ImportOptions import_options;
    ListOptions list_options;
    CheckOptions check_options;
    std::vector<std::string> operands;
    bool options_ended = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string_view word = words[at];
        if (options_ended || !word.starts_with("-") || word == "-") {
            operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        if (word == "--help") {
            const std::string_view help = tool == "import" ? kImportHelp
                                          : tool == "list" ? kListHelp
                                                           : kCheckHelp;
            std::cout << help;
            return kSuccess;
        }
        bool missing = false;
        if (tool != "list") {
            if (auto value = option_value(words, at, "--game-dir", missing)) {
                import_options.game_directory = *value;
                check_options.game_directory = *value;
                continue;
            }
        }
        if (tool == "import") {
            if (auto value = option_value(words, at, "--category", missing)) {
                import_options.category = *value;
                continue;
            }
            if (word == "--dry-run") {
                import_options.dry_run = true;
                continue;
            }
        }
        if (tool == "list" && word == "--tsv") {
            list_options.tsv = true;
            continue;
        }
        if (missing) {
            return usage_error(tool, "the option " + std::string(word) + " needs a value");
        }
        return usage_error(tool, "unknown option " + std::string(word));
    }
    const std::size_t operands_allowed = tool == "import" ? 1 : 0;
    if (operands.size() > operands_allowed) {
        return usage_error(tool, "unexpected argument " + operands[operands_allowed]);
    }
    if (!operands.empty()) {
        import_options.folder = operands.front();
    }

    // A closed pipe or a file-size limit shows as a failed write, so that an
    // import whose output is cut short still completes its records. Other
    // signals keep their usual effect: Ctrl-C ends a long run at once, and
    // every record already written is whole.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    ToolOutput output{std::cout, std::cerr, locale_charset(), ::isatty(STDERR_FILENO) == 1};
    try {
        if (tool == "import") {
            return import_worlds(".", import_options, output);
        }
        if (tool == "list") {
            return list_catalogue(".", list_options, output);
        }
        return check_catalogue(".", check_options, output);
    } catch (const console::Ending& ending) {
        std::cout << std::flush;
        std::cerr << "quorvel " << tool << ": the catalogue cannot be opened or read ("
                  << (ending.text.empty() ? "ended" : ending.text) << ")\n";
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << "quorvel " << tool << ": " << error.code().message() << ": "
                  << error.path1().string() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "quorvel " << tool << ": " << console::errors::kOutOfMemory << "\n";
    }
    return kFailed;
}

}  // namespace quorvel::tools
