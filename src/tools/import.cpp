// `quorvel import`: links the worlds of a folder into a category chain of
// the catalogue. Everything is planned first, from the world headers and one
// survey of the catalogue, and only then written, record by record in an
// order that keeps every record whole and every world written reachable:
// a category record before the link that leads to it, that link before the
// category's worlds. A dry run prints the plan and writes nothing.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "catalogue/category_view.hpp"
#include "catalogue/records.hpp"
#include "console/ending/ending.hpp"
#include "launch/launch_batch.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"
#include "tools/world_header.hpp"
#include "tools/world_lookup.hpp"

namespace quorvel::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMoreName = "More ...";
constexpr std::string_view kSuperZztMark = " (SZT)";
constexpr std::string_view kCategoryLinkPrefix = "%c";
// A category of the chain holds this many worlds; its last listed position
// is kept for the link to the next category.
constexpr std::size_t kWorldsPerCategory = catalogue::kViewCapacity - 1;
constexpr std::int64_t kLastCategory = 32767;  // a link's category field is 16-bit
// A progress line is worth showing from this many files on, every so many.
constexpr std::size_t kProgressFrom = 500;
constexpr std::size_t kProgressEvery = 100;
// Links written with one transfer at most: few enough that a full disk
// loses little of what could have been written.
constexpr std::size_t kRunRecords = 128;

struct DirectoryClose {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           upper_case(name.substr(name.size() - suffix.size())) == suffix;
}

bool is_world_file_name(std::string_view name) {
    return ends_with_ignoring_case(name, ".ZZT") || ends_with_ignoring_case(name, ".SZT");
}

// Reads up to kHeaderBytes from the start of the file; the count read, or
// the errno of the failure as a negative number.
long read_head(const std::string& path, std::array<unsigned char, kHeaderBytes>& head) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    std::size_t done = 0;
    while (done < head.size()) {
        const ssize_t got = ::read(fd, head.data() + done, head.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return -error;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return static_cast<long>(done);
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Header text the screen can show as a name: no control byte, not blank.
bool is_printable_name(std::string_view name) {
    constexpr unsigned char kFirstPrintable = 0x20;
    constexpr unsigned char kDelete = 0x7F;
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           const auto byte = static_cast<unsigned char>(c);
                           return byte >= kFirstPrintable && byte != kDelete;
                       }) &&
           !trimmed(name).empty();
}

// `base` cut so that it and `suffix` fit a name field.
std::string fitted_name(std::string_view base, std::string_view suffix) {
    const std::size_t room = catalogue::kNameWidth - suffix.size();
    std::string name(base.substr(0, room));
    name.erase(name.find_last_not_of(' ') + 1);
    return name.append(suffix);
}

std::string chain_category_name(std::string_view name, std::size_t index) {
    if (index == 0) {
        return fitted_name(name, "");
    }
    return fitted_name(name, " (" + std::to_string(index + 1) + ")");
}

// The key additions are sorted by: the name in lower case without a leading
// article.
std::string sort_key(std::string_view name) {
    std::string key = upper_case(trimmed(name));
    for (const std::string_view article : {"THE ", "A ", "AN "}) {
        if (key.starts_with(article) && key.size() > article.size()) {
            key.erase(0, article.size());
            break;
        }
    }
    return key;
}

struct World {
    std::string file;  // its name in the folder
    std::string name;  // the link's name, catalogue bytes
    std::string address;
    std::string key;
};

// One record to write.
struct Step {
    enum class Kind { category, link };
    Kind kind = Kind::link;
    std::int64_t record = 0;  // the category number, or the link's record
    catalogue::CategoryRecord category;
    catalogue::LinkRecord link;
    const World* world = nullptr;  // the world a link is for; nullptr for a category link
};

Step link_step(std::int64_t record, const catalogue::LinkRecord& link,
               const World* world = nullptr) {
    Step step;
    step.record = record;
    step.link = link;
    step.world = world;
    return step;
}

