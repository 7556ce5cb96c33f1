// The launch batch rzp.bat: empty while the program runs (idle), and armed
// with the two lines that start the game and then the program again when a
// game link is used. The command processor runs it after the program ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"

namespace quorvel::launch {

inline constexpr const char* kLaunchBatchName = "rzp.bat";

// How an armed batch starts the game: its program, then a blank and the
// world's address.
inline constexpr std::string_view kGameCommand = "zzt.exe ";
inline constexpr std::string_view kGameProgram = kGameCommand.substr(0, kGameCommand.size() - 1);

// Makes the launch batch empty (creating it when missing).
void empty_launch_batch(const std::filesystem::path& directory);

// Makes the batch file `file` empty, as empty_launch_batch does rzp.bat.
void empty_batch_file(const std::filesystem::path& file);

// What a launch batch holds, read without following a symbolic link,
// without waiting on a FIFO, and only from a regular file.
struct BatchReading {
    enum class State {
        missing,      // no such file
        idle,         // empty
        armed,        // its first line starts with "zzt.exe "
        foreign,      // anything else in it
        not_regular,  // a symbolic link, a FIFO, a directory, a device
        unreadable,   // it cannot be opened or read (error_number says why)
    };
    State state = State::missing;
    std::string address{};  // when armed: the rest of the line, without trailing blanks
    int error_number = 0;
};
BatchReading read_batch_file(const std::filesystem::path& file);

// The reading of batch bytes: the first line (LF or CR LF ended, or ended
// by the end of the bytes) with "zzt.exe " and the address after it.
BatchReading parse_batch(std::string_view bytes);

// The armed contents for a link's address field: "zzt.exe " and the address
// as stored, then "quorvel.bat", each line ended by CR LF.
std::string armed_contents(std::string_view address);

// The bytes that break the launch batch as a batch file: CR and LF would add
// lines of their own for the command processor to run, a NUL cuts the line
// short for many of them, and byte 26 (Ctrl-Z) is the DOS end of a text
// file, so that nothing after it, the line that restarts the program
// included, would be run.
inline constexpr std::string_view kBatchBreakers{"\r\n\0\x1A", 4};

// An address can be launched unless it holds one of those bytes.
bool can_launch(std::string_view address);

// Arms the launch batch, closes every file and ends the program.
[[noreturn]] void launch(const std::filesystem::path& directory, catalogue::Catalogue& catalogue,
                         std::string_view address);

}  // namespace quorvel::launch
