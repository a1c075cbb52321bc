# qv_suite_tests(<target> <prefix> <labels> <timeout> [<env changes>]): one CTest test per GoogleTest suite of the
# program, "<prefix><Suite>" running --gtest_filter=<Suite>.* (a big suite in parts,
# "<prefix><Suite>/part<i>of<n>"; small ones several together, "<prefix><SuiteA>+<SuiteB>"), listed
# when ctest starts (as
# gtest_discover_tests' PRE_TEST mode does). A test process starts the whole program; under the
# sanitizers that start costs more than most tests, so one start per suite instead of one per test
# makes the full run several times shorter. Each fixture still resets the program between tests.
set(QV_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SuiteTestsAdd.cmake)
# A bigger suite runs as several tests of at most this many (see SuiteTestsAdd.cmake): the longest
# suites under the sanitizers then end within a minute on a slow machine, and two cores stay busy
# to the end of the run.
# Each test process writes its results (GoogleTest's XML) here: scripts/test reads from them how
# many tests each stage skipped and why, which ctest cannot tell of a process that runs a suite.
set(QV_TEST_RESULTS "${CMAKE_BINARY_DIR}/test-results")
set(QV_PART_TESTS 16 CACHE STRING "Most GoogleTest tests one CTest test of a suite runs")
# Small suites together in one process (see SuiteTestsAdd.cmake); OFF gives each suite its own.
option(QV_GROUP_SUITES "Run small GoogleTest suites several to a process" ON)

function(qv_suite_tests target prefix labels timeout)
  set(env_changes "${ARGN}")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${ctest_file}" CONTENT
"set(QV_EXE \"$<TARGET_FILE:${target}>\")
set(QV_PREFIX \"${prefix}\")
set(QV_LABELS \"${labels}\")
set(QV_TIMEOUT ${timeout})
set(QV_PART_TESTS ${QV_PART_TESTS})
set(QV_GROUP_SUITES ${QV_GROUP_SUITES})
set(QV_ENV_CHANGES \"${env_changes}\")
set(QV_CMAKE \"${CMAKE_COMMAND}\")
set(QV_RESULTS \"${QV_TEST_RESULTS}\")
include(\"${QV_SUITE_TESTS_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${ctest_file}")
endfunction()
