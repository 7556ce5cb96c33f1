// `quorvel list`: the whole catalogue, category by category, with what the
// menu never lists marked; or, with --tsv, one line per record for scripts.
// Records past 32,767 are read and printed block by block, after the rest.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/address.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/records.hpp"
#include "tools/listing_words.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {

namespace {

// The status word of a link for --tsv.
std::string_view link_status(const Survey& survey, const catalogue::LinkRecord& link,
                             catalogue::Listing listing) {
    // A listed link can still sit in a category that no path from the main one leads to, so
    // reached is asked as a second question. Only listed links get this far, which matters because
    // the category number is used as an index here; a link whose category does not exist has a
    // Listing value of its own.
    if (listing == catalogue::Listing::listed) {
        return survey.reached[static_cast<std::size_t>(link.category)] ? "listed" : "unreached";
    }
    return status_word(listing);
}

// Prints one survey in either form. It holds only references, so the catalogue, the survey and the
// output must outlive it; the catalogue itself is needed because the later links are read from it
// while printing, not taken from the survey.
class Lister {
  public:
    Lister(catalogue::Catalogue& catalogue, const Survey& survey, ToolOutput& output)
        : catalogue_(catalogue), survey_(survey), output_(output), out_(output.out) {}

    void tsv();
    // The listing for reading: category by category, the links of each
    // under it, what the menu never lists marked.
    void readable();

  private:
    // The fill comes off first, so that it is not turned into visible characters along with the
    // text.
    std::string text(std::string_view field) const {
        return shown(catalogue::without_fill(field), output_.charset);
    }
    // Seven columns: file, record, kind, category, name, address, status. The category and partial
    // rows in tsv() leave columns empty to keep the same seven, so a change here has to be made
    // there too.
    void tsv_link(std::int64_t number, const catalogue::LinkRecord& link,
                  catalogue::Listing listing) {
        out_ << catalogue::kLinkFileName << "\t" << number << "\t"
             << (listing == catalogue::Listing::deleted ? "deleted" : "link") << "\t"
             << link.category << "\t" << text(catalogue::field_text(link.name)) << "\t"
             << text(catalogue::field_text(link.address)) << "\t"
             << link_status(survey_, link, listing) << "\n";
    }
    // Takes an index into survey_.links, which is one less than the record's number: links[0] is
    // record 1. Without the mark it passes listed, for which readable_link() adds no reason.
    void link_line(std::size_t at, bool with_mark) {
        readable_link(static_cast<std::int64_t>(at) + 1, survey_.links[at],
                      with_mark ? survey_.listing[at] : catalogue::Listing::listed);
    }
    void readable_link(std::int64_t number, const catalogue::LinkRecord& link,
                       catalogue::Listing mark);
    // Hands each link that the survey does not keep in memory to the given function. Progress goes
    // to the error stream, and only if asked for, so it never mixes with the listing.
    void later_links(const std::function<void(std::int64_t, const catalogue::LinkRecord&,
                                              catalogue::Listing)>& each) {
        const LaterLinks options{output_.progress ? &output_.err : nullptr, "list"};
        for_each_later_link(catalogue_, survey_, options, each);
    }
    void partials();

