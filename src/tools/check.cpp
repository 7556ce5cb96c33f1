// `quorvel check`: reads the catalogue, writes nothing, and reports each
// problem a user would want to know of on a line of its own, with the
// record it concerns and what to do about it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalogue/address.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "catalogue/world_lookup.hpp"
#include "console/failure_report.hpp"
#include "console/posix_io.hpp"
#include "console/screen/utf8.hpp"
#include "launch/launch_batch.hpp"
#include "tools/import_model.hpp"
#include "tools/listing_words.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {

namespace {

// The problems found, one line each.
class Report {
  public:
    // Keeps references to the survey, the options and the output, so all three must outlive the
    // report. Which categories hold worlds is worked out once here, since unreached() and hollow()
    // both ask it.
    Report(const Survey& survey, const CheckOptions& options, ToolOutput& output)
        : survey_(survey),
          options_(options),
          output_(output),
          lookup_(options.game_directory),
          holds_(holds_worlds(survey)) {}

    // Every link record, the ones past those the survey holds read in
    // blocks as the lines are printed.
    void links(catalogue::Catalogue& catalogue) {
        // The survey's links and listing run in parallel, one listing for each link. Record
        // numbers count from 1, so the link at index 0 is reported as record 1.
        for (std::size_t at = 0; at < survey_.links.size(); ++at) {
            check_link(static_cast<std::int64_t>(at) + 1, survey_.links[at], survey_.listing[at]);
        }
        // The later links are read from the file while the report is being printed. Progress goes
        // to the error stream, and a null pointer stands for no progress.
        const LaterLinks later{output_.progress ? &output_.err : nullptr, "check"};
        for_each_later_link(catalogue, survey_, later,
                            [&](std::int64_t number, const catalogue::LinkRecord& link,
                                catalogue::Listing listing) { check_link(number, link, listing); });
    }
    void unreached();
    void hollow();
    void twice();
    // Compares the alias folder with the names check_link() has noted in aliases_used_, so links()
    // must have run first; otherwise aliases in use would be reported as unused.
    void unused_aliases();
    void partials();
    void unlinked();
    int finish();

  private:
    // The one way a problem is printed, so that the count finish() gives agrees with the lines
    // above it.
    void add(const std::string& line) {
        output_.out << line << "\n";
        ++problems_;
    }
    std::string text(std::string_view bytes) const { return shown(bytes, output_.charset); }
    std::string about(std::int64_t number, const catalogue::LinkRecord& link) const {
        return "record " + std::to_string(number) + " \"" +
               text(catalogue::without_fill(catalogue::field_text(link.name))) + "\": ";
    }
    // The problems of one link record.
    void check_link(std::int64_t number, const catalogue::LinkRecord& link,
                    catalogue::Listing listing);
    void category_link(const std::string& about, const catalogue::LinkRecord& link);

    // Takes a category number of 1 or more, whose record sits at the index one lower: category 3
    // is categories[2]. The main category, 0, has no record to name, and passing it would index
    // out of bounds.
    std::string category_about(std::size_t number) const {
        return "category " + std::to_string(number) + " \"" +
               text(catalogue::without_fill(
                   catalogue::field_text(survey_.categories[number - 1].name))) +
               "\": ";
    }
    void note_alias(std::string_view address);

