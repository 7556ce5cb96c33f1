/* Included first in every file of .ci/run's build for other systems: takes
   away the error codes only Linux defines, which macOS and the BSDs lack,
   so that the build shows the code compiles, and its tests pass, without
   them. */
#include <errno.h>
#undef ENOMEDIUM
#undef EMEDIUMTYPE
#undef EUCLEAN
