# Run by ctest at start (see SuiteTests.cmake): lists the program's suites and adds one test each.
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
string(REPLACE "\n" ";" lines "${listed}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in "." (a typed suite adds "  # TypeParam ...").
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${QV_PREFIX}${suite}" "${QV_EXE}" "--gtest_filter=${suite}.*")
    set_tests_properties("${QV_PREFIX}${suite}" PROPERTIES
      LABELS "${QV_LABELS}" TIMEOUT ${QV_TIMEOUT} ENVIRONMENT "${env}")
    if(QV_ENV_CHANGES)
      set_tests_properties("${QV_PREFIX}${suite}" PROPERTIES ENVIRONMENT_MODIFICATION "${QV_ENV_CHANGES}")
    endif()
  endif()
endforeach()
