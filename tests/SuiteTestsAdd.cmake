# Run by ctest at start (see SuiteTests.cmake): lists the program's suites and adds one test each.
# A suite of more than QV_PART_TESTS tests is added as several tests of at most that many, its
# tests dealt round them in turn (neighbours in a suite, as one test over every skin, tend to cost
# alike): under the sanitizers one suite of window tests over every skin ran for minutes while the
# other core had nothing left to do. Each of the program's tests runs in exactly one of them.
set(env "QT_QPA_PLATFORM=offscreen;QUORVANTIX_MIDI_API=memory")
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
  add_test("${QV_PREFIX}${name}" "${QV_EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${QV_PREFIX}${name}" PROPERTIES
    LABELS "${QV_LABELS}" TIMEOUT ${QV_TIMEOUT} ENVIRONMENT "${env}" COST ${count})
  if(QV_ENV_CHANGES)
    set_tests_properties("${QV_PREFIX}${name}" PROPERTIES ENVIRONMENT_MODIFICATION "${QV_ENV_CHANGES}")
  endif()
endfunction()

# The suite read so far (suite, and its tests in the order listed).
function(qv_add_suite)
  if(NOT suite)
    return()
  endif()
  list(LENGTH tests n)
  if(n LESS_EQUAL QV_PART_TESTS)
    qv_add("${suite}" "${suite}.*" ${n})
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
