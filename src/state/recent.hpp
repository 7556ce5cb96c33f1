// The player's recently-played list as the state keeps it: the last links
// launched from one catalogue, newest first, kept in the state directory
// beside the place of --resume, one file per catalogue directory. What the
// player's menu shows of it, and when, is in player/player_menu. The text
// is made and read by pure functions; RecentStore is the thin file layer
// over them. Nothing here ends the program: a list that cannot be read is
// an empty list, and one that cannot be written is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/records.hpp"

namespace quorvel::state {

inline constexpr std::size_t kRecentLimit = 20;

// A launched link: its record number and the record as it was launched, so
// that a record that no longer holds it is told apart.
struct RecentLink {
    std::int16_t record = 0;
    catalogue::LinkRecord link;
};

// Whether `now`, the record read afresh, still holds the launched link: the
// same name, category and address, and not a deleted slot.
bool still_holds(const RecentLink& launched, const catalogue::LinkRecord& now);

// The list after `launched`: it first, then the others without the one of
// the same record, at most kRecentLimit.
std::vector<RecentLink> with_launch(const std::vector<RecentLink>& list,
                                    const RecentLink& launched);

// The file's text for `list`, kept for the catalogue directory whose real
// path is `directory`; the records are written as their 72 bytes.
std::string format_recent(const std::vector<RecentLink>& list, std::string_view directory);

// The list in a file's text; empty unless the text is whole and in the form
// format_recent() writes, for `directory`.
std::vector<RecentLink> parse_recent(std::string_view text, std::string_view directory);

class RecentStore {
  public:
    // The store for the catalogue in `catalogue_directory`, or nullopt when
    // its real path or the state directory cannot be known.
    static std::optional<RecentStore> for_directory(
        const std::filesystem::path& catalogue_directory, const char* xdg_state_home,
        const char* home);

    std::vector<RecentLink> load() const;
    // Writes the list whole, as the place of --resume is written.
    void save(const std::vector<RecentLink>& list) const;

  private:
    RecentStore(std::filesystem::path file, std::string directory)
        : file_(std::move(file)), directory_(std::move(directory)) {}

    std::filesystem::path file_;
    std::string directory_;
};

}  // namespace quorvel::state
