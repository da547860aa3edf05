# Fails when a file in core/ or files/ includes a Qt header or anything from
# ui/. The search and the file formats must build and run with no display:
# molvex-search, the benchmarks and their tests use them without Qt.
#
#   cmake -DSOURCE_DIR=<project root> -P tests/qt_free_folders.cmake
cmake_minimum_required(VERSION 3.25)

set(offending "")
foreach(folder core files)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*(<Q|<qt|\"ui/|<ui/)")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      string(STRIP "${line}" line)
      list(APPEND offending "${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offending)
  list(JOIN offending "\n  " listed)
  message(FATAL_ERROR "core/ and files/ must not use Qt or ui/:\n  ${listed}")
endif()

# The wings of core/ point one way: a wing includes its own headers and
# those of the wings below it, and search/detail/ is the search's alone.
# core/ uses nothing of files/ or cli/.
set(rank_threads 0)
set(rank_model 0)
set(rank_search 1)
set(rank_chemistry 2)
set(rank_ranking 3)
file(GLOB_RECURSE sources "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
  if(NOT shown MATCHES "^core/([a-z_]+)/")
    list(APPEND offending "${shown}: outside every wing")
    continue()
  endif()
  set(wing "${CMAKE_MATCH_1}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(STRIP "${line}" line)
    if(line MATCHES "\"(files|cli)/")
      list(APPEND offending "${shown}: ${line}")
    elseif(line MATCHES "\"core/([a-z_]+)/(detail/)?")
      set(used "${CMAKE_MATCH_1}")
      if(NOT DEFINED rank_${used} OR rank_${used} GREATER rank_${wing}
         OR (CMAKE_MATCH_2 AND NOT wing STREQUAL used))
        list(APPEND offending "${shown}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n  " listed)
  message(FATAL_ERROR "an include runs up the wings of core/:\n  ${listed}")
endif()
message(STATUS "core/ and files/ include nothing of Qt or ui/; the wings of core/ point one way")
