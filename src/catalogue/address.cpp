// Reading a category link's target. Every number here is a single-precision
// real, as the menu's state holds them; a target is taken as it reads,
// fraction included.
#include "catalogue/address.hpp"

#include <cmath>

#include "console/numbers/read_number.hpp"
#include "console/numbers/reals.hpp"

namespace quorvel::catalogue {

bool is_category_link(std::string_view address) {
    return address.starts_with(kCategoryLinkPrefix);
}

std::string category_address(long long number) {
    return std::string(kCategoryLinkPrefix) + std::to_string(number);
}

CategoryTarget category_target(std::string_view address, long double category_count) {
    CategoryTarget result;
    try {
        result.target =
            console::to_single(console::read_number(address.substr(kCategoryLinkPrefix.size())));
    } catch (const console::Ending& ending) {
        result.failure = ending;
        return result;
    }
    result.shown = result.target >= 0 && static_cast<long double>(result.target) <= category_count;
    // The name is read by the record number the target rounds to (nearest,
    // ties to even); only the main category, exactly 0, has no record.
    result.name_unreadable =
        result.shown && result.target > 0 && std::nearbyint(result.target) == 0;
    return result;
}

std::vector<std::int64_t> first_reached_from(
    const std::vector<std::vector<std::int64_t>>& leads_to) {
    std::vector<std::int64_t> from(leads_to.size(), -1);
    std::vector<std::int64_t> to_visit = {0};
    from[0] = 0;
    for (std::size_t next = 0; next < to_visit.size(); ++next) {
        const std::int64_t category = to_visit[next];
        for (const std::int64_t to : leads_to[static_cast<std::size_t>(category)]) {
            if (from[static_cast<std::size_t>(to)] < 0) {
                from[static_cast<std::size_t>(to)] = category;
                to_visit.push_back(to);
            }
        }
    }
    return from;
}

std::vector<bool> reached_from_main(const std::vector<std::vector<std::int64_t>>& leads_to) {
    const std::vector<std::int64_t> from = first_reached_from(leads_to);
    std::vector<bool> reached(from.size());
    for (std::size_t c = 0; c < from.size(); ++c) {
        reached[c] = from[c] >= 0;
    }
    return reached;
}

}  // namespace quorvel::catalogue
