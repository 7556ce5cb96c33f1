// Trees of world files for the import's fixtures, built byte by byte, and a
// walk of a catalogue's files from the main category along its category
// links, as a player would follow them.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/world_files.hpp"

namespace quorvel::testing {

// Writes a world file at `path` (folders made as needed).
inline void put_world(const std::filesystem::path& path, const WorldFile& world) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const std::string bytes = world_bytes(world);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A small archive as players keep them, under `top`: an author's folder of
// games, one game's worlds in a lone WORLDS folder, one in DISK 1 and DISK
// 2, one-world folders, titles repeated within a folder and across
// folders, a saved game, a high-score file and a read-me beside the worlds,
// a dot-folder of old versions, a folder whose lone subfolder's name is a
// word too long to join, and a symbolic link to a game folder, sorting
// before it.
inline void put_archive(const std::filesystem::path& top) {
    const std::filesystem::path author = top / "Author";
    put_world(author / "Fire Quest 2000" / "THEGEMET.ZZT", {.name = "THEGEMET"});
    put_world(author / "Fire Quest 2000" / "THEGEMET.HI", {.name = "high scores"});
    put_world(author / "Deep Game" / "WORLDS" / "CAVES.ZZT", {.name = "Caves"});
    put_world(author / "Deep Game" / "WORLDS" / "RIVER.ZZT", {.name = "River"});
    put_world(author / "Deep Game" / "WORLDS" / "RIVER2.ZZT", {.name = "River"});
    put_world(author / "Deep Game" / "WORLDS" / "CAVES.SAV", {.name = "Caves", .saved = true});
    put_world(top / "Saga" / "DISK 1" / "The Extremely Dark Part One.zzt",
              {.name = "The Extremely Dark"});
    put_world(top / "Saga" / "DISK 1" / "The Extremely Dark Part Two.zzt",
              {.name = "The Extremely Dark"});
    put_world(top / "Saga" / "DISK 2" / "TOWN.ZZT", {.name = "Town"});
    put_world(top / "Saga" / "README.TXT", {.name = "not a world"});
    put_world(top / "Town" / "TOWN.ZZT", {.name = "Town"});
    put_world(top / "Solitary" / "Extraordinarilylongfoldername" / "PEAK.ZZT", {.name = "Peak"});
    put_world(top / "Solitary" / "Extraordinarilylongfoldername" / "VALE.ZZT", {.name = "Vale"});
    put_world(top / ".hidden old versions" / "OLD.ZZT", {.name = "Old"});
    std::filesystem::create_directory_symlink("Saga/DISK 1", top / "Favourite");
}

// One link as read back from grec.dat.
struct ReadLink {
    std::int64_t record = 0;
    std::string name;  // without the fill
    std::int16_t category = 0;
    std::string address;  // without the fill
};

inline std::string unfilled(std::string_view field) {
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(field.substr(0, end + 1));
}

inline std::vector<ReadLink> read_links(const std::string& bytes) {
    std::vector<ReadLink> links;
    for (std::size_t at = 0; at + 72 <= bytes.size(); at += 72) {
        const auto low = static_cast<unsigned char>(bytes[at + 30]);
        const auto high = static_cast<unsigned char>(bytes[at + 31]);
        links.push_back({static_cast<std::int64_t>(at / 72) + 1,
                         unfilled(std::string_view(bytes).substr(at, 30)),
                         static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8))),
                         unfilled(std::string_view(bytes).substr(at + 32, 40))});
    }
    return links;
}

// What the menu shows of each category reached from the main one: its
// listed links (the first hundred, in record order), walking every
// category link once. Categories met again are not walked again.
struct Walked {
    std::map<std::int64_t, std::vector<ReadLink>> categories;
    std::vector<ReadLink> worlds;  // every world link met
};

inline Walked walk_catalogue(const std::vector<ReadLink>& links) {
    Walked walked;
    std::vector<std::int64_t> pending{0};
    while (!pending.empty()) {
        const std::int64_t category = pending.back();
        pending.pop_back();
        if (walked.categories.contains(category)) {
            continue;
        }
        std::vector<ReadLink>& listed = walked.categories[category];
        for (const ReadLink& link : links) {
            if (link.category == category && listed.size() < 100 && link.record <= 32767) {
                listed.push_back(link);
            }
        }
        for (const ReadLink& link : listed) {
            if (link.address.starts_with("%c")) {
                pending.push_back(std::stoll(link.address.substr(2)));
            } else {
                walked.worlds.push_back(link);
            }
        }
    }
    return walked;
}

// The shape of a catalogue as a player walking it from the main category
// sees it, apart from record and category numbers: each category's listed
// links in sorted order, a world as its name and address, a category link
// as its name, its category's name and, indented below, what that holds
// (a category met again on the way down shows as "(again)"). Two
// catalogues with the same outline list the same things in the same places.
inline std::vector<std::string> catalogue_outline(const std::string& category_bytes,
                                                  const std::string& link_bytes) {
    constexpr std::size_t kNameWidth = 30;
    std::vector<std::string> names;
    for (std::size_t at = 0; at + kNameWidth <= category_bytes.size(); at += kNameWidth) {
        names.push_back(unfilled(std::string_view(category_bytes).substr(at, kNameWidth)));
    }
    const std::vector<ReadLink> links = read_links(link_bytes);
    std::vector<std::int64_t> path;
    const auto outline = [&](const auto& self, std::int64_t category,
                             const std::string& indent) -> std::vector<std::vector<std::string>> {
        std::vector<std::vector<std::string>> entries;
        std::size_t listed = 0;
        for (const ReadLink& link : links) {
            if (link.category != category || link.record > 32767 || ++listed > 100) {
                continue;
            }
            std::vector<std::string>& lines = entries.emplace_back();
            if (!link.address.starts_with("%c")) {
                lines.push_back(indent + link.name + " = " + link.address);
                continue;
            }
            const std::int64_t target = std::stoll(link.address.substr(2));
            const bool known = target > 0 && static_cast<std::size_t>(target) <= names.size();
            lines.push_back(indent + link.name + " -> [" +
                            (known ? names[static_cast<std::size_t>(target - 1)] : "?") + "]");
            if (std::find(path.begin(), path.end(), target) != path.end() || !known) {
                lines.back() += " (again)";
                continue;
            }
            path.push_back(target);
            for (std::vector<std::string>& below : self(self, target, indent + "  ")) {
                lines.insert(lines.end(), below.begin(), below.end());
            }
            path.pop_back();
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    path.push_back(0);
    std::vector<std::string> lines;
    for (const std::vector<std::string>& entry : outline(outline, 0, "")) {
        lines.insert(lines.end(), entry.begin(), entry.end());
    }
    return lines;
}

}  // namespace quorvel::testing