catalogue::LinkRecord make_link(std::string_view name, std::int64_t category,
                                std::string_view address) {
    catalogue::LinkRecord link;
    catalogue::set_field(link.name, name);
    link.category = static_cast<std::int16_t>(category);
    catalogue::set_field(link.address, address);
    return link;
}

std::string category_address(std::int64_t number) {
    return std::string(kCategoryLinkPrefix) + std::to_string(number);
}

// The link records new links go to: deleted slots first, in record order,
// then the records past the file's end, never past the last one the list
// can hold.
class Slots {
  public:
    explicit Slots(const Survey& survey) {
        for (std::size_t at = 0; at < survey.links.size(); ++at) {
            if (survey.listing[at] == Listing::deleted &&
                static_cast<std::int64_t>(at) + 1 <= catalogue::kLastListableRecord) {
                free_.push_back(static_cast<std::int64_t>(at) + 1);
            }
        }
        next_append_ = static_cast<std::int64_t>(survey.links.size()) + 1;
    }
    std::optional<std::int64_t> take() {
        if (taken_ < free_.size()) {
            return free_[taken_++];
        }
        if (next_append_ > catalogue::kLastListableRecord) {
            return std::nullopt;
        }
        return next_append_++;
    }
    bool empty() const {
        return taken_ >= free_.size() && next_append_ > catalogue::kLastListableRecord;
    }

  private:
    std::vector<std::int64_t> free_;
    std::size_t taken_ = 0;
    std::int64_t next_append_ = 1;
};

// The chain of an earlier import: the lowest-numbered category of the
// name, then each category the one before leads to by its first listed
// "More ..." link. Empty when there is no category of the name.
std::vector<std::int64_t> find_chain(const Survey& found, std::string_view category_name) {
    catalogue::NameField head_name{};
    catalogue::set_field(head_name, chain_category_name(category_name, 0));
    std::vector<std::int64_t> chain;
    for (std::size_t at = 0; at < found.categories.size(); ++at) {
        if (found.categories[at].name == head_name) {
            chain.push_back(static_cast<std::int64_t>(at) + 1);
            break;
        }
    }
    if (chain.empty()) {
        return chain;
    }
    catalogue::NameField more_name{};
    catalogue::set_field(more_name, kMoreName);
    std::vector<std::int64_t> next(found.categories.size() + 1, -1);
    for (std::size_t at = 0; at < found.links.size(); ++at) {
        const catalogue::LinkRecord& link = found.links[at];
        if (found.listing[at] == Listing::listed && link.name == more_name &&
            next[static_cast<std::size_t>(link.category)] < 0) {
            next[static_cast<std::size_t>(link.category)] =
                whole_target(catalogue::field_text(link.address), found.category_count);
        }
    }
    std::vector<bool> seen(next.size(), false);
    seen[static_cast<std::size_t>(chain.back())] = true;
    for (;;) {
        const std::int64_t following = next[static_cast<std::size_t>(chain.back())];
        if (following <= 0 || seen[static_cast<std::size_t>(following)]) {
            return chain;
        }
        seen[static_cast<std::size_t>(following)] = true;
        chain.push_back(following);
    }
}

std::string skip_line(const std::string& file, std::string_view reason) {
    std::string line = "skipped  ";
    line.append(printable_file_name(file)).append(": ").append(reason);
    return line;
}

std::string errno_text(int error) {
    return std::strerror(error);
}

// Where an import reads from and what it names.
struct Source {
    fs::path game;
    fs::path folder;
    std::string prefix;  // the folder relative to the game directory, with "/", or empty
    std::string category_name;
};

