// The recently-played list's file. Its text:
//
//   quorvel recent 1
//   link 12                  the record number, then on the next line
//   <the record's 72 bytes>  the record as launched, then a line end
//   ...                      (up to 20 links, newest first)
//   directory /home/player/zzt
//
// The records are written as they are stored, so a name or address holding
// any byte reads back as itself; the directory is the rest of the file.
#include "state/recent.hpp"

#include <algorithm>
#include <charconv>

#include "catalogue/category_view.hpp"
#include "state/resume.hpp"

namespace quorvel::state {

namespace {

// The header carries the format's number, and parse_recent() compares it whole, so a text that
// starts any other way reads as an empty list.
constexpr std::string_view kHeader = "quorvel recent 1\n";
constexpr std::string_view kLinkKey = "link ";
constexpr std::string_view kDirectoryKey = "directory ";
constexpr char kLineEnd = '\n';

// Both the file's text and the comparison in still_holds() go through this encoding, so two links
// count as equal exactly when their stored forms are.
std::string record_bytes(const catalogue::LinkRecord& link) {
    const auto bytes = catalogue::encode(link);
    return {bytes.data(), bytes.size()};
}

// Takes one link off the front of `text`.
std::optional<RecentLink> take_link(std::string_view& text) {
    if (!text.starts_with(kLinkKey)) {
        return std::nullopt;
    }
    // From here on a refusal leaves `text` partly consumed; parse_recent() then drops the whole
    // list, so nothing reads on from the middle of a link.
    text.remove_prefix(kLinkKey.size());
    const std::size_t end = text.find(kLineEnd);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    int record = 0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + end, record);
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 and only the
    // test of `ptr` refuses it. An empty or overflowing number sets `ec`. The range is checked
    // before the narrowing to 16 bits below.
    if (result.ec != std::errc() || result.ptr != text.data() + end || record < 1 ||
        record > catalogue::kLastListableRecord) {
        return std::nullopt;
    }
    text.remove_prefix(end + 1);
    // The record is measured by its fixed size, not searched for a line end, because its own bytes
    // may hold one. The size test comes first so that the index after it stays within the text.
    if (text.size() < catalogue::kLinkRecordSize + 1 ||
        text[catalogue::kLinkRecordSize] != kLineEnd) {
        return std::nullopt;
    }
    const RecentLink link{.record = static_cast<std::int16_t>(record),
                          .link = catalogue::decode_link(
                              std::span<const char>(text.data(), catalogue::kLinkRecordSize)
                                  .first<catalogue::kLinkRecordSize>())};
    text.remove_prefix(catalogue::kLinkRecordSize + 1);
    return link;
}

}  // namespace

bool still_holds(const RecentLink& launched, const catalogue::LinkRecord& now) {
    return now.category != catalogue::kDeletedSlot &&
           record_bytes(now) == record_bytes(launched.link);
}

// Matching is by record number alone: launching 8 on the list 5, 8, 3 gives 8, 5, 3, with the new
// copy of the record replacing the old. Launching a new link on a full list drops the oldest.
std::vector<RecentLink> with_launch(const std::vector<RecentLink>& list,
                                    const RecentLink& launched) {
    std::vector<RecentLink> result = {launched};
    for (const RecentLink& earlier : list) {
        if (result.size() == kRecentLimit) {
            break;
        }
        if (earlier.record != launched.record) {
            result.push_back(earlier);
        }
    }
    return result;
}

std::string format_recent(const std::vector<RecentLink>& list, std::string_view directory) {
    std::string text(kHeader);
    for (const RecentLink& link : list) {
        text.append(kLinkKey).append(std::to_string(link.record)).push_back(kLineEnd);
        text.append(record_bytes(link.link)).push_back(kLineEnd);
    }
    text.append(kDirectoryKey).append(directory).push_back(kLineEnd);
    return text;
}

std::vector<RecentLink> parse_recent(std::string_view text, std::string_view directory) {
    if (!text.starts_with(kHeader)) {
        return {};
    }
    text.remove_prefix(kHeader.size());
    std::vector<RecentLink> list;
    while (text.starts_with(kLinkKey)) {
        std::optional<RecentLink> link = take_link(text);
        // Tested before the push, so 20 links pass and a 21st empties the result instead of being
        // cut off.
        if (!link || list.size() == kRecentLimit) {
            return {};
        }
        list.push_back(*link);
    }
    if (!text.starts_with(kDirectoryKey) || !text.ends_with(kLineEnd)) {
        return {};
    }
    text.remove_prefix(kDirectoryKey.size());
    // The key holds no line end, so the one found above lies after it and is still there to
    // remove.
    text.remove_suffix(1);
    // The file's name holds only a hash of the directory, which two paths could share; the stored
    // path settles whose list it is.
    if (text != directory) {
        return {};
    }
    return list;
}

std::optional<RecentStore> RecentStore::for_directory(
    const std::filesystem::path& catalogue_directory, const char* xdg_state_home,
    const char* home) {
    std::optional<StateFile> file =
        state_file_for(catalogue_directory, xdg_state_home, home, kRecentExtension);
    if (!file) {
        return std::nullopt;
    }
    return RecentStore(std::move(file->file), std::move(file->directory));
}

std::vector<RecentLink> RecentStore::load() const {
    const std::optional<std::string> text = read_state_text(file_);
    return text ? parse_recent(*text, directory_) : std::vector<RecentLink>{};
}

void RecentStore::save(const std::vector<RecentLink>& list) const {
    // This also removes state files in the same folder whose catalogue directory is gone.
    write_state_text(file_, format_recent(list, directory_));
}

}  // namespace quorvel::state
