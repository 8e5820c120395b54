# Lists the tests of a GoogleTest program for CTest, one process per test suite:
# most of what a drawing test costs is starting its X server and its GL
# context, which the tests of a suite can share. The suites named in ALONE get
# a process per test, and those in SKIP none; those in LONG are started first.
#
# Run at build time:
#   cmake -D PROGRAM=... -D OUTPUT=... -D ALONE=a,b -D LONG=c -D SKIP=d -D TIMEOUT=600 -P test_processes.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ALONE "${ALONE}")
string(REPLACE "," ";" SKIP "${SKIP}")
string(REPLACE "," ";" LONG "${LONG}")

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# "Suite." lines, then "  Test" lines; typed and parameterised ones end in
# "  # ..." comments.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(tests "")
macro(add_suite)
  set(cost "")
  if(suite IN_LIST LONG)
    set(cost " COST 100")
  endif()
  if(suite AND NOT suite IN_LIST SKIP)
    if(suite IN_LIST ALONE)
      foreach(test IN LISTS tests)
        string(APPEND script "add_test([==[${suite}.${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
                             "set_tests_properties([==[${suite}.${test}]==] PROPERTIES TIMEOUT ${TIMEOUT}${cost})\n")
      endforeach()
    else()
      string(APPEND script "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
                           "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT}${cost})\n")
    endif()
  endif()
endmacro()
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    add_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(tests "")
  elseif(line MATCHES "^  ([^ ]+)$")
    list(APPEND tests "${CMAKE_MATCH_1}")
  endif()
endforeach()
add_suite()
file(WRITE "${OUTPUT}" "${script}")
