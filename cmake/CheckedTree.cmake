# SPDX-License-Identifier: GPL-3.0-or-later
# The checked tree: the fuzzers, and the tests of the processor and the renderer, built with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer in a tree of their own
# (configured with ORVANE_CHECKED_TREE), when clang is here. Its tests join this tree's
# ctest run, named "checked.…", and ctest runs each fuzzer over its corpus for a while.
# Without clang the fuzz tests report themselves skipped.
find_program(ORVANE_CLANGXX NAMES clang++-14 clang++)
find_program(ORVANE_CLANG NAMES clang-14 clang)

if(ORVANE_CLANGXX AND ORVANE_CLANG AND BUILD_TESTING AND NOT ORVANE_CHECKED_TREE AND NOT ORVANE_SANITIZE)
    set(ORVANE_CHECKED_DIR "${CMAKE_BINARY_DIR}/checked")
endif()

# Builds the checked tree whenever this one builds, and lists its tests with this tree's.
function(orvane_checked_tree)
    if(NOT ORVANE_CHECKED_DIR)
        return()
    endif()

    include(ExternalProject)
    ExternalProject_Add(orvane_checked_tree
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${ORVANE_CHECKED_DIR}"
        CMAKE_ARGS -DORVANE_CHECKED_TREE=ON
                   -DORVANE_SANITIZE=address,undefined
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DORVANE_WARNINGS_AS_ERRORS=${ORVANE_WARNINGS_AS_ERRORS}
                   -DCMAKE_C_COMPILER=${ORVANE_CLANG}
                   -DCMAKE_CXX_COMPILER=${ORVANE_CLANGXX}
        BUILD_COMMAND ${CMAKE_COMMAND} --build "${ORVANE_CHECKED_DIR}"
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)

    set(include "${CMAKE_BINARY_DIR}/checked-tests.cmake")
    file(WRITE "${include}" "if(EXISTS \"${ORVANE_CHECKED_DIR}/CTestTestfile.cmake\")\n  subdirs(\"${ORVANE_CHECKED_DIR}\")\nendif()\n")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()

# orvane_fuzz_over_corpus(fuzzer dictionary corpus): a test that runs `fuzzer` of the checked
# tree over its corpus and then on new inputs for 20 s. What it finds is kept in fuzz-findings.
function(orvane_fuzz_over_corpus fuzzer dictionary corpus)
    set(test "${fuzzer}_over_corpus")
    if(NOT ORVANE_CHECKED_DIR)
        add_test(NAME ${test} COMMAND sh -c "echo 'clang with libFuzzer is not installed: skipped'; exit 77")
        set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
        return()
    endif()

    set(findings "${CMAKE_BINARY_DIR}/fuzz-findings/${fuzzer}")
    add_test(NAME ${test}
             COMMAND sh -c "mkdir -p '${findings}/new' && exec '${ORVANE_CHECKED_DIR}/fuzz/${fuzzer}' -max_total_time=20 $(cat '${PROJECT_SOURCE_DIR}/fuzz/options') -artifact_prefix='${findings}/' -dict='${dictionary}' '${findings}/new' '${corpus}'")
endfunction()
