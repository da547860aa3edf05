# Installs the build into an empty folder with `cmake --install` and runs the
# installed programs from there, with that folder as the working directory,
# so nothing can come from the source or the build folder. Called by ctest as
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -DGUI=ON|OFF -DHARDENED=ON|OFF -DREADELF=...
#         -DTEST_DATA=... -DEXPECTED_STDOUT=... -DMAN_PAGE=... -P check_install.cmake
set(failures)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed (${status}):\n${out}${err}")
endif()

set(expected_files
  bin/molvex-search
  share/man/man1/molvex-search.1.gz
  share/doc/molvex-search/README.md
  share/doc/molvex-search/CHANGELOG.md
  share/doc/molvex-search/copyright
  share/doc/molvex-search/changelog.gz)
set(programs molvex-search)
if(GUI)
  set(desktop_files
    bin/molvex
    share/man/man1/molvex.1.gz
    share/applications/molvex.desktop
    share/icons/hicolor/scalable/apps/molvex.svg
    share/doc/molvex/copyright
    share/doc/molvex/changelog.gz)
  list(APPEND expected_files ${desktop_files})
  list(APPEND programs molvex)
endif()
foreach(file IN LISTS expected_files)
  if(NOT EXISTS "${PREFIX}/${file}")
    list(APPEND failures "not installed: ${file}")
  endif()
endforeach()

# The command-line component (the molvex-search package) alone: its files,
# none of the desktop program's, and no Qt library among those it loads.
set(search_prefix "${PREFIX}-search")
file(REMOVE_RECURSE "${search_prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${search_prefix}"
                        --component search
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  list(APPEND failures "cmake --install --component search failed (${status}):\n${out}${err}")
endif()
file(GLOB_RECURSE search_files RELATIVE "${search_prefix}" "${search_prefix}/*")
list(SORT search_files)
set(expected_search_files ${expected_files})
if(GUI)
  list(REMOVE_ITEM expected_search_files ${desktop_files})
endif()
list(SORT expected_search_files)
if(NOT search_files STREQUAL expected_search_files)
  list(APPEND failures "the search component installs \"${search_files}\", expected \"${expected_search_files}\"")
endif()
execute_process(COMMAND "${READELF}" -d "${search_prefix}/bin/molvex-search" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "\\(NEEDED\\)" OR dynamic MATCHES "\\(NEEDED\\)[^\n]*libQt")
  list(APPEND failures "molvex-search needs Qt (or readelf found no libraries):\n${dynamic}")
endif()

# The installed programs look for no library in the build folder.
foreach(program IN LISTS programs)
  execute_process(COMMAND "${READELF}" -d "${PREFIX}/bin/${program}" OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    list(APPEND failures "bin/${program} keeps a library path: ${CMAKE_MATCH_0}")
  endif()
endforeach()

# A hardened build: position-independent programs, bound at load time and
# their relocations read-only afterwards (full RELRO), fortified libc calls
# and the stack protector in use.
if(HARDENED)
  foreach(program IN LISTS programs)
    set(binary "${PREFIX}/bin/${program}")
    execute_process(COMMAND "${READELF}" -d -l -W --dyn-syms "${binary}" OUTPUT_VARIABLE elf)
    foreach(check "FLAGS_1\\)[^\n]* PIE" "FLAGS_1\\)[^\n]* NOW" "GNU_RELRO" "__[a-z]+_chk@"
                  "__stack_chk_fail@")
      if(NOT elf MATCHES "${check}")
        list(APPEND failures "bin/${program} is not hardened: no \"${check}\" in what readelf shows")
      endif()
    endforeach()
  endforeach()
endif()

# Runs an installed program; sets <name>_status, <name>_out and <name>_err.
# No display: neither --version nor the search may need one.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
function(run_installed name program)
  execute_process(COMMAND "${PREFIX}/bin/${program}" ${ARGN} WORKING_DIRECTORY "${PREFIX}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${name}_status "${status}" PARENT_SCOPE)
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

# molvex's --version goes on with its copyright and licence.
foreach(program IN LISTS programs)
  run_installed(version ${program} --version)
  set(expected_version "${program} ${VERSION}\n")
  if(program STREQUAL "molvex")
    string(REGEX MATCH "^[^\n]*\n" first_line "${version_out}")
    string(FIND "${version_out}" "MIT License" licence)
  else()
    set(first_line "${version_out}")
    set(licence 0)
  endif()
  if(NOT version_status EQUAL 0 OR NOT first_line STREQUAL expected_version OR licence EQUAL -1
     OR NOT version_err STREQUAL "")
    list(APPEND failures "${program} --version: exit status ${version_status}, output \"${version_out}\", expected \"${program} ${VERSION}\", standard error \"${version_err}\"")
  endif()
endforeach()

# A worked example: glucose and its neighbours within 3 ppm of 180.0634.
run_installed(search molvex-search --elements "${TEST_DATA}/cli_chno.csv" --ppm 3 180.0634)
file(READ "${EXPECTED_STDOUT}" expected)
if(NOT search_status EQUAL 0 OR NOT search_out STREQUAL expected OR NOT search_err STREQUAL "")
  list(APPEND failures "the installed molvex-search: exit status ${search_status}, standard error \"${search_err}\", output\n${search_out}expected (${EXPECTED_STDOUT})\n${expected}")
endif()

# The installed man page is the one built from --help.
execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/molvex-search.1.gz"
                RESULT_VARIABLE status OUTPUT_VARIABLE installed_page)
file(READ "${MAN_PAGE}" built_page)
if(NOT status EQUAL 0 OR NOT installed_page STREQUAL built_page)
  list(APPEND failures "share/man/man1/molvex-search.1.gz is not ${MAN_PAGE}, compressed")
endif()

# The menu finds the program and its icon under the names the entry gives.
function(expect_entry_line entry line)
  string(FIND "\n${entry}" "\n${line}\n" where)
  if(where EQUAL -1)
    set(failures "${failures}" "molvex.desktop has no line \"${line}\"" PARENT_SCOPE)
  endif()
endfunction()
if(GUI)
  file(READ "${PREFIX}/share/applications/molvex.desktop" entry)
  expect_entry_line("${entry}" "Exec=molvex")
  expect_entry_line("${entry}" "Icon=molvex")
  expect_entry_line("${entry}" "Categories=Science;Chemistry;Education;")
endif()

if(failures)
  string(REPLACE ";" "\n" report "${failures}")
  message(FATAL_ERROR "${report}")
endif()
