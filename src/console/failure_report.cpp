// Writing a tool's failure line.
#include "console/failure_report.hpp"

#include <ostream>

namespace quorvel::console {

void FailureReport::operator()(std::string_view what) const {
    err_ << "quorvel" << (tool_.empty() ? "" : " ") << tool_ << ": " << what << "\n" << std::flush;
}

}  // namespace quorvel::console
