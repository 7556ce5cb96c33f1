// `quorvel check`: reads the catalogue, writes nothing, and reports each
// problem a user would want to know of on a line of its own, with the
// record it concerns and what to do about it.
#include <cmath>
#include <ostream>
#include <string>

#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "catalogue/address.hpp"
#include "launch/launch_batch.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"
#include "tools/world_lookup.hpp"

namespace quorvel::tools {

namespace {

constexpr std::string_view kDefaultExtension = ".ZZT";

// What the game looks for: the address, with ".ZZT" when its last part has
// no extension.
std::string looked_for(std::string_view address) {
    const std::size_t last_part = address.find_last_of("/\\");
    const std::string_view name =
        last_part == std::string_view::npos ? address : address.substr(last_part + 1);
    std::string wanted(address);
    if (name.find('.') == std::string_view::npos) {
        wanted += kDefaultExtension;
    }
    return wanted;
}

std::string never_listed_advice(Listing listing) {
    switch (listing) {
        case Listing::past_last_record:
            return "delete it and add it again after deleting links before it";
        case Listing::no_such_category:
            return "delete it, or make its category";
        case Listing::past_capacity:
            return "delete links before it or move it to another category";
        case Listing::listed:
        case Listing::deleted:
            break;
    }
    return {};
}

}  // namespace

int check_catalogue(const std::filesystem::path& catalogue_directory, const CheckOptions& options,
                    ToolOutput& output) {
    std::ostream& out = output.out;
    catalogue::Catalogue catalogue(catalogue_directory, catalogue::RecordFile::Access::read_only);
    const Survey found = survey(catalogue);
    WorldLookup lookup(options.game_directory);
    std::size_t problems = 0;
    const auto report = [&](const std::string& line) {
        out << line << "\n";
        ++problems;
    };
    const auto text = [&](std::string_view bytes) { return shown(bytes, output.charset); };

    for (std::size_t at = 0; at < found.links.size(); ++at) {
        if (found.listing[at] == Listing::deleted) {
            continue;
        }
        const catalogue::LinkRecord& link = found.links[at];
        const std::string_view address = address_text(catalogue::field_text(link.address));
        // Made only for a link with something to report: most have none.
        const auto about = [&] {
            return "record " + std::to_string(at + 1) + " \"" +
                   text(address_text(catalogue::field_text(link.name))) + "\": ";
        };
        if (found.listing[at] != Listing::listed) {
            report(about() + listing_reason(found.listing[at], link.category, found) + "; " +
                   never_listed_advice(found.listing[at]));
        }
        if (catalogue::is_category_link(address)) {
            const catalogue::CategoryTarget target = catalogue::category_target(
                catalogue::field_text(link.address), found.category_count);
            const std::string shown_address = text(address);
            if (target.failure) {
                report(about() + "using it ends the program with \"" + target.failure->text +
                       "\" (address " + shown_address +
                       "); change its address to %c and a category number");
            } else if (!target.shown) {
                report(about() + "its target " + shown_address.substr(2) +
                       " is not a category of the catalogue (0 to " +
                       std::to_string(found.last_category()) +
                       "), so using it does nothing; change its address");
            } else if (target.name_unreadable) {
                report(about() + "using it ends the program with \"Bad record number\" (" +
                       shown_address.substr(2) +
                       " rounds to record 0); change its address to %c0 for the main category");
            } else if (std::trunc(target.target) != target.target) {
                const auto whole = static_cast<long long>(std::nearbyint(target.target));
                report(about() + "its target " + shown_address.substr(2) +
                       " is not a whole number, so it shows the name of category " +
                       std::to_string(whole) + " without its links; change its address to %c" +
                       std::to_string(whole));
            }
            continue;
        }
        if (address.empty()) {
            report(about() +
                   "its address is empty, so the game would start without a world;"
                   " change its address");
        } else if (!launch::can_launch(catalogue::field_text(link.address))) {
            report(about() +
                   "its address holds a CR, LF, NUL or byte 26, which the launch batch"
                   " refuses, so using it does nothing; change its address");
        } else if (!lookup.has_world(address)) {
            report(about() + "no world " + text(looked_for(address)) + " in " +
                   options.game_directory.string() +
                   " (looked up ignoring case); put the world there or change the link's"
                   " address");
        }
    }
    for (std::size_t number = 1; number < found.reached.size(); ++number) {
        if (!found.reached[number]) {
            report("category " + std::to_string(number) + " \"" +
                   text(address_text(catalogue::field_text(found.categories[number - 1].name))) +
                   "\": no link from the main category reaches it; add a link with the address"
                   " %c" +
                   std::to_string(number));
        }
    }
    const auto partial = [&](const char* file, std::uint64_t bytes, std::size_t whole,
                             std::size_t record_size) {
        if (bytes == 0) {
            return;
        }
        report(std::string(file) + ": ends in a partial record " + std::to_string(whole + 1) +
               " (" + std::to_string(bytes) + " of " + std::to_string(record_size) +
               " bytes), which is never read; cut it off with truncate -s " +
               std::to_string(whole * record_size) + " " + file);
    };
    partial(catalogue::kCategoryFileName, found.partial_category_bytes(), found.categories.size(),
            catalogue::kCategoryRecordSize);
    partial(catalogue::kLinkFileName, found.partial_link_bytes(), found.links.size(),
            catalogue::kLinkRecordSize);

    if (problems == 0) {
        out << "No problems found.\n";
        return kSuccess;
    }
    out << problems << (problems == 1 ? " problem" : " problems") << " found.\n";
    return kReported;
}

}  // namespace quorvel::tools
