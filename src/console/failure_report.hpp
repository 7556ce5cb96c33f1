// How each command-line tool of the program (the catalogue tools and
// `quorvel play`) says what went wrong: one line on its error stream,
// "quorvel TOOL: " and what happened, flushed at once so that it comes
// before anything a game started after it writes there.
#pragma once

#include <iosfwd>
#include <string_view>

namespace quorvel::console {

class FailureReport {
  public:
    FailureReport(std::ostream& err, std::string_view tool) : err_(err), tool_(tool) {}

    // Writes the line "quorvel TOOL: `what`" ("quorvel: `what`" for the
    // program itself, an empty TOOL).
    void operator()(std::string_view what) const;

    // The stream the lines go to, for what follows a line (a hint).
    std::ostream& stream() const { return err_; }

  private:
    std::ostream& err_;
    std::string_view tool_;
};

}  // namespace quorvel::console
