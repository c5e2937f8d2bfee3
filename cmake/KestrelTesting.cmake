# kestrel_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [GUI] [NETNS] [TSAN] [TIMEOUT <s>])
#
# One executable per tested class or area. GUI tests run with the offscreen Qt platform and get
# the shared QApplication entry point and the helpers of tests/support.
# NETNS tests run inside a private network namespace that holds only loopback, so that
# nothing they send can leave the machine (scripts/netns-run). TSAN tests carry the label
# "tsan": scripts/tsan.sh runs them in a ThreadSanitizer build, where a race fails the test.
# A program that skipped tests and failed none is reported to CTest as skipped.
find_package(GTest REQUIRED)
include(GoogleTest)
include(KestrelGTestSkip)

function(kestrel_add_test)
    cmake_parse_arguments(T "GUI;NETNS;TSAN" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE kestrel_common GTest::gtest GTest::gmock ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE Qt6::Widgets Qt6::Test kestrel_test_support)
        # Widget tests share one entry point with a QApplication, unless they bring gtest's own.
        if(NOT "GTest::gtest_main" IN_LIST T_LIBS)
            target_link_libraries(${T_NAME} PRIVATE kestrel_gui_test_main)
        endif()
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        KESTREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KESTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(_labels)
    if(T_NETNS)
        target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/NetnsGuard.cpp)
        add_test(NAME ${T_NAME}
                 COMMAND ${PROJECT_SOURCE_DIR}/scripts/netns-run $<TARGET_FILE:${T_NAME}>)
        list(APPEND _labels netns)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    endif()
    if(T_TSAN)
        list(APPEND _labels tsan)
    endif()
    if(_labels)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${_labels}")
    endif()
    # exitcode=66: a ThreadSanitizer report fails the test, after every report has been printed.
    set(_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
             "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
             "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
             "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1")
    if(T_GUI)
        list(APPEND _env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${_env}"
        SKIP_REGULAR_EXPRESSION "${KESTREL_GTEST_SKIP_REGEX}")
endfunction()
