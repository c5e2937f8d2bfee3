# cmake -P CheckGTestSkipPattern.cmake
# Checks the pattern by which CTest reports a GoogleTest program as skipped against the endings
# of real runs. CTest's regular expressions are CMake's, so string(REGEX) sees what CTest sees.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/KestrelGTestSkip.cmake)

set(_run "[==========] 3 tests from 1 test suite ran. (12 ms total)\n")
set(_skipped "[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Suite.NeedsAScreen\n")
set(_twoSkipped "[  SKIPPED ] 2 tests, listed below:\n[  SKIPPED ] Suite.A\n[  SKIPPED ] Suite.B\n")
set(_failed "[  FAILED  ] 1 test, listed below:\n[  FAILED  ] Suite.Broken\n\n 1 FAILED TEST\n")
set(_disabled "\n  YOU HAVE 1 DISABLED TEST\n\n")
set(_race "==================\nThreadSanitizer: reported 2 warnings\n")
set(_leak "\nSUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).\n")

# name, expected: 1 = reported as skipped, output
set(_cases
    "one skipped" 1 "${_run}[  PASSED  ] 2 tests.\n${_skipped}"
    "two skipped" 1 "${_run}[  PASSED  ] 1 test.\n${_twoSkipped}"
    "all skipped" 1 "${_run}[  PASSED  ] 0 tests.\n${_twoSkipped}"
    "skipped, then the note on disabled tests" 1 "${_run}[  PASSED  ] 2 tests.\n${_skipped}${_disabled}"
    "all passed" 0 "${_run}[  PASSED  ] 3 tests.\n"
    "skipped and failed" 0 "${_run}[  PASSED  ] 1 test.\n${_skipped}${_failed}"
    "skipped, then a race report at exit" 0 "${_run}[  PASSED  ] 2 tests.\n${_skipped}${_race}"
    "skipped, then a leak report at exit" 0 "${_run}[  PASSED  ] 2 tests.\n${_skipped}${_leak}"
    "a skip in the middle of a run that failed" 0
        "[  SKIPPED ] Suite.NeedsAScreen (0 ms)\n[  FAILED  ] Suite.Broken (3 ms)\n${_run}${_failed}")

set(_errors 0)
list(LENGTH _cases _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 0 ${_last} 3)
    math(EXPR _j "${_i} + 1")
    math(EXPR _k "${_i} + 2")
    list(GET _cases ${_i} _name)
    list(GET _cases ${_j} _expected)
    list(GET _cases ${_k} _output)
    if(_output MATCHES "${KESTREL_GTEST_SKIP_REGEX}")
        set(_matched 1)
    else()
        set(_matched 0)
    endif()
    if(NOT _matched EQUAL _expected)
        message(SEND_ERROR "${_name}: expected ${_expected}, got ${_matched}")
        math(EXPR _errors "${_errors} + 1")
    endif()
endforeach()
if(_errors EQUAL 0)
    math(EXPR _cases_checked "${_count} / 3")
    message(STATUS "${_cases_checked} endings checked")
endif()
