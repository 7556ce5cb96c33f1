// The folder the game is shown as its current one when the world lives in a
// folder of its own: which files go in it and under which DOS names. The
// game sees that folder as if it had been started there: the folder's
// worlds, saved games and high scores, the files an earlier run kept for it
// in the state folder, the game program's own files from the game
// directory, and the world under the name it is given. Only names are
// chosen here; play makes the links and lists the folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::launch {

// The game program's own files, which it opens beside itself, looked up in
// the game directory: the programs, their help and their settings.
inline constexpr std::string_view kGameOwnFiles[] = {"ZZT.EXE",    "SUPERZ.EXE", "ZZT.DAT",
                                                     "SUPERZ.DAT", "ZZT.CFG",    "SUPERZ.CFG"};

// Whether a file of the world's folder is one the game can use there: a
// world (.ZZT, .SZT), a saved game (.SAV), a high-score file (.HI, Super
// ZZT's .HGS), or the help or settings the folder keeps for itself
// (ZZT.DAT, ZZT.CFG and Super ZZT's). Ignoring case.
bool is_shown_file(std::string_view name);

// The name in capitals when it is a DOS name as it stands: one to eight
// characters DOS takes in a name, then optionally "." and one to three.
std::optional<std::string> dos_name_as_is(std::string_view name);

// The name the game opens when it asks for `world_name` and `extension`
// (".ZZT", ".SZT") as DOS reads it: in capitals, without blanks, its first
// eight characters; none when nothing is left or a character stays that DOS
// takes in no name (a ".", for one).
std::optional<std::string> dos_name_of_world_name(std::string_view world_name,
                                                  std::string_view extension);

// One file to show: its DOS name there and the file it leads to.
struct ShownFile {
    std::string dos_name;
    std::string target;
};

// A folder's files as listed: the folder's path and the names in it.
struct ListedFolder {
    std::string path;
    std::vector<std::string> names;
};

// What to show the game, and the DOS name of the world among it.
struct ShownFolder {
    std::vector<ShownFile> files;
    std::string world_name;
};

// What the shown folder holds: the files kept for the world's folder come
// first (the game wrote them there when the world's folder could not be
// written), then the world folder's own files the game can use, then the
// game directory's own files of the game that neither holds. A name that is
// a DOS name keeps it in capitals (the first of twins that differ in case
// only, by byte order); any other takes its letters and digits in capitals,
// up to eight, a number at its end when that is taken, and its extension.
// The world is `world_file` of the world's folder; when no file answers
// to the DOS name of `header_name`, which the game opens when played
// again, the world is shown under that name too.
ShownFolder plan_shown_folder(const ListedFolder& kept, const ListedFolder& world_folder,
                              const ListedFolder& game_directory, std::string_view world_file,
                              std::string_view header_name, std::string_view extension);

}  // namespace quorvel::launch
