# Each library shows the others only its public headers. Its headers are linked into two trees
# in the build folder, and no target is given the source root as an include folder:
#   include/<target>/<folder>/<header>      the public ones: what linking the library gives
#   include-all/<target>/<folder>/<header>  every one: the library's own sources, and its tests
#                                           and benchmarks through <target>_internal
# so `#include "output/pdf_chart.h"` compiles in output/ and in output's tests, and fails
# anywhere else. A header left out of both lists is reachable from nowhere.
#
#   orvasta_headers(TARGET PUBLIC a.h b.h INTERNAL c.h)
function(orvasta_headers target)
  cmake_parse_arguments(arg "" "" "PUBLIC;INTERNAL" ${ARGN})
  # The folder as the includes name it, from the repository's root (the fuzzers' standalone
  # project has a root of its own).
  get_filename_component(repository ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  file(RELATIVE_PATH folder ${repository} ${CMAKE_CURRENT_SOURCE_DIR})
  set(public_root ${PROJECT_BINARY_DIR}/include/${target})
  set(all_root ${PROJECT_BINARY_DIR}/include-all/${target})
  # Made anew at every configure, so a header taken off a list is gone from its tree too.
  file(REMOVE_RECURSE ${public_root} ${all_root})
  file(MAKE_DIRECTORY ${public_root}/${folder} ${all_root}/${folder})
  foreach(header IN LISTS arg_PUBLIC)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${public_root}/${folder}/${header}
         SYMBOLIC)
  endforeach()
  foreach(header IN LISTS arg_PUBLIC arg_INTERNAL)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${all_root}/${folder}/${header}
         SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${public_root})
  else()
    target_include_directories(${target} PUBLIC ${public_root} PRIVATE ${all_root})
  endif()
  # Tests and benchmarks of the library reach its internal headers through this.
  add_library(${target}_internal INTERFACE)
  target_include_directories(${target}_internal INTERFACE ${all_root})
  target_link_libraries(${target}_internal INTERFACE ${target})
  # For the layers' check (tests/layers): "<folder>:<public headers>:<internal headers>".
  list(JOIN arg_PUBLIC " " public)
  list(JOIN arg_INTERNAL " " internal)
  set_property(GLOBAL APPEND PROPERTY ORVASTA_HEADER_LISTS "${folder}:${public}:${internal}")
endfunction()

# A folder that is no library (the tests' support, the benchmarks' own headers), reachable as
# "<folder>/<header>" by the targets given: a link to it in a tree of its own.
#   orvasta_folder_include(FOLDER TARGET...)
function(orvasta_folder_include folder)
  string(MAKE_C_IDENTIFIER ${folder} name)
  set(root ${PROJECT_BINARY_DIR}/include-folders/${name})
  get_property(made GLOBAL PROPERTY ORVASTA_FOLDER_INCLUDE_${name})
  if(NOT made)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(REMOVE_RECURSE ${root})  # removes the link, never what it points to
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    set_property(GLOBAL PROPERTY ORVASTA_FOLDER_INCLUDE_${name} TRUE)
  endif()
  foreach(target IN LISTS ARGN)
    target_include_directories(${target} PRIVATE ${root})
  endforeach()
endfunction()
