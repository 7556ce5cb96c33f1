// The lock held while a tool writes to the catalogue, so that a running
// catalogue and a tool never write the two files at the same time. Taking
// it blocks until it is held; it is released when the object goes. For now
// it holds nothing: the advisory lock on the catalogue's files takes its
// place behind this same interface.
#pragma once

#include "catalogue/catalogue.hpp"

namespace quorvel::catalogue {

class CatalogueLock {
  public:
    explicit CatalogueLock(Catalogue& catalogue) { static_cast<void>(catalogue); }
    ~CatalogueLock() = default;
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;
};

}  // namespace quorvel::catalogue
