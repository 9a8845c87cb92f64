# SPDX-License-Identifier: GPL-3.0-or-later
# Instrumented trees: scripts/sanitize.sh builds the tests with sanitizers, and the
# fuzzer builds in a tree of its own (see Fuzzing.cmake).
option(ORVANE_FUZZ_ONLY "Configure only the instrumented fuzz targets (clang)" OFF)
set(ORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

if(ORVANE_SANITIZE)
    add_compile_options(-fsanitize=${ORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${ORVANE_SANITIZE})
endif()
if(ORVANE_FUZZ_ONLY)
    add_compile_options(-fsanitize=fuzzer-no-link,address)
    add_link_options(-fsanitize=address)
endif()
# An index past a vector's size but inside its capacity is no heap overflow to AddressSanitizer;
# the standard library's own checks catch it.
if(ORVANE_SANITIZE OR ORVANE_FUZZ_ONLY)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