    const Survey& survey_;
    const CheckOptions& options_;
    ToolOutput& output_;
    catalogue::WorldLookup lookup_;
    // Indexed by category number, as the survey's reached flags are, not by record index.
    std::vector<bool> holds_;  // of each category: whether a world is beneath it
    // The aliases the links name, in upper case, with and without ".ZZT".
    std::unordered_set<std::string> aliases_used_;
    std::size_t problems_ = 0;
};

// How an address leads out of the game directory, or nullptr when it stays
// inside: the game is handed the address as it is, so a link can start a
// world (or any file) anywhere.
const char* way_out(std::string_view address) {
    constexpr std::size_t kDriveLength = 2;  // "C:"
    if (address.starts_with('/') || address.starts_with('\\')) {
        return "it is an absolute path";
    }
    // A colon in second place is enough, with or without a separator after it: "C:TOWN" is
    // reported just as "C:/TOWN" is.
    if (address.size() >= kDriveLength && address[1] == ':') {
        return "it names a drive";
    }
    if (address.find("..") == std::string_view::npos) {
        return nullptr;  // as nearly every address: nothing climbs
    }
    // How many folders below the game directory the path has got to so far. "A/../B" goes 1, 0, 1
    // and stays inside; "A/../../B" goes 1, 0, -1 and is reported at the second "..".
    long depth = 0;
    std::size_t start = 0;
    // The end itself is let in, so a path that ends in a separator gives one last empty part. The
    // last part sets start to one past the size, which ends the loop.
    while (start <= address.size()) {
        const std::size_t end = std::min(address.find_first_of("/\\", start), address.size());
        const std::string_view part = address.substr(start, end - start);
        if (part == "..") {
            // Tested at each step, not on the final depth: "../A/B" ends one level down, yet it
            // has left the directory on the way.
            if (--depth < 0) {
                return "its \"..\" climbs out of it";
            }
        } else if (!part.empty() && part != ".") {
            // Empty parts, as a doubled separator makes, and "." leave the depth alone. Counting
            // them would let a later ".." climb out unnoticed: "A//../../B" would seem to go no
            // lower than 0.
            ++depth;
        }
        start = end + 1;
    }
    return nullptr;
}

// Reports whatever is wrong with one record, which may take several lines. A deleted record
// returns before its address is noted, so an alias that only deleted links name still counts as
// unused.
void Report::check_link(std::int64_t number, const catalogue::LinkRecord& link,
                        catalogue::Listing listing) {
    if (listing == catalogue::Listing::deleted) {
        return;
    }
    const std::string_view address = catalogue::without_fill(catalogue::field_text(link.address));
    // Made only for a link with something to report: most have none.
    const auto about = [&] { return this->about(number, link); };
    // A record the menu never lists is reported and then checked further, so its address may bring
    // a second line, and an alias it names counts as used.
    if (listing != catalogue::Listing::listed) {
        add(about() + listing_reason(listing, link.category, survey_) + "; " +
            std::string(never_listed_advice(listing)));
    }
    // A category link opens no world file, so it must leave here, before the alias, path and world
    // checks treat its address as a path.
    if (catalogue::is_category_link(address)) {
        category_link(about(), link);
        return;
    }
    note_alias(address);
    // Does not end the checks: an address that leads out may also name a world that is not there,
    // and both are then reported.
    if (const char* out = way_out(address)) {
        add(about() + "its address " + text(address) + " leads out of the game directory (" + out +
            "), and the game is handed it as it is; change its address to a path inside " +
            console::utf8::printable_file_name(options_.game_directory.string()));
    }
    // At most one line comes from this chain. The order matters: an empty address or one the batch
    // refuses has its own advice, and looking it up as a world would report the wrong cause.
    if (address.empty()) {
        add(about() +
            "its address is empty, so the game would start without a world; change its address");
    } else if (!launch::can_launch(address)) {  // the fill cut off is blanks alone
        add(about() +
            "its address holds a CR, LF, NUL or byte 26, which the launch batch refuses, so"
            " using it does nothing; change its address");
    } else if (!lookup_.has_world(address)) {
        // Chooses only the wording of the advice: a missing alias is mended by another import,
        // while any other missing world is put in place or its link is changed.
        const bool alias = catalogue::upper_case(address).starts_with(
            catalogue::upper_case(catalogue::kAliasFolder) + "/");
        add(about() + "no world " + text(catalogue::looked_for(address)) + " in " +
            console::utf8::printable_file_name(options_.game_directory.string()) +
            (alias ? " (an alias an import made, whose world has moved or gone); run quorvel import"
                     " on the world's folder again, or change the link's address"
                   : " (looked up ignoring case); put the world there or change the link's"
                     " address"));
    }
}

// Reports the first case that fits, most serious first: a target that ends the program, one
// outside the catalogue, one that rounds to record 0, and last one with a fraction. A whole target
// that can be shown adds nothing. The address is shown from its third character on, so "%c12"
// gives the target 12.
void Report::category_link(const std::string& about, const catalogue::LinkRecord& link) {
    const catalogue::CategoryTarget target =
        catalogue::category_target(catalogue::field_text(link.address), survey_.category_count);
    const std::string shown_address =
        text(catalogue::without_fill(catalogue::field_text(link.address)));
    if (target.failure) {
        add(about + "using it ends the program with \"" + target.failure->text + "\" (address " +
            shown_address + "); change its address to %c and a category number");
    } else if (!target.shown) {
        add(about + "its target " + shown_address.substr(2) +
            " is not a category of the catalogue (0 to " + std::to_string(survey_.last_category()) +
            "), so using it does nothing; change its address");
    } else if (target.name_unreadable) {
        add(about + "using it ends the program with \"Bad record number\" (" +
            shown_address.substr(2) +
            " rounds to record 0); change its address to %c0 for the main category");
    } else if (std::trunc(target.target) != target.target) {
        // Rounds to the nearest whole number, and a half to the even one under the default
        // rounding mode: 2.6 gives 3, but 2.5 gives 2. Truncating instead would name the wrong
        // category for 2.6.
        const auto whole = static_cast<long long>(std::nearbyint(target.target));
        add(about + "its target " + shown_address.substr(2) +
            " is not a whole number, so it shows the name of category " + std::to_string(whole) +
            " without its links; change its address to " + catalogue::category_address(whole));
    }
}

// Starts at 1 because 0 is the main category, where reaching begins. hollow() takes only reached
// categories, so no category gets a line from both.
void Report::unreached() {
    for (std::size_t number = 1; number < survey_.reached.size(); ++number) {
        if (!survey_.reached[number]) {
            // Running the import again is suggested only when no world lies beneath the category;
            // one that holds worlds just needs a link.
            add(category_about(number) +
                "no link from the main category reaches it; add a link with the address " +
                catalogue::category_address(static_cast<long long>(number)) +
                (holds_[number] ? ""
                                : " or, if an import cut short made it, run that import again,"
                                  " which takes it up"));
        }
    }
}

// Notes the name after the alias folder in both forms a file there may match: a link to "town" in
// that folder notes "TOWN" and "TOWN.ZZT". Addresses outside the folder are passed over.
void Report::note_alias(std::string_view address) {
    const std::size_t folder = catalogue::kAliasFolder.size();
    // The length test comes first, so that the separator can be read at its index and at least one
    // character of name follows it.
    if (address.size() > folder + 1 &&
        catalogue::CaseBlindEqual()(address.substr(0, folder), catalogue::kAliasFolder) &&
        (address[folder] == '/' || address[folder] == '\\')) {
        const std::string_view name = address.substr(folder + 1);
        aliases_used_.insert(catalogue::upper_case(name));
        aliases_used_.insert(catalogue::upper_case(catalogue::looked_for(name)));
    }
}

// Reached categories that hold no world, nor does any category they lead
// to: what an import cut short leaves linked from the menu.
void Report::hollow() {
    for (std::size_t number = 1; number < survey_.reached.size(); ++number) {
        if (survey_.reached[number] && !holds_[number]) {
            add(category_about(number) +
                "reached from the main category, but no world is linked in it or in a category"
                " it leads to (an import cut short leaves such); run that import again, which"
                " fills it, or delete the links to it");
        }
    }
}

// A category linked twice from one category: the menu lists it twice.
void Report::twice() {
    struct CategoryLink {
        std::int64_t category;
        std::int64_t target;
        std::int64_t record;
        bool operator<(const CategoryLink& other) const {
            return std::tie(category, target, record) <
                   std::tie(other.category, other.target, other.record);
        }
    };
    std::vector<CategoryLink> links;
    for (std::size_t at = 0; at < survey_.links.size(); ++at) {
        const catalogue::LinkRecord& link = survey_.links[at];
        if (survey_.listing[at] != catalogue::Listing::listed) {
            continue;
        }
        // Only targets above 0 are kept, so repeated links to the main category are not reported.
        const std::int64_t target =
            catalogue::whole_target(catalogue::field_text(link.address), survey_.category_count);
        if (target > 0) {
            links.push_back({link.category, target, static_cast<std::int64_t>(at) + 1});
        }
    }
    // Sorting puts links with the same category and target side by side in record order, so
    // comparing neighbours finds each repeat. If records 9, 4 and 12 all link category 5 from
    // category 2, record 9 is reported against 4 and 12 against 9.
    std::sort(links.begin(), links.end());
    for (std::size_t at = 1; at < links.size(); ++at) {
        const CategoryLink& link = links[at];
        const CategoryLink& before = links[at - 1];
        if (link.category == before.category && link.target == before.target) {
            add(about(link.record, survey_.links[static_cast<std::size_t>(link.record) - 1]) +
                "links category " + std::to_string(link.target) + " again, as record " +
                std::to_string(before.record) +
                " in the same category does, so the menu lists it twice; delete one of them");
        }
    }
}

// The aliases of the alias folder that no link names, such as an import
// stopped before its links were written leaves.
void Report::unused_aliases() {
    const std::filesystem::path folder = options_.game_directory / catalogue::kAliasFolder;
    const catalogue::WorldLookup::Directory& listed = lookup_.listing(folder.string());
    std::vector<std::string> unused;
    for (const catalogue::WorldLookup::Entry& entry : listed.entries) {
        if (!aliases_used_.contains(catalogue::upper_case(entry.name))) {
            unused.push_back(entry.name);
        }
    }
    // Sorted so that the report does not hang on the order in which the folder was listed.
    std::sort(unused.begin(), unused.end());
    for (const std::string& name : unused) {
        add(console::utf8::printable_file_name(std::string(catalogue::kAliasFolder) + "/" + name) +
            ": an alias no link uses (an import stopped before its links leaves such); run"
            " quorvel import on its world's folder, which links the world through it, or delete"
            " it");
    }
}

// The bytes left after the whole records tell of a partial one; 0 means the file ends evenly. With
// 3 whole records of 100 bytes and 20 bytes over, the line names record 4, 20 of 100 bytes, and a
// cut to 300.
void Report::partials() {
    const auto partial = [&](const char* file, std::uint64_t bytes, std::size_t whole,
                             std::size_t record_size) {
        if (bytes != 0) {
            add(std::string(file) + ": ends in a partial record " + std::to_string(whole + 1) +
                " (" + std::to_string(bytes) + " of " + std::to_string(record_size) +
                " bytes), which is never read; cut it off with truncate -s " +
                std::to_string(whole * record_size) + " " + file);
        }
    };
    partial(catalogue::kCategoryFileName, survey_.partial_category_bytes(),
            survey_.categories.size(), catalogue::kCategoryRecordSize);
    // Uses the file's own count of records, not the number of links the survey holds, which may be
    // smaller. With the smaller count the suggested truncate would cut off whole records.
    partial(catalogue::kLinkFileName, survey_.partial_link_bytes(),
            static_cast<std::size_t>(survey_.link_records()), catalogue::kLinkRecordSize);
}

// The world files under the folders that no link the menu lists in a
// category it can reach opens.
void Report::unlinked() {
    // canonical() throws for a path that does not exist; check_catalogue() has tested the game
    // directory and the folders before this runs.
    GatherOptions gather{std::filesystem::canonical(options_.game_directory), {}, true};
    for (const std::filesystem::path& folder : options_.folders) {
        gather.folders.push_back(std::filesystem::canonical(folder));
    }
    if (gather.folders.empty()) {
        gather.folders.push_back(gather.game);
    }
    // A copy, so that links in categories the menu cannot reach can be marked deleted for
    // linked_worlds() without changing the survey the report refers to.
    Survey reachable = survey_;
    for (std::size_t at = 0; at < reachable.links.size(); ++at) {
        const std::int16_t category = reachable.links[at].category;
        // The listing is tested first because the category is used as an index: a negative one,
        // cast to an unsigned type, would read far out of bounds. A listed record is taken to have
        // a category within range.
        if (reachable.listing[at] != catalogue::Listing::listed ||
            !reachable.reached[static_cast<std::size_t>(category)]) {
            reachable.listing[at] = catalogue::Listing::deleted;
        }
    }
    const LinkedWorlds linked = linked_worlds(reachable, gather.game);
    std::ostringstream ignored;
    // Gathering writes to this discarded stream with progress off, so that its messages do not mix
    // with the report's lines or go uncounted.
    ToolOutput quiet{ignored, ignored, output_.charset, false};
    const Gathered gathered = gather_worlds(gather, quiet);
    // A std::function rather than a plain lambda, because it calls itself by name for the folders
    // beneath.
    const std::function<void(const Folder&)> walk = [&](const Folder& folder) {
        for (const World& world : folder.worlds) {
            if (!linked.contains(world.id)) {
                add(console::utf8::printable_file_name(world.path) +
                    ": a world no listed link opens; run quorvel import on its folder to link it");
            }
        }
        for (const Folder& child : folder.children) {
            walk(child);
        }
    };
    for (const Folder& top : gathered.tops) {
        walk(top);
    }
    // A folder that was not read counts as a problem too: worlds beneath it were never compared,
    // and silence would suggest they are all linked.
    for (const NotRead& unread : gathered.not_read) {
        add(console::utf8::printable_file_name(unread.path) + ": " + unread.reason +
            "; no world beneath it is looked for: make it readable, or name the folder a link"
            " leads to as a FOLDER");
    }
}

// Comes last, as it prints the total. The status it returns tells a catalogue with problems from
// one without, and both from a check that could not run.
int Report::finish() {
    std::ostream& out = output_.out;
    if (problems_ == 0) {
        out << "No problems found.\n";
        return kSuccess;
    }
    out << problems_ << (problems_ == 1 ? " problem" : " problems") << " found.\n";
    return kReported;
}

}  // namespace

// Tests the folders given before it opens the catalogue, and does so even when unlinked worlds are
// not asked for, so a mistyped folder fails with a message and no partial report.
int check_catalogue(const std::filesystem::path& catalogue_directory, const CheckOptions& options,
                    ToolOutput& output) {
    const console::FailureReport say(output.err, "check");
    if (!is_game_directory(options.game_directory, say)) {
        return kFailed;
    }
    for (const std::filesystem::path& folder : options.folders) {
        if (!console::is_directory(folder.c_str())) {
            say(console::utf8::printable_file_name(folder.string()) +
                " is not a folder that exists");
            return kFailed;
        }
    }
    catalogue::Catalogue catalogue(catalogue_directory, catalogue::RecordFile::Access::read_only);
    const Survey catalogue_survey = survey(catalogue);
    Report report(catalogue_survey, options, output);
    // First of the checks, since it gathers the alias names unused_aliases() needs.
    report.links(catalogue);
    report.unreached();
    report.hollow();
    report.twice();
    report.unused_aliases();
    report.partials();
    // Done only on request: it walks whole folder trees, where the other checks need little beyond
    // the survey and the world lookup.
    if (options.unlinked) {
        report.unlinked();
    }
    return report.finish();
}

}  // namespace quorvel::tools