std::optional<Source> find_source(const ImportOptions& options, std::ostream& err) {
    std::error_code error;
    if (!fs::is_directory(options.game_directory, error)) {
        err << "quorvel import: the game directory " << options.game_directory.string()
            << " is not a folder that exists\n";
        return std::nullopt;
    }
    const fs::path folder_given = options.folder.value_or(options.game_directory);
    if (!fs::is_directory(folder_given, error)) {
        err << "quorvel import: " << folder_given.string() << " is not a folder that exists\n";
        return std::nullopt;
    }
    Source source{fs::canonical(options.game_directory), fs::canonical(folder_given), {}, {}};
    const fs::path relative = source.folder.lexically_relative(source.game);
    if (relative.empty() || *relative.begin() == "..") {
        err << "quorvel import: " << folder_given.string() << " is outside the game directory "
            << source.game.string()
            << ", so the game could not open its worlds; give the directory that holds it"
               " with --game-dir\n";
        return std::nullopt;
    }
    if (relative != ".") {
        source.prefix = relative.generic_string() + "/";
    }
    source.category_name =
        catalogue_text(options.category.value_or(source.folder.filename().string()));
    if (trimmed(source.category_name).empty()) {
        err << "quorvel import: the category needs a name that is not blank\n";
        return std::nullopt;
    }
    {
        const std::unique_ptr<DIR, DirectoryClose> handle(::opendir(source.folder.c_str()));
        if (!handle) {
            err << "quorvel import: cannot read the folder " << folder_given.string() << ": "
                << errno_text(errno) << "\n";
            return std::nullopt;
        }
    }
    return source;
}

// The worlds of the folder, and a line for each file skipped.
struct Gathered {
    std::vector<World> worlds;
    std::vector<std::string> lines;
    std::size_t files = 0;  // world files found, the skipped ones included
    int status = kSuccess;
};

Gathered gather_worlds(const Source& source, ToolOutput& output) {
    const std::string& prefix = source.prefix;
    std::ostream& err = output.err;
    Gathered gathered;
    // The world files, in the order of their names, from the listing the
    // addresses are then looked up in.
    WorldLookup lookup(source.game);
    const WorldLookup::Directory& in_folder = lookup.listing(source.folder.native());
    std::vector<std::string> files;
    for (const WorldLookup::Entry& entry : in_folder.entries) {
        if (!entry.is_directory && is_world_file_name(entry.name)) {
            files.push_back(entry.name);
        }
    }
    std::sort(files.begin(), files.end());
    gathered.files = files.size();
    // The game finds the folder by the addresses' leading parts, ignoring
    // case (or finds another folder of the same name first), and each world
    // by its last part in the folder's listing.
    const std::optional<WorldLookup::Place> folder_place = lookup.place(prefix + "x");
    const bool folder_found = folder_place && folder_place->directory == source.folder.native();

    std::array<unsigned char, kHeaderBytes> head{};
    const bool show_progress = output.progress && files.size() >= kProgressFrom;
    gathered.worlds.reserve(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string& file = files[index];
        if (show_progress && index % kProgressEvery == 0) {
            err << "\rquorvel import: reading " << index << " of " << files.size() << " files"
                << std::flush;
        }
        const auto skip = [&](const std::string& reason) {
            gathered.lines.push_back(skip_line(prefix + file, reason));
        };
        const long got = read_head(source.folder.native() + "/" + file, head);
        if (got < 0) {
            const std::string reason =
                "cannot be read (" + errno_text(static_cast<int>(-got)) + ")";
            err << "quorvel import: " << printable_file_name(prefix + file) << " " << reason
                << "\n";
            skip(reason);
            gathered.status = kReported;
            continue;
        }
        const HeaderVerdict verdict = judge_header(
            std::span<const unsigned char>(head.data(), static_cast<std::size_t>(got)));
        if (!verdict.is_world) {
            skip(verdict.reason);
            continue;
        }
        const std::string_view stem = std::string_view(file).substr(0, file.size() - 4);
        const std::string_view mark = verdict.kind == WorldKind::super_zzt ? kSuperZztMark : "";
        const std::string base =
            is_printable_name(verdict.name) ? trimmed(verdict.name) : catalogue_text(stem);
        World world{file, fitted_name(base, mark), {}, {}};
        world.key = sort_key(world.name);

        // The address the game is given: without ".ZZT" for a ZZT world,
        // which the game adds, unless the game would then open another file.
        std::optional<std::string> address;
        const bool drop_extension =
            verdict.kind == WorldKind::zzt && ends_with_ignoring_case(file, ".ZZT");
        const std::string full = prefix + file;
        const auto opens_this_file = [&](std::string_view name) {
            const WorldLookup::Entry* opened = WorldLookup::world_in(in_folder, name);
            return folder_found && opened != nullptr && opened->name == file;
        };
        // A name ending in a blank would lose it in the address field.
        if (drop_extension && !stem.empty() && stem.back() != ' ' && opens_this_file(stem)) {
            address = prefix + std::string(stem);
        } else if (opens_this_file(file)) {
            address = full;
        }
        if (full.size() > catalogue::kAddressWidth &&
            (!address || address->size() > catalogue::kAddressWidth)) {
            skip("its address " + printable_file_name(address.value_or(full)) + " has " +
                 std::to_string(address.value_or(full).size()) +
                 " characters; a link's address holds 40");
            continue;
        }
        if (!launch::can_launch(full)) {
            skip("its name holds a control character that the launch batch refuses");
            continue;
        }
        if (!address) {
            skip("the game, which ignores case, would open another file of the same name");
            continue;
        }
        if (address->back() == ' ') {
            skip("its name ends in a blank, which a link's address cannot keep");
            continue;
        }
        if (address->starts_with(kCategoryLinkPrefix)) {
            skip("its address would read as a link to a category (it starts with %c)");
            continue;
        }
        world.address = *address;
        gathered.worlds.push_back(std::move(world));
    }
    if (show_progress) {
        err << "\r" << std::string(60, ' ') << "\r" << std::flush;
    }
    return gathered;
}

