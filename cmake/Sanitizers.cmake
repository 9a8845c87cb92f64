# SPDX-License-Identifier: GPL-3.0-or-later
# Instrumented trees: scripts/sanitize.sh builds the tests with sanitizers, and the checked
# tree (see CheckedTree.cmake) builds the fuzzers and the tests without a window with clang's.
option(ORVANE_CHECKED_TREE "Configure only the fuzzers and the tests without a window, instrumented (clang)" OFF)
set(ORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

if(ORVANE_CHECKED_TREE)
    # Coverage for libFuzzer; the fuzzers link its driver themselves.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(ORVANE_SANITIZE)
    add_compile_options(-fsanitize=${ORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${ORVANE_SANITIZE})
    # An index past a vector's size but inside its capacity is no heap overflow to
    # AddressSanitizer; the standard library's own checks catch it.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)

    # Linked into every target made after this point: executables then carry the options.
    set(folder "${PROJECT_SOURCE_DIR}/scripts/sanitizers")
    add_library(orvane_sanitizer_defaults OBJECT "${folder}/SanitizerDefaults.cpp")
    target_compile_definitions(orvane_sanitizer_defaults PRIVATE ORVANE_SANITIZER_FOLDER="${folder}")
    link_libraries(orvane_sanitizer_defaults)
endif()
