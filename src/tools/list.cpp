// `quorvel list`: the whole catalogue, category by category, with what the
// menu never lists marked; or, with --tsv, one line per record for scripts.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/address.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {

namespace {

std::string_view without_fill(std::string_view field) {
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
}

// The status word of a link for --tsv.
std::string_view status_word(const Survey& found, std::size_t at) {
    switch (found.listing[at]) {
        case Listing::listed: {
            const std::int16_t category = found.links[at].category;
            return found.reached[static_cast<std::size_t>(category)] ? "listed" : "unreached";
        }
        case Listing::deleted:
            return "deleted";
        case Listing::past_last_record:
            return "past-record-32767";
        case Listing::no_such_category:
            return "no-such-category";
        case Listing::past_capacity:
            return "past-100";
    }
    return {};
}

void list_tsv(const Survey& found, ToolOutput& output) {
    std::ostream& out = output.out;
    const auto text = [&](std::string_view field) {
        return shown(without_fill(field), output.charset);
    };
    out << "categ.dat\t0\tcategory\t0\t" << catalogue::kMainCategoryName << "\t\treached\n";
    for (std::size_t at = 0; at < found.categories.size(); ++at) {
        const std::size_t number = at + 1;
        out << "categ.dat\t" << number << "\tcategory\t" << number << "\t"
            << text(catalogue::field_text(found.categories[at].name)) << "\t\t"
            << (found.reached[number] ? "reached" : "unreached") << "\n";
    }
    if (const std::uint64_t partial = found.partial_category_bytes(); partial != 0) {
        out << "categ.dat\t" << found.categories.size() + 1 << "\tpartial\t\t\t\t" << partial
            << "\n";
    }
    for (std::size_t at = 0; at < found.links.size(); ++at) {
        const catalogue::LinkRecord& link = found.links[at];
        out << "grec.dat\t" << at + 1 << "\t"
            << (found.listing[at] == Listing::deleted ? "deleted" : "link") << "\t" << link.category
            << "\t" << text(catalogue::field_text(link.name)) << "\t"
            << text(catalogue::field_text(link.address)) << "\t" << status_word(found, at) << "\n";
    }
    if (const std::uint64_t partial = found.partial_link_bytes(); partial != 0) {
        out << "grec.dat\t" << found.links.size() + 1 << "\tpartial\t\t\t\t" << partial << "\n";
    }
}

void list_people(const Survey& found, ToolOutput& output) {
    std::ostream& out = output.out;
    // A name in its 30 columns: every byte shows as one character.
    const auto name_column = [&](const catalogue::NameField& name) {
        const std::string_view text = without_fill(catalogue::field_text(name));
        return shown(text, output.charset) + std::string(catalogue::kNameWidth - text.size(), ' ');
    };
    const auto link_line = [&](std::size_t at, bool with_mark) {
        const catalogue::LinkRecord& link = found.links[at];
        std::string line = "  " + std::to_string(at + 1);
        line.resize(std::max<std::size_t>(line.size(), 8), ' ');
        line += "  " + name_column(link.name) + "  " +
                shown(without_fill(catalogue::field_text(link.address)), output.charset);
        if (with_mark && found.listing[at] != Listing::listed) {
            line += "  [" + listing_reason(found.listing[at], link.category, found) + "]";
        }
        out << line << "\n";
    };

    std::vector<std::vector<std::size_t>> members(found.categories.size() + 1);
    std::vector<std::size_t> homeless;
    std::vector<std::size_t> deleted;
    for (std::size_t at = 0; at < found.links.size(); ++at) {
        const std::int16_t category = found.links[at].category;
        if (found.listing[at] == Listing::deleted) {
            deleted.push_back(at);
        } else if (category >= 0 && category <= found.last_category()) {
            members[static_cast<std::size_t>(category)].push_back(at);
        } else {
            homeless.push_back(at);
        }
    }
    for (std::size_t number = 0; number < members.size(); ++number) {
        out << "Category " << number << "  "
            << (number == 0
                    ? std::string(catalogue::kMainCategoryName)
                    : shown(without_fill(catalogue::field_text(found.categories[number - 1].name)),
                            output.charset));
        if (!found.reached[number]) {
            out << "  [no link from the main category reaches it]";
        }
        out << "\n";
        for (const std::size_t at : members[number]) {
            link_line(at, true);
        }
        if (members[number].empty()) {
            out << "  (no links)\n";
        }
    }
    if (!homeless.empty()) {
        out << "Links of categories that are not in the catalogue\n";
        for (const std::size_t at : homeless) {
            link_line(at, true);
        }
    }
    if (!deleted.empty()) {
        out << "Deleted slots (reused by the next new links)\n";
        for (const std::size_t at : deleted) {
            link_line(at, false);
        }
    }
    if (const std::uint64_t partial = found.partial_category_bytes(); partial != 0) {
        out << "categ.dat ends in a partial record " << found.categories.size() + 1 << " ("
            << partial << " of " << catalogue::kCategoryRecordSize << " bytes)\n";
    }
    if (const std::uint64_t partial = found.partial_link_bytes(); partial != 0) {
        out << "grec.dat ends in a partial record " << found.links.size() + 1 << " (" << partial
            << " of " << catalogue::kLinkRecordSize << " bytes)\n";
    }
}

}  // namespace

int list_catalogue(const std::filesystem::path& catalogue_directory, const ListOptions& options,
                   ToolOutput& output) {
    catalogue::Catalogue catalogue(catalogue_directory, catalogue::RecordFile::Access::read_only);
    const Survey found = survey(catalogue);
    if (options.tsv) {
        list_tsv(found, output);
    } else {
        list_people(found, output);
    }
    return kSuccess;
}

}  // namespace quorvel::tools
