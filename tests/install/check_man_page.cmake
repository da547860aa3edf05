# Checks that the man page of molvex-search lists every option its --help
# lists. Called by ctest as
#   cmake -DPROGRAM=<molvex-search> -DMAN_PAGE=<page.1> -P check_man_page.cmake
# An option counts as listed where a line of the page starts with it (an
# entry of the option list), once roff's escapes are taken out; an option
# that --help only mentions in a description must at least appear somewhere.
execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help: exit status ${status}")
endif()
file(READ "${MAN_PAGE}" page)

# roff: \- is a hyphen; \fB \fI \fR \fP change the font; \, and \/ are italic
# corrections; \& is nothing.
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" page "${page}")
foreach(escape "\\," "\\/" "\\&")
  string(REPLACE "${escape}" "" page "${page}")
endforeach()

# Options that start an indented line of --help (the option column), and
# every --option mentioned anywhere in it.
string(REPLACE ";" "," help_lines "${help}")
string(REPLACE "\n" ";" help_lines "${help_lines}")
set(listed)
foreach(line IN LISTS help_lines)
  if(line MATCHES "^[ \t]+(-[-A-Za-z0-9]+)")
    list(APPEND listed "${CMAKE_MATCH_1}")
  endif()
endforeach()
string(REGEX MATCHALL "--[a-z0-9][-a-z0-9]*" mentioned "${help}")
list(REMOVE_DUPLICATES listed)
list(REMOVE_DUPLICATES mentioned)
if(NOT listed)
  message(FATAL_ERROR "no options found in the output of ${PROGRAM} --help")
endif()

set(missing)
foreach(option IN LISTS listed)
  if(NOT page MATCHES "(^|\n)${option}([^-A-Za-z0-9]|$)")
    list(APPEND missing "${option}")
  endif()
endforeach()
foreach(option IN LISTS mentioned)
  if(NOT page MATCHES "[^-A-Za-z0-9]${option}([^-A-Za-z0-9]|$)")
    list(APPEND missing "${option}")
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(SORT missing)
  list(JOIN missing " " missing)
  # Indented, so that CMake prints the lines as they are.
  message(FATAL_ERROR " options of --help missing from the man page: ${missing}\n"
                      " (the man page ${MAN_PAGE}, the options of ${PROGRAM} --help)")
endif()
list(LENGTH listed count)
message(STATUS "all ${count} options of --help are in ${MAN_PAGE}")
