# Runs molvex-search once and checks its exit status, standard output and
# standard error. Called by ctest as
#   cmake -DPROGRAM=... -DWORKDIR=... -DARGS=a|b|c -DEXIT=n
#         [-DSTDIN=file] [-DEXPECTED_STDOUT=file] [-DEXPECTED_STDERR=text]
#         [-DSTDOUT_STARTS=text] -P run_case.cmake
# Arguments are separated by "|" so that they survive the command line.
get_filename_component(PROGRAM "${PROGRAM}" ABSOLUTE)
string(REPLACE "|" ";" arguments "${ARGS}")
set(input_option)
if(DEFINED STDIN)
  set(input_option INPUT_FILE "${STDIN}")
endif()
execute_process(
  COMMAND "${PROGRAM}" ${arguments}
  WORKING_DIRECTORY "${WORKDIR}"
  ${input_option}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(failures)
if(NOT "${status}" STREQUAL "${EXIT}")
  list(APPEND failures "exit status ${status}, expected ${EXIT}")
endif()
if(DEFINED EXPECTED_STDOUT)
  file(READ "${EXPECTED_STDOUT}" expected_out)
  if(NOT out STREQUAL expected_out)
    list(APPEND failures "standard output differs from ${EXPECTED_STDOUT}:\n${out}")
  endif()
elseif(DEFINED STDOUT_STARTS)
  string(FIND "${out}" "${STDOUT_STARTS}" where)
  if(NOT where EQUAL 0)
    list(APPEND failures "standard output does not start with \"${STDOUT_STARTS}\":\n${out}")
  endif()
elseif(NOT out STREQUAL "")
  list(APPEND failures "standard output should be empty:\n${out}")
endif()
if(DEFINED EXPECTED_STDERR)
  if(NOT err STREQUAL "${EXPECTED_STDERR}\n")
    list(APPEND failures "standard error is\n${err}expected\n${EXPECTED_STDERR}")
  endif()
elseif(NOT err STREQUAL "")
  list(APPEND failures "standard error should be empty:\n${err}")
endif()

if(failures)
  string(REPLACE ";" "\n" report "${failures}")
  message(FATAL_ERROR "molvex-search ${arguments}\n${report}")
endif()
