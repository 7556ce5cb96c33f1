// The catalogue's lock: held by one step of file work that no other program
// may interleave with (New Link's search for a free slot and its write, the
// read, check and write of the selected link, a rebuild's scan). It is an
// advisory flock() on grec.dat, standing for both files, so a second
// instance of the program, or any program that takes the same lock, waits
// until the step is done. A step holds it only for its file work, never
// while a prompt or a key wait is open. Locks taken while one is already
// held by the same catalogue nest: only the outermost one locks and
// unlocks. A step that writes calls Catalogue::flush() before its lock ends.
#pragma once

#include "catalogue/catalogue.hpp"

namespace quorvel::catalogue {

class CatalogueLock {
  public:
    // Waits until the lock is held; a signal from outside (SIGTERM, SIGHUP,
    // SIGINT, once the program's handlers are in place) ends the wait and
    // the program.
    explicit CatalogueLock(Catalogue& catalogue);
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;

  private:
    Catalogue& catalogue_;
};

}  // namespace quorvel::catalogue
