// The target a category link shows with all its links.
#include "catalogue/listing.hpp"

#include <cmath>

#include "catalogue/address.hpp"

namespace quorvel::catalogue {

std::int64_t whole_target(std::string_view address, long double category_count) {
    if (!is_category_link(address)) {
        return -1;
    }
    const CategoryTarget target = category_target(address, category_count);
    if (target.failure || !target.shown || target.name_unreadable ||
        std::trunc(target.target) != target.target) {
        return -1;
    }
    return static_cast<std::int64_t>(target.target);
}

}  // namespace quorvel::catalogue