struct Plan {
    std::vector<Step> steps;
    std::size_t already = 0;  // worlds linked before
    std::size_t left = 0;     // worlds that found no room
};

// The records to write: the chain's categories and their links first where
// they are new, then the worlds sorted by name, in the chain's last category
// and the ones added after it.
Plan plan_import(const Survey& found, const Source& source, const std::vector<World>& worlds,
                 std::vector<std::string>& lines) {
    const std::string& category_name = source.category_name;
    Plan plan;
    std::vector<Step>& steps = plan.steps;
    std::vector<std::int64_t> chain = find_chain(found, category_name);
    std::vector<std::size_t> links_in(found.categories.size() + 1, 0);
    for (const catalogue::LinkRecord& link : found.links) {
        if (link.category >= 0 && link.category <= found.last_category()) {
            ++links_in[static_cast<std::size_t>(link.category)];
        }
    }
    // What the chain's categories hold already, by address.
    std::vector<bool> in_chain(found.categories.size() + 1, false);
    for (const std::int64_t category : chain) {
        in_chain[static_cast<std::size_t>(category)] = true;
    }
    std::unordered_map<std::string, std::int64_t> present;
    for (std::size_t at = 0; at < found.links.size(); ++at) {
        const catalogue::LinkRecord& link = found.links[at];
        if (found.listing[at] != Listing::deleted && link.category >= 0 &&
            link.category <= found.last_category() &&
            in_chain[static_cast<std::size_t>(link.category)]) {
            present.try_emplace(std::string(address_text(catalogue::field_text(link.address))),
                                static_cast<std::int64_t>(at) + 1);
        }
    }

    std::vector<const World*> additions;
    for (const World& world : worlds) {
        const auto there = present.find(world.address);
        if (there != present.end()) {
            lines.push_back("present  " + printable_file_name(source.prefix + world.file) +
                            ": already linked, record " + std::to_string(there->second));
            ++plan.already;
            continue;
        }
        additions.push_back(&world);
    }
    std::stable_sort(additions.begin(), additions.end(), [](const World* a, const World* b) {
        return std::tie(a->key, a->name, a->address) < std::tie(b->key, b->name, b->address);
    });

    steps.reserve(additions.size() + 2);
    Slots slots(found);
    std::int64_t next_category = found.last_category() + 1;
    const auto new_category = [&](std::size_t index) -> std::optional<std::int64_t> {
        if (next_category > kLastCategory) {
            return std::nullopt;
        }
        Step step;
        step.kind = Step::Kind::category;
        step.record = next_category;
        catalogue::set_field(step.category.name, chain_category_name(category_name, index));
        steps.push_back(step);
        return next_category++;
    };
    const std::string kLinkFileFull =
        "the link file is full: links past record 32767 are never listed";
    const std::string kCategoryFileFull =
        "the category file holds 32767 categories, the most a link can name";
    std::string stop_reason;  // why the worlds still to add cannot be
    std::size_t room = 0;     // worlds the chain's last category still takes
    std::size_t held = 0;     // links the chain's last category holds
    if (!additions.empty()) {
        // The head of the chain, linked from the main category unless some
        // link already leads there.
        const bool reached = !chain.empty() && found.reached[static_cast<std::size_t>(chain[0])];
        if (!reached && links_in[0] >= catalogue::kViewCapacity) {
            stop_reason =
                "the main category already lists 100 links, so a link to the category would"
                " never be listed";
        } else if (!reached && slots.empty()) {
            stop_reason = kLinkFileFull;
        } else if (chain.empty()) {
            if (const auto made = new_category(0)) {
                chain.push_back(*made);
            } else {
                stop_reason = kCategoryFileFull;
            }
        } else {
            held = links_in[static_cast<std::size_t>(chain.back())];
        }
        if (stop_reason.empty() && !reached) {
            steps.push_back(
                link_step(*slots.take(), make_link(chain_category_name(category_name, 0),
                                                   kMainCategory, category_address(chain[0]))));
        }
        room = held < kWorldsPerCategory ? kWorldsPerCategory - held : 0;
    }
    for (const World* world : additions) {
        if (stop_reason.empty() && room == 0) {
            // The next category of the chain, and its "More ..." link as the
            // last category's hundredth position at most.
            if (held >= catalogue::kViewCapacity) {
                stop_reason = "category " + std::to_string(chain.back()) +
                              " already lists 100 links, so no link to a next category fits";
            } else if (slots.empty()) {
                stop_reason = kLinkFileFull;
            } else if (const auto made = new_category(chain.size())) {
                steps.push_back(link_step(
                    *slots.take(), make_link(kMoreName, chain.back(), category_address(*made))));
                chain.push_back(*made);
                held = 0;
                room = kWorldsPerCategory;
            } else {
                stop_reason = kCategoryFileFull;
            }
        }
        std::optional<std::int64_t> slot;
        if (stop_reason.empty()) {
            slot = slots.take();
            if (!slot) {
                stop_reason = kLinkFileFull;
            }
        }
        if (!slot) {
            lines.push_back(skip_line(source.prefix + world->file, stop_reason));
            ++plan.left;
            continue;
        }
        steps.push_back(
            link_step(*slot, make_link(world->name, chain.back(), world->address), world));
        --room;
        ++held;
    }

    return plan;
}

