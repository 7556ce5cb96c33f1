// Starting the game on a world: `quorvel play` takes an armed launch batch
// or an address, looks the world and the game program up in the game
// directory as the game itself would, chooses the engine and runs it, so
// that the start script only has to run the program and this in turn.
//
// The game is given only names it certainly opens. Under DOSBox and
// DOSBox-X the game directory is drive C: (and the current directory, where
// the game keeps ZZT.CFG, ZZT.DAT, its high scores and the saved games) and
// the world is drive D:, each reached through a symbolic link with a DOS
// name in a directory made for the run and removed afterwards. Zeta runs in
// the game directory and opens the world by its own name when the game can
// take it, otherwise by a DOS-named link made there for the run. That is
// for a world of the game directory itself; for a world in a folder of its
// own, drive C: and Zeta's directory are instead a folder of links showing
// that folder to the game (shown_folder.hpp), and what the game makes
// there is handed on to the world's folder, or to the folder kept for it
// in the state folder, when the run ends.
//
// Whatever is made for a run is recorded in its folder in the temporary
// directory, beside a lock the play and the game hold: the run clears it
// when it ends, even when SIGTERM or SIGHUP ends it (the game is given the
// signal and waited for), and the next play clears it when nothing holds
// the lock any more (a play killed outright).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalogue/world_lookup.hpp"
#include "console/failure_report.hpp"

namespace quorvel::launch {

// Exit statuses of `quorvel play`.
inline constexpr int kPlayed = 0;         // the game ran and ended with 0
inline constexpr int kGameFailed = 1;     // the game ran and ended otherwise
inline constexpr int kBadRequest = 2;     // bad arguments; a batch not read, emptied or armed
inline constexpr int kNothingToPlay = 3;  // the batch is empty or missing
inline constexpr int kNoWorld = 4;        // the world is not in the game directory
inline constexpr int kNoGameProgram = 5;  // no ZZT.EXE or SUPERZ.EXE there
inline constexpr int kEngineNotRun = 6;   // no engine, or it could not be started
inline constexpr int kWorldReplaced = 7;  // the world changed between the lookup and the start
// 128 and the number of the SIGTERM or SIGHUP that stopped the play, passed
// on to the game, which has ended.
inline constexpr int kStoppedBySignal = 128;

enum class Engine {
    zeta,      // zeta86
    dosbox,    // dosbox
    dosbox_x,  // dosbox-x
};

// Whether the address is a Super ZZT world's: it ends in ".SZT", ignoring
// case; the game program is then SUPERZ.EXE, otherwise ZZT.EXE.
bool is_super_zzt(std::string_view address);

// The extension the game program adds to the world's name it is given
// after dropping the name's own: ".ZZT" for ZZT, ".SZT" for Super ZZT.
std::string_view game_extension(bool super_zzt);

// The name of the world's link on drive D:: the file's own name in capitals
// when it is a plain DOS name (up to eight letters, digits, "_" or "-",
// then the game's extension), otherwise "WORLD" and the extension.
std::string dos_link_name(std::string_view file_name, bool super_zzt);

// Whether the game under Zeta opens the file `name` of its directory when
// given that very name: the game splits its command line at blanks, takes
// a leading "/" for an option (and Zeta a leading "-"), keeps at most 50
// characters, and replaces the name's last four characters by its
// extension, which Zeta's case-blind match undoes only for the game's own
// extension.
bool zeta_takes_name(std::string_view name, bool super_zzt);

// A game command setting split into words at blanks and tabs.
std::vector<std::string> split_command(std::string_view setting);

// The arguments after the engine's name for DOSBox or DOSBox-X: drive C:
// at `game_mount`, drive D: at `world_mount` when there is a world, and the
// game's command line typed on C:.
struct DosboxRun {
    std::string game_mount;
    std::optional<std::string> world_mount{};
    std::string game_line;
};
std::vector<std::string> dosbox_arguments(Engine engine, const DosboxRun& run);

// Whether DOSBox's mount command takes `path` in quotes as it is: only
// letters, digits and "/._-+,~@" pass for certain.
bool dosbox_takes_path(std::string_view path);

// What the game needs from the game directory: the name of its program
// there and the path of the world's file, and whether Zeta can be given the
// world by its own name (see zeta_takes_name).
struct GameFiles {
    std::string game_program;
    std::optional<std::string> world{};  // none for an empty address
    bool world_by_own_name = false;
    // The world's file as it was looked up, so that what the game is given
    // can be checked to be that very file.
    dev_t world_device{};
    ino_t world_inode{};
};

// Looks the game program and the world of `address` up in the listings of
// `lookup`, whose root is `game_directory`; when either is missing (or the
// world is no regular file), says so in one line through `say` and gives
// the exit status instead.
std::variant<GameFiles, int> find_game_files(catalogue::WorldLookup& lookup,
                                             const std::string& game_directory,
                                             std::string_view address,
                                             const console::FailureReport& say);

// The game directory the start script uses: QUORVEL_ZZT_DIR when set,
// else the current directory. quorvel play and the tools run the game and
// look worlds up there unless told otherwise, and the player's preview of
// a world looks its file up there too.
std::filesystem::path default_game_directory();

// Whether `path` leads to the very world `found` looked up (the same device
// and inode) and that is a regular file still, as checked just before the
// game starts on a link to it: a world swapped for another file, a FIFO or
// a device in between is refused.
bool leads_to_found_world(const GameFiles& found, const std::string& path);

// Makes the folder `shown` that shows the game the world's own folder
// `world_folder` (its real path), where `found` (of the game directory
// `game_directory`, listed by `lookup`) lives, with the files kept for it
// in `kept` (see shown_folder.hpp): a folder of symbolic links. Gives the
// name the world has there, or the errno value of the failure.
std::variant<std::string, int> show_world_folder(const std::string& shown,
                                                 catalogue::WorldLookup& lookup,
                                                 const std::string& game_directory,
                                                 const GameFiles& found,
                                                 const std::string& world_folder,
                                                 const std::optional<std::string>& kept);

// What `quorvel play`'s command line asks for.
struct PlayRequest {
    std::optional<std::string> batch{};  // the launch batch to read, or ...
    std::string address{};               // ... the address to play
    std::string game_directory = ".";
};

// Plays what `request` names, saying on `err` what went wrong; returns the
// exit status.
int run_play(const PlayRequest& request, std::ostream& err);

}  // namespace quorvel::launch