    catalogue::Catalogue& catalogue_;
    const Survey& survey_;
    ToolOutput& output_;
    std::ostream& out_;
};

void Lister::tsv() {
    // The main category has no record in survey_.categories, so its row is written by hand, as
    // number 0 and always reached.
    out_ << catalogue::kCategoryFileName << "\t0\tcategory\t0\t" << catalogue::kMainCategoryName
         << "\t\treached\n";
    for (std::size_t at = 0; at < survey_.categories.size(); ++at) {
        // categories[0] is category 1, while reached also has a place for the main category and so
        // is indexed by the number, not by at.
        const std::size_t number = at + 1;
        out_ << catalogue::kCategoryFileName << "\t" << number << "\tcategory\t" << number << "\t"
             << text(catalogue::field_text(survey_.categories[at].name)) << "\t\t"
             << (survey_.reached[number] ? "reached" : "unreached") << "\n";
    }
    // The bytes of an unfinished last record are reported under the number it would have had:
    // after 5 whole categories, record 6, with the byte count in the status column.
    if (const std::uint64_t partial = survey_.partial_category_bytes(); partial != 0) {
        out_ << catalogue::kCategoryFileName << "\t" << survey_.categories.size() + 1
             << "\tpartial\t\t\t\t" << partial << "\n";
    }
    for (std::size_t at = 0; at < survey_.links.size(); ++at) {
        tsv_link(static_cast<std::int64_t>(at) + 1, survey_.links[at], survey_.listing[at]);
    }
    later_links([&](std::int64_t number, const catalogue::LinkRecord& link,
                    catalogue::Listing listing) { tsv_link(number, link, listing); });
    // Counts from link_records() rather than links.size(), because the later links just printed
    // also come before the partial record.
    if (const std::uint64_t partial = survey_.partial_link_bytes(); partial != 0) {
        out_ << catalogue::kLinkFileName << "\t" << survey_.link_records() + 1
             << "\tpartial\t\t\t\t" << partial << "\n";
    }
}

// A link's line: its record, its name in its 30 columns (every byte shows
// as one character), its address, and why the menu never lists it.
void Lister::readable_link(std::int64_t number, const catalogue::LinkRecord& link,
                           catalogue::Listing mark) {
    const std::string_view name = catalogue::without_fill(catalogue::field_text(link.name));
    std::string line = "  " + std::to_string(number);
    // Pads to 8 columns but never cuts: record 12 gives 4 characters and gets 4 spaces, while a
    // 7-digit number makes 9 and stays whole, since resize() to a smaller size would drop digits.
    line.resize(std::max<std::size_t>(line.size(), 8), ' ');
    // The padding is counted from the raw bytes, not from the shown text, which may take several
    // bytes for one character. A name of 12 bytes gets 18 spaces. The name must not be longer than
    // kNameWidth, or the unsigned difference wraps round.
    line += "  " + shown(name, output_.charset) +
            std::string(catalogue::kNameWidth - name.size(), ' ') + "  " +
            text(catalogue::field_text(link.address));
    if (mark != catalogue::Listing::listed) {
        line += "  [" + listing_reason(mark, link.category, survey_) + "]";
    }
    out_ << line << "\n";
}

void Lister::readable() {
    // Slot 0 is the main category, hence the one extra. The lists hold indexes into survey_.links,
    // from which link_line() finds both the record number and the listing.
    std::vector<std::vector<std::size_t>> members(survey_.categories.size() + 1);
    std::vector<std::size_t> homeless;
    std::vector<std::size_t> deleted;
    for (std::size_t at = 0; at < survey_.links.size(); ++at) {
        const std::int16_t category = survey_.links[at].category;
        // Tested first, so that a deleted slot goes to its own section whatever its category field
        // holds.
        if (survey_.listing[at] == catalogue::Listing::deleted) {
            deleted.push_back(at);
        } else if (category >= 0 && category <= survey_.last_category()) {
            members[static_cast<std::size_t>(category)].push_back(at);
        } else {
            // Negative numbers and those above the last category: if that is 3, links of -1 and 4
            // come here. They must not reach the cast above, where they would index outside
            // members.
            homeless.push_back(at);
        }
    }
    for (std::size_t number = 0; number < members.size(); ++number) {
        out_ << "Category " << number << "  "
             << (number == 0 ? std::string(catalogue::kMainCategoryName)
                             : text(catalogue::field_text(survey_.categories[number - 1].name)));
        out_ << (survey_.reached[number] ? "" : "  [no link from the main category reaches it]")
             << "\n";
        for (const std::size_t at : members[number]) {
            link_line(at, true);
        }
        if (members[number].empty()) {
            out_ << "  (no links)\n";
        }
    }
    // Prints the title only when there are links to go under it.
    const auto section = [&](const char* title, const std::vector<std::size_t>& links, bool mark) {
        if (!links.empty()) {
            out_ << title << "\n";
            for (const std::size_t at : links) {
                link_line(at, mark);
            }
        }
    };
    section("Links of categories that are not in the catalogue", homeless, true);
    section("Deleted slots (reused by the next new links)", deleted, false);
    // The later links arrive one at a time, so whether there are any is known only when the first
    // comes; that one prints the title.
    bool titled = false;
    later_links(
        [&](std::int64_t number, const catalogue::LinkRecord& link, catalogue::Listing listing) {
            out_ << (titled ? "" : "Records past 32767, which the menu never lists\n");
            titled = true;
            readable_link(number, link, listing);
        });
    partials();
}

void Lister::partials() {
    if (const std::uint64_t partial = survey_.partial_category_bytes(); partial != 0) {
        out_ << catalogue::kCategoryFileName << " ends in a partial record "
             << survey_.categories.size() + 1 << " (" << partial << " of "
             << catalogue::kCategoryRecordSize << " bytes)\n";
    }
    if (const std::uint64_t partial = survey_.partial_link_bytes(); partial != 0) {
        out_ << catalogue::kLinkFileName << " ends in a partial record "
             << survey_.link_records() + 1 << " (" << partial << " of "
             << catalogue::kLinkRecordSize << " bytes)\n";
    }
}

}  // namespace

int list_catalogue(const std::filesystem::path& catalogue_directory, const ListOptions& options,
                   ToolOutput& output) {
    catalogue::Catalogue catalogue(catalogue_directory, catalogue::RecordFile::Access::read_only);
    // The survey is taken once, before any output, and both forms print from it.
    const Survey catalogue_survey = survey(catalogue);
    Lister lister(catalogue, catalogue_survey, output);
    if (options.tsv) {
        lister.tsv();
    } else {
        lister.readable();
    }
    return kSuccess;
}

}  // namespace quorvel::tools
