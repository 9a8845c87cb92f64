# SPDX-License-Identifier: GPL-3.0-or-later
# The plug-in target: formats, identity and the framework modules it is built from.
find_package(JUCE CONFIG REQUIRED)

set(orvane_formats VST3 LV2 Standalone)
if(APPLE)
    list(APPEND orvane_formats AU)
endif()

juce_add_plugin(OrvaneUpmix
    PRODUCT_NAME "Orvane Upmix"
    COMPANY_NAME "Orvane Audio"
    COMPANY_WEBSITE "https://orvane.audio"
    BUNDLE_ID "audio.orvane.upmix"
    PLUGIN_MANUFACTURER_CODE Orvn
    PLUGIN_CODE OrUp
    FORMATS ${orvane_formats}
    LV2URI "https://orvane.audio/plugins/upmix"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Spatial Surround)

# Debian's JUCE CMake leaves the URI out of the binary; without it no LV2 host can instantiate the bundle.
target_compile_definitions(OrvaneUpmix PUBLIC
    JucePlugin_LV2URI="https://orvane.audio/plugins/upmix"
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # The Standalone's device types live in the shared code; the plug-ins open no device.
    JUCE_JACK=1)

target_include_directories(OrvaneUpmix PUBLIC "${PROJECT_SOURCE_DIR}/Source")

# The Standalone's own application, which picks a device that can play on a first start.
target_compile_definitions(OrvaneUpmix_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_sources(OrvaneUpmix_Standalone PRIVATE "${PROJECT_SOURCE_DIR}/Source/standalone/StandaloneApp.cpp")

target_link_libraries(OrvaneUpmix
    PRIVATE
        juce::juce_audio_utils
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Tests, tools and benchmarks link the compiled shared code through this target: they need
# its module headers and settings, not a second copy of the module sources. The format
# wrappers link the shared code themselves and define their own format, so these settings
# must not reach them.
add_library(orvane_shared_code INTERFACE)
target_link_libraries(orvane_shared_code INTERFACE OrvaneUpmix)
target_include_directories(orvane_shared_code INTERFACE $<TARGET_PROPERTY:OrvaneUpmix,INCLUDE_DIRECTORIES>)
target_compile_definitions(orvane_shared_code INTERFACE $<TARGET_PROPERTY:OrvaneUpmix,COMPILE_DEFINITIONS>)

find_package(PkgConfig REQUIRED)
# vorbisenc and vorbisfile do not bring libvorbis and libogg along, and plug-in modules link with --no-undefined.
pkg_check_modules(ORVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
target_link_libraries(OrvaneUpmix PUBLIC PkgConfig::ORVANE_CODECS)
# The Standalone's file player reads files with the renderer's decoders (tools/input) and
# brings them to the device's rate with libsamplerate.
pkg_check_modules(ORVANE_RESAMPLER REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(OrvaneUpmix PUBLIC PkgConfig::ORVANE_RESAMPLER)
target_include_directories(OrvaneUpmix PUBLIC "${PROJECT_SOURCE_DIR}/tools")

# gcc 12 reports the framework's ListenerList iterator as a dangling pointer (it is unlinked
# before the function returns); silenced in the framework's own module sources only.
file(GLOB orvane_juce_module_sources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
set_source_files_properties(${orvane_juce_module_sources} TARGET_DIRECTORY OrvaneUpmix
    PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>")
# Its JACK code defines the functions it looks up at run time without prototypes, which clang reports.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp" TARGET_DIRECTORY OrvaneUpmix
    PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>;$<$<CXX_COMPILER_ID:Clang>:-Wno-missing-prototypes>")

# The checked tree tests the shared code: clang's sanitizer runtimes link into executables
# only, so the formats' shared modules stay out of its build.
if(ORVANE_CHECKED_TREE)
    foreach(format ${orvane_formats})
        set_target_properties(OrvaneUpmix_${format} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()
endif()