// The line of each step, made in one buffer and written at once: an import
// of thousands of worlds prints thousands of them.
class StepLines {
  public:
    StepLines(std::ostream& out, const std::string& prefix, Charset charset)
        : out_(out), prefix_(prefix), charset_(charset) {}

    void print(const Step& step) {
        line_.clear();
        if (step.kind == Step::Kind::category) {
            line_.append("category ");
            append_number(step.record);
            line_.append(" \"")
                .append(shown(trimmed(catalogue::field_text(step.category.name)), charset_))
                .append("\" made\n");
        } else {
            if (step.world == nullptr) {
                line_.append("link     \"")
                    .append(shown(trimmed(catalogue::field_text(step.link.name)), charset_))
                    .append("\" to ")
                    .append(address_text(catalogue::field_text(step.link.address)));
            } else {
                line_.append("added    ")
                    .append(printable_file_name(prefix_ + step.world->file))
                    .append(" as \"")
                    .append(shown(step.world->name, charset_))
                    .append("\" (")
                    .append(step.world->address)
                    .append(")");
            }
            line_.append(" in category ");
            append_number(step.link.category);
            line_.append(", record ");
            append_number(step.record);
            line_.append("\n");
        }
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        added += step.world != nullptr ? 1 : 0;
    }

    std::size_t added = 0;  // worlds printed as added

