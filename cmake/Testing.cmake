# SPDX-License-Identifier: GPL-3.0-or-later
# The test executables: GoogleTest, one executable per test folder.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(orvane_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/TestMain.cpp")
target_link_libraries(orvane_test_main PUBLIC orvane_shared_code GTest::gtest)

# One gtest executable per source folder; every test links the plug-in's shared code.
# orvane_add_test(name sources... [LABELS label...])
function(orvane_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE orvane_test_main)
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    set(properties TIMEOUT 300 ENVIRONMENT "ORVANE_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
    if(arg_LABELS)
        list(APPEND properties LABELS "${arg_LABELS}")
    endif()
    # The checked tree's tests join the main tree's run under names of their own.
    set(prefix "")
    if(ORVANE_CHECKED_TREE)
        set(prefix "checked.")
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
