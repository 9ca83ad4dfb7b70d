# Lists the test functions of one QtTest program when CTest starts and adds one CTest test per function, as
# gtest_discover_tests does for GoogleTest, so that each function passes, fails or shows as skipped on its own.
# run_qtest.sh turns a skip, which QtTest ends with exit code 0, into exit code 77 (SKIP_RETURN_CODE).
#
# CTest includes this through the TEST_INCLUDE_FILES that tovalen_add_qtest (tests/app) writes, with
# TOVALEN_QTEST_PROGRAM, TOVALEN_QTEST_NAME, TOVALEN_QTEST_TIMEOUT (seconds), TOVALEN_QTEST_ENVIRONMENT and
# TOVALEN_QTEST_RUNNER (run_qtest.sh) and TOVALEN_QTEST_CMAKE (the cmake program; CTest does not set
# CMAKE_COMMAND) set.

execute_process(
    COMMAND "${TOVALEN_QTEST_CMAKE}" -E env QT_QPA_PLATFORM=offscreen "${TOVALEN_QTEST_PROGRAM}" -functions
    OUTPUT_VARIABLE _listing
    ERROR_VARIABLE _errors
    RESULT_VARIABLE _result
    TIMEOUT 120)

string(REPLACE "\n" ";" _lines "${_listing}")
set(_functions "")
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        list(APPEND _functions "${CMAKE_MATCH_1}")
    endif()
endforeach()

if(NOT _result EQUAL 0 OR NOT _functions)
    # A program that cannot list its functions is one failing test that says why.
    add_test("${TOVALEN_QTEST_NAME}.NOT_LISTED" "${TOVALEN_QTEST_CMAKE}" -E echo
             "${TOVALEN_QTEST_PROGRAM} -functions ended with ${_result}: ${_errors}")
    set_tests_properties("${TOVALEN_QTEST_NAME}.NOT_LISTED" PROPERTIES WILL_FAIL TRUE)
    return()
endif()

# QtTest's own watchdog ends a hung function 10 s before CTest would, and prints where it hung.
math(EXPR _watchdog "(${TOVALEN_QTEST_TIMEOUT} - 10) * 1000")
foreach(_function IN LISTS _functions)
    set(_test "${TOVALEN_QTEST_NAME}.${_function}")
    add_test("${_test}" "${TOVALEN_QTEST_RUNNER}" "${TOVALEN_QTEST_PROGRAM}" "${_function}")
    set_tests_properties("${_test}" PROPERTIES
        ENVIRONMENT "${TOVALEN_QTEST_ENVIRONMENT};QTEST_FUNCTION_TIMEOUT=${_watchdog}"
        TIMEOUT "${TOVALEN_QTEST_TIMEOUT}"
        SKIP_RETURN_CODE 77)
endforeach()
