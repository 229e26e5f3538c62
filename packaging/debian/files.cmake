# Debian's own files of the package: its copyright in Debian's machine-readable format, naming
# the GPL's common licence instead of carrying its text, and its changelog, dated by the
# project's release. Configured here; package-tree.cmake puts them into the package's tree.
# Included by the top CMakeLists.txt before include(CPack).
string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" date "${ORVASTA_RELEASE_DATE}")
if(NOT date)
  message(FATAL_ERROR "ORVASTA_RELEASE_DATE is not YYYY-MM-DD: ${ORVASTA_RELEASE_DATE}")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
set(ORVASTA_RELEASE_YEAR ${year})
# The day of the week (Sakamoto's method; 0 is Sunday), which Debian's changelog date carries.
set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR index "${month} - 1")
list(GET offsets ${index} offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekdays ${weekday} weekday_name)
list(GET months ${index} month_name)
if(day LESS 10)
  set(day "0${day}")
endif()
set(ORVASTA_RELEASE_DATE_RFC2822 "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")

set(CPACK_ORVASTA_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
# Where the sources are published, only where the project has a web address.
set(ORVASTA_COPYRIGHT_SOURCE "")
if(PROJECT_HOMEPAGE_URL)
  set(ORVASTA_COPYRIGHT_SOURCE "Source: ${PROJECT_HOMEPAGE_URL}\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CPACK_ORVASTA_DEBIAN_DIR}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CPACK_ORVASTA_DEBIAN_DIR}/changelog @ONLY)
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-tree.cmake)
