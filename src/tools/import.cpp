// `quorvel import`: links the worlds of folder trees into the catalogue, in
// three steps: gather the worlds (import_gather.cpp), shaped into categories
// named after the games (import_names.cpp), plan the records from them and
// one survey of the catalogue (import_plan.cpp), and write the plan
// (import_write.cpp). The catalogue's lock is held from the survey to the
// last write, and nothing is printed while it is held: the lines are kept and
// printed once it is let go, so a reader that stops reading holds up no other
// program. A dry run prints the plan and writes nothing.
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/catalogue_lock.hpp"
#include "console/ending/ending.hpp"
#include "console/posix_io.hpp"
#include "console/screen/utf8.hpp"
#include "tools/import_model.hpp"
#include "tools/survey.hpp"
#include "tools/tools.hpp"

namespace quorvel::tools {

namespace fs = std::filesystem;
using console::utf8::printable_file_name;

namespace {

// Each folder given, checked and made canonical; nullopt after a message.
std::optional<GatherOptions> find_sources(const ImportOptions& options,
                                          const console::FailureReport& say) {
    if (!is_game_directory(options.game_directory, say)) {
        return std::nullopt;
    }
    GatherOptions sources{
        fs::canonical(options.game_directory), {}, options.whole_tree, options.follow_outside};
    std::vector<fs::path> given = options.folders;
    if (given.empty()) {
        given.push_back(options.game_directory);
    }
    for (const fs::path& folder : given) {
        const std::string shown_folder = printable_file_name(folder.string());
        if (!console::is_directory(folder.c_str())) {
            say(shown_folder + " is not a folder that exists");
            return std::nullopt;
        }
        const fs::path canonical = fs::canonical(folder);
        const fs::path relative = canonical.lexically_relative(sources.game);
        if (relative.empty() || *relative.begin() == "..") {
            say(shown_folder + " is outside the game directory " +
                printable_file_name(sources.game.string()) +
                ", so the game could not open its worlds; give the directory that holds it"
                " with --game-dir");
            return std::nullopt;
        }
        if (!console::open_directory(canonical.c_str())) {
            say("cannot read the folder " + shown_folder + ": " + std::strerror(errno));
            return std::nullopt;
        }
        sources.folders.push_back(canonical);
    }
    return sources;
}

// The top folders as the plan takes them: each under its own name, or under
// the name given; several under one category of the name given.
std::optional<std::vector<Folder>> top_folders(std::vector<Folder> tops,
                                               const ImportOptions& options,
                                               const console::FailureReport& say) {
    if (!options.category) {
        return tops;
    }
    const std::string name = catalogue_text(*options.category);
    if (name.find_first_not_of(' ') == std::string::npos) {
        say("the category needs a name that is not blank");
        return std::nullopt;
    }
    // One folder with worlds among those given is that folder, so that
    // the category named holds no lone category link.
    if (tops.size() <= 1) {
        for (Folder& top : tops) {
            top.name = name;
        }
        return tops;
    }
    // Under the name given, each folder of one world is named after it as
    // any folder merged into its parent's category is.
    std::vector<Folder> one(1);
    one.front().name = name;
    one.front().children = std::move(tops);
    for (Folder& top : one.front().children) {
        name_after_folder(top);
    }
    return one;
}

struct Outcome {
    std::string lines;
    std::size_t added = 0;
    std::string failure;  // why writing stopped, or empty
};

Outcome plan_and_write(catalogue::Catalogue& catalogue, const GatherOptions& sources,
                       const std::vector<Folder>& tops, const ImportOptions& options,
                       ToolOutput& output, Plan& plan) {
    Outcome outcome;
    // One step from the survey to the last write: a program that added a
    // link in between could have it overwritten by a slot the plan took as
    // free.
    const catalogue::CatalogueLock lock(catalogue);
    const Survey catalogue_survey = survey(catalogue);
    plan = plan_import(catalogue_survey, sources.game, tops);
    StepLines lines(output.charset);
    if (options.dry_run) {
        for (const Step& step : plan.steps) {
            lines.add(step);
        }
    } else {
        try {
            write_plan(catalogue, catalogue_survey, sources.game, plan, lines);
        } catch (const console::Ending& ending) {
            outcome.failure = ending.text;
        } catch (const FileFailure& failure) {
            outcome.failure = file_failure_text(failure.code, failure.path);
        }
    }
    outcome.lines = lines.text();
    outcome.added = lines.added();
    return outcome;
}

}  // namespace

int import_worlds(const fs::path& catalogue_directory, const ImportOptions& options,
                  ToolOutput& output) {
    std::ostream& out = output.out;
    const console::FailureReport say(output.err, "import");
    const std::optional<GatherOptions> sources = find_sources(options, say);
    if (!sources) {
        return kFailed;
    }
    Gathered gathered = gather_worlds(*sources, output);
    shape_folders(gathered.tops);
    const std::optional<std::vector<Folder>> tops =
        top_folders(std::move(gathered.tops), options, say);
    if (!tops) {
        return kFailed;
    }
    const catalogue::RecordFile::Access access = options.dry_run
                                                     ? catalogue::RecordFile::Access::read_only
                                                     : catalogue::RecordFile::Access::read_write;
    catalogue::Catalogue catalogue(catalogue_directory, access);
    Plan plan;
    const Outcome outcome = plan_and_write(catalogue, *sources, *tops, options, output, plan);

    for (const std::string& line : gathered.lines) {
        out << line << "\n";
    }
    out << plan.lines;
    out << outcome.lines;
    const std::size_t skipped = gathered.files - gathered.worlds + gathered.passed_over + plan.left;
    out << outcome.added << " added, " << plan.already << " already there, " << skipped
        << " skipped";
    if (!gathered.not_read.empty()) {
        out << ", " << gathered.not_read.size() << " not read or not followed";
    }
    out << (options.dry_run ? " (a dry run: nothing was written)" : "") << "\n";
    if (!outcome.failure.empty()) {
        out << std::flush;
        say("writing the catalogue failed (" + outcome.failure + "); the " +
            std::to_string(outcome.added) +
            " worlds listed as added above were written, each record whole");
        return kFailed;
    }
    if (plan.left > 0) {
        out << std::flush;
        say(std::to_string(plan.left) + (plan.left == 1 ? " world found" : " worlds found") +
            " no room in the catalogue (see the lines marked skipped)");
        return kFailed;
    }
    return gathered.not_read.empty() ? kSuccess : kNotImported;
}

}  // namespace quorvel::tools
