# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzers need clang's libFuzzer, so they build in an instrumented tree of their own
# (configured with ORVANE_FUZZ_ONLY) when clang is here; ctest then runs each one over
# its corpus for a while. Without clang the tests report themselves skipped.
find_program(ORVANE_CLANGXX NAMES clang++-14 clang++)
find_program(ORVANE_CLANG NAMES clang-14 clang)

if(ORVANE_CLANGXX AND ORVANE_CLANG AND BUILD_TESTING)
    set(ORVANE_FUZZ_TREE "${CMAKE_BINARY_DIR}/fuzz-build")
endif()

# orvane_fuzz_tree(names...): builds orvane_<name>_fuzzer for each name in the fuzz tree.
function(orvane_fuzz_tree)
    if(NOT ORVANE_FUZZ_TREE)
        return()
    endif()
    set(targets "")
    foreach(name ${ARGN})
        list(APPEND targets --target orvane_${name}_fuzzer)
    endforeach()

    include(ExternalProject)
    ExternalProject_Add(orvane_fuzz_tree
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${ORVANE_FUZZ_TREE}"
        CMAKE_ARGS -DORVANE_FUZZ_ONLY=ON
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DCMAKE_C_COMPILER=${ORVANE_CLANG}
                   -DCMAKE_CXX_COMPILER=${ORVANE_CLANGXX}
        BUILD_COMMAND ${CMAKE_COMMAND} --build "${ORVANE_FUZZ_TREE}" ${targets}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
endfunction()

# orvane_fuzz_over_corpus(fuzzer dictionary corpus): a test that runs `fuzzer` of the fuzz tree
# over its corpus and then on new inputs for 20 s. What it finds is kept in fuzz-findings.
function(orvane_fuzz_over_corpus fuzzer dictionary corpus)
    set(test "${fuzzer}_over_corpus")
    if(NOT ORVANE_FUZZ_TREE)
        add_test(NAME ${test} COMMAND sh -c "echo 'clang with libFuzzer is not installed: skipped'; exit 77")
        set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
        return()
    endif()

    set(findings "${CMAKE_BINARY_DIR}/fuzz-findings/${fuzzer}")
    add_test(NAME ${test}
             COMMAND sh -c "mkdir -p '${findings}/new' && exec '${ORVANE_FUZZ_TREE}/fuzz/${fuzzer}' -max_total_time=20 -timeout=10 -max_len=262144 -artifact_prefix='${findings}/' -dict='${dictionary}' '${findings}/new' '${corpus}'")
endfunction()
