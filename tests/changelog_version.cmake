# Fails unless the newest entry of debian/changelog carries the project's
# version: the upstream part of the Debian version, without an epoch
# ("N:") or a Debian revision ("-N"), equals VERSION.
# Run as: cmake -DSOURCE_DIR=... -DVERSION=... -P changelog_version.cmake
file(STRINGS "${SOURCE_DIR}/debian/changelog" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^quorvel \\(([^)]+)\\)")
    message(FATAL_ERROR "debian/changelog does not start with \"quorvel (VERSION)\": ${first_line}")
endif()
set(debian_version "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[0-9]+:" "" upstream "${debian_version}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
if(NOT upstream STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog names version ${debian_version} "
                        "(${upstream} upstream), the project ${VERSION}: add a changelog entry "
                        "(dch -v ${VERSION}) or correct project() in CMakeLists.txt")
endif()
message(STATUS "debian/changelog and the project are both at ${VERSION}")
