// The last step of an import: writing the plan. The aliases first, then the
// category records, then the links in the plan's order, which puts each
// category link before the entries of the category it leads to; so an import
// cut short at any write leaves every world it linked reachable, and at most
// empty categories that the next import takes up again by their names.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "catalogue/world_lookup.hpp"
#include "console/ending/ending.hpp"
#include "console/posix_io.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/utf8.hpp"
#include "tools/import_model.hpp"

namespace quorvel::tools {

namespace fs = std::filesystem;
using console::utf8::printable_file_name;

namespace {

// Links written with one transfer at most: few enough that a full disk
// loses little of what could have been written.
constexpr std::size_t kRunRecords = 128;

// The alias folder, made and opened when the first alias is to be made, so
// that each alias is made by its name in the open folder.
class AliasFolder {
  public:
    explicit AliasFolder(const fs::path& game) : path_(game / catalogue::kAliasFolder) {}
    ~AliasFolder() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    AliasFolder(const AliasFolder&) = delete;
    AliasFolder& operator=(const AliasFolder&) = delete;

    void make(const Step& step) {
        if (fd_ < 0) {
            std::error_code made;
            fs::create_directories(path_, made);
            if (made) {
                throw FileFailure{made, path_};
            }
            fd_ = console::open_file(path_.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd_ < 0) {
                throw FileFailure{std::error_code(errno, std::generic_category()), path_};
            }
        }
        const std::string target = std::string(catalogue::kAliasTargetPrefix) + step.world->path;
        if (::symlinkat(target.c_str(), fd_, step.alias.c_str()) != 0) {
            throw FileFailure{std::error_code(errno, std::generic_category()), path_ / step.alias};
        }
    }

  private:
    fs::path path_;
    int fd_ = -1;
};

// The categories made, numbered one after another from steps[at] on, in
// one transfer; the index of the step after them.
std::size_t write_categories(catalogue::Catalogue& catalogue, const std::vector<Step>& steps,
                             std::size_t at, StepLines& lines) {
    std::vector<catalogue::CategoryRecord> records;
    std::size_t end = at;
    while (end < steps.size() && steps[end].kind == Step::Kind::category &&
           steps[end].record == steps[at].record + static_cast<std::int64_t>(records.size())) {
        records.push_back(steps[end].category);
        ++end;
    }
    catalogue.write_categories(static_cast<double>(steps[at].record), records);
    for (; at < end; ++at) {
        lines.add(steps[at]);
    }
    return end;
}

// Whether every byte is printable ASCII, which both filters leave as it is.
bool plain_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return console::ascii::is_printable(static_cast<unsigned char>(c));
    });
}

}  // namespace

void append_file_name(std::string& out, std::string_view name) {
    if (plain_ascii(name)) {
        out.append(name);
    } else {
        out.append(printable_file_name(name));
    }
}

void append_shown(std::string& out, std::string_view bytes, Charset charset) {
    if (plain_ascii(bytes)) {
        out.append(bytes);
    } else {
        out.append(shown(bytes, charset));
    }
}

void StepLines::add(const Step& step) {
    const auto number = [&](std::int64_t value) {
        std::array<char, 24> digits{};
        const auto [end, ignored] =
            std::to_chars(digits.data(), digits.data() + digits.size(), value);
        text_.append(digits.data(), end);
    };
    switch (step.kind) {
        case Step::Kind::alias:
            text_.append("alias    ")
                .append(catalogue::kAliasFolder)
                .append("/")
                .append(step.alias)
                .append(" for ");
            append_file_name(text_, step.world->path);
            text_.append("\n");
            return;
        case Step::Kind::category:
            text_.append("category ");
            number(step.record);
            text_.append(" \"");
            append_shown(text_, catalogue::without_fill(catalogue::field_text(step.category.name)),
                         charset_);
            text_.append("\" made\n");
            return;
        case Step::Kind::link:
            break;
    }
    const std::string_view address =
        catalogue::without_fill(catalogue::field_text(step.link.address));
    const std::string_view name = catalogue::without_fill(catalogue::field_text(step.link.name));
    if (step.world == nullptr) {
        text_.append("link     \"");
        append_shown(text_, name, charset_);
        text_.append("\" to ").append(address);
    } else {
        text_.append("added    ");
        append_file_name(text_, step.world->path);
        text_.append(" as \"");
        append_shown(text_, name, charset_);
        text_.append("\" (");
        append_file_name(text_, address);
        text_.append(")");
        ++added_;
    }
    text_.append(" in category ");
    number(step.link.category);
    text_.append(", record ");
    number(step.record);
    text_.append("\n");
}

void write_plan(catalogue::Catalogue& catalogue, const Survey& survey, const fs::path& game,
                const Plan& plan, StepLines& lines) {
    const std::vector<Step>& steps = plan.steps;
    // Links to consecutive records go in runs, one transfer each; a run
    // stays on one side of the file's old end, so a failure that cuts off
    // what it added beyond the end leaves no record of it behind.
    const std::int64_t first_appended = survey.link_records() + 1;
    std::vector<catalogue::LinkRecord> run;
    AliasFolder aliases(game);
    for (std::size_t at = 0; at < steps.size();) {
        const Step& step = steps[at];
        if (step.kind == Step::Kind::alias) {
            aliases.make(step);
            lines.add(step);
            ++at;
            continue;
        }
        if (step.kind == Step::Kind::category) {
            at = write_categories(catalogue, steps, at, lines);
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
                lines.add(steps[at]);
            }
            continue;
        }
        for (; at < end; ++at) {
            lines.add(steps[at]);
        }
    }
    catalogue.flush();
}

}  // namespace quorvel::tools
