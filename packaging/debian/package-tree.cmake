# Run by CPack after the install into the package's tree and before the package is made: the
# Debian package gets Debian's copyright and changelog (files.cmake), its lintian overrides, and
# its manual pages compressed, all with gzip -9n (no name, no time stamp) as Debian's policy asks.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(tree "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${tree}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT EXISTS "${doc}/copyright")
  message(FATAL_ERROR "package-tree: no ${doc}/copyright: is the tree elsewhere?")
endif()

function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package-tree: gzip ${file} failed: ${status}")
  endif()
endfunction()

file(COPY_FILE "${CPACK_ORVASTA_DEBIAN_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_ORVASTA_DEBIAN_DIR}/changelog" "${doc}/changelog.Debian")
compress("${doc}/changelog.Debian")
file(MAKE_DIRECTORY "${tree}/share/lintian/overrides")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides"
  "${tree}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
file(GLOB pages "${tree}/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
  compress("${page}")
endforeach()