  private:
    void append_number(std::int64_t number) {
        std::array<char, 24> digits{};
        const auto [end, ignored] =
            std::to_chars(digits.data(), digits.data() + digits.size(), number);
        line_.append(digits.data(), end);
    }

    std::ostream& out_;
    const std::string& prefix_;
    Charset charset_;
    std::string line_;
};

// Writes the steps in order, printing each once it is written. A failure
// ends it through the catalogue's Ending.
void write_plan(catalogue::Catalogue& catalogue, const Survey& found, const Plan& plan,
                StepLines& lines) {
    const std::vector<Step>& steps = plan.steps;
    // Links to consecutive records go in runs, one transfer each; a run
    // stays on one side of the file's old end, so a failure that cuts off
    // what it added beyond the end leaves no record of it behind.
    const auto first_appended = static_cast<std::int64_t>(found.links.size()) + 1;
    std::vector<catalogue::LinkRecord> run;
    for (std::size_t at = 0; at < steps.size();) {
        const Step& step = steps[at];
        if (step.kind == Step::Kind::category) {
            catalogue.write_category(static_cast<double>(step.record), step.category);
            lines.print(step);
            ++at;
            continue;
        }
        std::size_t end = at;
        run.clear();
        while (end < steps.size() && steps[end].kind == Step::Kind::link &&
               run.size() < kRunRecords &&
               steps[end].record == step.record + static_cast<std::int64_t>(run.size()) &&
               (run.empty() || steps[end].record != first_appended)) {
            run.push_back(steps[end].link);
            ++end;
        }
        try {
            catalogue.write_links(static_cast<double>(step.record), run);
        } catch (const console::Ending&) {
            // The run left nothing past the old end. One record at a time,
            // every record that still fits is kept; the first that does not
            // ends the import.
            for (; at < end; ++at) {
                catalogue.write_link(static_cast<double>(steps[at].record), steps[at].link);
                lines.print(steps[at]);
            }
            continue;
        }
        for (; at < end; ++at) {
            lines.print(steps[at]);
        }
    }
    catalogue.flush();
}

}  // namespace

int import_worlds(const fs::path& catalogue_directory, const ImportOptions& options,
                  ToolOutput& output) {
    std::ostream& out = output.out;
    const std::optional<Source> source = find_source(options, output.err);
    if (!source) {
        return kFailed;
    }
    Gathered gathered = gather_worlds(*source, output);

    const catalogue::RecordFile::Access access = options.dry_run
                                                     ? catalogue::RecordFile::Access::read_only
                                                     : catalogue::RecordFile::Access::read_write;
    catalogue::Catalogue catalogue(catalogue_directory, access);
    // One step from the survey to the last write: a program that added a
    // link in between could have it overwritten by a slot the plan took as
    // free.
    const catalogue::CatalogueLock lock(catalogue);
    const Survey found = survey(catalogue);
    const Plan plan = plan_import(found, *source, gathered.worlds, gathered.lines);

    for (const std::string& line : gathered.lines) {
        out << line << "\n";
    }
    const std::size_t skipped = gathered.files - gathered.worlds.size() + plan.left;
    StepLines lines(out, source->prefix, output.charset);
    const auto total = [&] {
        out << lines.added << " added, " << plan.already << " already there, " << skipped
            << " skipped" << (options.dry_run ? " (a dry run: nothing was written)" : "") << "\n";
    };
    if (options.dry_run) {
        for (const Step& step : plan.steps) {
            lines.print(step);
        }
        total();
        return gathered.status;
    }
    try {
        write_plan(catalogue, found, plan, lines);
    } catch (const console::Ending& ending) {
        total();
        output.err << "quorvel import: writing the catalogue failed (" << ending.text << "); the "
                   << lines.added
                   << " worlds listed as added above were written, each record whole\n";
        return kFailed;
    }
    total();
    return gathered.status;
}

}  // namespace quorvel::tools
