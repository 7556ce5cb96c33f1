// Taking and letting go of the catalogue's lock for one step.
#include "catalogue/catalogue_lock.hpp"

namespace quorvel::catalogue {

CatalogueLock::CatalogueLock(Catalogue& catalogue) : catalogue_(catalogue) {
    catalogue_.lock();
}

CatalogueLock::~CatalogueLock() {
    catalogue_.unlock();
}

}  // namespace quorvel::catalogue
