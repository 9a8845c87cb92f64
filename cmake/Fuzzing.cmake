# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzers need clang's libFuzzer, so they build in an instrumented tree of their own
# (configured with ORVANE_FUZZ_ONLY) when clang is here; ctest then runs each one over
# its corpus for a while. Without clang the test reports itself skipped.
find_program(ORVANE_CLANGXX NAMES clang++-14 clang++)
find_program(ORVANE_CLANG NAMES clang-14 clang)

# orvane_fuzz_over_corpus(fuzzer dictionary corpus): a test that runs `fuzzer` of the fuzz tree.
function(orvane_fuzz_over_corpus fuzzer dictionary corpus)
    set(test "${fuzzer}_over_corpus")
    if(NOT (ORVANE_CLANGXX AND ORVANE_CLANG AND BUILD_TESTING))
        add_test(NAME ${test} COMMAND sh -c "echo 'clang with libFuzzer is not installed: skipped'; exit 77")
        set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
        return()
    endif()

    include(ExternalProject)
    set(fuzz_tree "${CMAKE_BINARY_DIR}/fuzz-build")
    ExternalProject_Add(${fuzzer}_build
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${fuzz_tree}"
        CMAKE_ARGS -DORVANE_FUZZ_ONLY=ON
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DCMAKE_C_COMPILER=${ORVANE_CLANG}
                   -DCMAKE_CXX_COMPILER=${ORVANE_CLANGXX}
        BUILD_COMMAND ${CMAKE_COMMAND} --build "${fuzz_tree}" --target ${fuzzer}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)

    set(findings "${CMAKE_BINARY_DIR}/fuzz-findings")
    add_test(NAME ${test}
             COMMAND sh -c "mkdir -p '${findings}' && exec '${fuzz_tree}/fuzz/${fuzzer}' -max_total_time=20 -timeout=10 -max_len=262144 -artifact_prefix='${findings}/' -dict='${dictionary}' '${findings}' '${corpus}'")
endfunction()
