# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's JUCE 7.0.5 VST3 wrapper copies each bus's channel mapping, vector and all,
# on the audio thread for every block. The wrapper includes juce_VST3Common.h by its
# module path, so a copy taking the mapping by reference, placed first on the VST3
# target's include path, stands in for it. Remove once the framework has the fix.
set(orvane_vst3_common "juce_audio_processors/format_types/juce_VST3Common.h")
set(orvane_vst3_common_source "${JUCE_MODULES_DIR}/${orvane_vst3_common}")
set(orvane_vst3_patch_dir "${CMAKE_BINARY_DIR}/vst3-allocation-patch")
set(orvane_vst3_copying_line "const auto mapping = map[busIndex];")

file(READ "${orvane_vst3_common_source}" orvane_vst3_common_text)
string(FIND "${orvane_vst3_common_text}" "${orvane_vst3_copying_line}" orvane_vst3_line_at)
if(orvane_vst3_line_at EQUAL -1)
    message(FATAL_ERROR "${orvane_vst3_common_source} no longer contains '${orvane_vst3_copying_line}'. "
                        "Check whether the framework still copies the channel mapping per block, then "
                        "update or remove cmake/Vst3AllocationPatch.cmake.")
endif()

string(REPLACE "${orvane_vst3_copying_line}" "const auto& mapping = map[busIndex];"
       orvane_vst3_common_text "${orvane_vst3_common_text}")

# Copied only when different, so that reconfiguring does not rebuild the wrapper.
file(WRITE "${orvane_vst3_patch_dir}/generated.tmp" "${orvane_vst3_common_text}")
file(MAKE_DIRECTORY "${orvane_vst3_patch_dir}/juce_audio_processors/format_types")
file(COPY_FILE "${orvane_vst3_patch_dir}/generated.tmp" "${orvane_vst3_patch_dir}/${orvane_vst3_common}" ONLY_IF_DIFFERENT)
file(REMOVE "${orvane_vst3_patch_dir}/generated.tmp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${orvane_vst3_common_source}")

target_include_directories(OrvaneUpmix_VST3 BEFORE PRIVATE "${orvane_vst3_patch_dir}")
