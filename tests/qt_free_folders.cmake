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
message(STATUS "core/ and files/ include nothing of Qt or ui/")
