# Run by ctest at start (see SuiteTests.cmake): lists the program's suites and adds one test for
# each, or for a few small ones together (below).
# A suite of more than QV_PART_TESTS tests is added as several tests of at most that many, its
# tests dealt round them in turn (neighbours in a suite, as one test over every skin, tend to cost
# alike): under the sanitizers one suite of window tests over every skin ran for minutes while the
# other core had nothing left to do. Each of the program's tests runs in exactly one of them.
# A test process still running shortly before its timeout prints where its threads wait.
math(EXPR watchdog "${QV_TIMEOUT} - 10")
set(env "QT_QPA_PLATFORM=offscreen;QUORVANTIX_MIDI_API=memory;QV_TEST_WATCHDOG=${watchdog}")
if(NOT EXISTS "${QV_EXE}")
  add_test("${QV_PREFIX}NOT_BUILT" "${QV_CMAKE}" -E echo "${QV_EXE} is not built")
  set_tests_properties("${QV_PREFIX}NOT_BUILT" PROPERTIES WILL_FAIL TRUE LABELS "${QV_LABELS}")
  return()
endif()
execute_process(COMMAND "${QV_CMAKE}" -E env QT_QPA_PLATFORM=offscreen QUORVANTIX_MIDI_API=memory
                        "${QV_EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  # A program that cannot even list its tests fails as one test, with what it said.
  add_test("${QV_PREFIX}LIST_FAILED" "${QV_CMAKE}" -E echo "${QV_EXE} --gtest_list_tests: ${rc} ${errors}")
  set_tests_properties("${QV_PREFIX}LIST_FAILED" PROPERTIES WILL_FAIL TRUE LABELS "${QV_LABELS}")
  return()
endif()

# One CTest test running the given filter. Its cost, the number of GoogleTest tests it runs, lets
# ctest start the big ones first where it has no times of an earlier run (a fresh clone).
function(qv_add name filter count)
  # Its results in a file of its own (named by a digest: a group's name can be longer than a
  # file name may be).
  string(SHA1 results "${QV_PREFIX}${name}")
  string(SUBSTRING "${results}" 0 16 results)
  add_test("${QV_PREFIX}${name}" "${QV_EXE}" "--gtest_filter=${filter}"
           "--gtest_output=xml:${QV_RESULTS}/${QV_PREFIX}${results}.xml")
  set_tests_properties("${QV_PREFIX}${name}" PROPERTIES
    LABELS "${QV_LABELS}" TIMEOUT ${QV_TIMEOUT} ENVIRONMENT "${env}" COST ${count})
  if(QV_ENV_CHANGES)
    set_tests_properties("${QV_PREFIX}${name}" PROPERTIES ENVIRONMENT_MODIFICATION "${QV_ENV_CHANGES}")
  endif()
endfunction()

# Small suites run together, one process for as many whole suites in turn as make at most
# QV_PART_TESTS tests ("<prefix>SuiteA+SuiteB+..."): a process's start costs more than most small
# suites' tests under the sanitizers, and most suites are small.
set(group_names)
set(group_filter)
set(group_count 0)
function(qv_flush_group)
  if(group_count GREATER 0)
    string(REPLACE ";" "+" name "${group_names}")
    string(REPLACE ";" ":" filter "${group_filter}")
    qv_add("${name}" "${filter}" ${group_count})
  endif()
  set(group_names PARENT_SCOPE)
  set(group_filter PARENT_SCOPE)
  set(group_count 0 PARENT_SCOPE)
endfunction()

# The suite read so far (suite, and its tests in the order listed).
function(qv_add_suite)
  if(NOT suite)
    return()
  endif()
  list(LENGTH tests n)
  if(n LESS_EQUAL QV_PART_TESTS AND NOT QV_GROUP_SUITES)
    qv_add("${suite}" "${suite}.*" ${n})
    return()
  endif()
  if(n LESS_EQUAL QV_PART_TESTS)
    math(EXPR together "${group_count} + ${n}")
    if(together GREATER QV_PART_TESTS)
      qv_flush_group()
      set(together ${n})
    endif()
    list(APPEND group_names "${suite}")
    list(APPEND group_filter "${suite}.*")
    set(group_names "${group_names}" PARENT_SCOPE)
    set(group_filter "${group_filter}" PARENT_SCOPE)
    set(group_count ${together} PARENT_SCOPE)
    return()
  endif()
  math(EXPR parts "(${n} + ${QV_PART_TESTS} - 1) / ${QV_PART_TESTS}")
  math(EXPR last "${parts} - 1")
  foreach(p RANGE 0 ${last})
    # Tests p, p + parts, p + 2 parts, ... named exactly.
    set(filter)
    set(count 0)
    foreach(i RANGE ${p} ${n} ${parts})
      if(i LESS n)
        list(GET tests ${i} t)
        list(APPEND filter "${suite}.${t}")
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    string(REPLACE ";" ":" filter "${filter}")
    math(EXPR part "${p} + 1")
    qv_add("${suite}/part${part}of${parts}" "${filter}" ${count})
  endforeach()
endfunction()

string(REPLACE "\n" ";" lines "${listed}")
set(suite)
set(tests)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in "." (a typed suite adds "  # TypeParam ...");
  # test lines are indented (a parameterised test adds "  # GetParam() = ...").
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    qv_add_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(tests)
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    list(APPEND tests "${CMAKE_MATCH_1}")
  endif()
endforeach()
qv_add_suite()
qv_flush_group()
