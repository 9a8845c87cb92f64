# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix, and the Debian package that CPack
# builds from the same rules (scripts/package.sh).
include(GNUInstallDirs)

set(orvane_packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(orvane_packaging_build_dir "${CMAKE_BINARY_DIR}/packaging")

set(ORVANE_MAINTAINER "Orvane Audio <support@orvane.audio>")
set(ORVANE_HOMEPAGE "https://orvane.audio")
set(orvane_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/orvane-upmix")

# Hosts on Linux look for plug-ins in <prefix>/lib/vst3 and <prefix>/lib/lv2, never
# in a multiarch library folder.
get_target_property(orvane_vst3_bundle OrvaneUpmix_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(orvane_lv2_bundle OrvaneUpmix_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
foreach(bundle IN ITEMS "${orvane_vst3_bundle}" "${orvane_lv2_bundle}")
    string(REGEX MATCH "[^.]+$" kind "${bundle}")
    install(DIRECTORY "${bundle}" DESTINATION "lib/${kind}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

install(PROGRAMS "$<TARGET_FILE:orvane-upmix>" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(PROGRAMS "$<TARGET_FILE:OrvaneUpmix_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
    RENAME orvane-upmix-standalone)

# The shipped binaries bind every symbol at load time, so their relocations can be made
# read-only, as Debian hardens its own packages.
foreach(target IN ITEMS OrvaneUpmix_VST3 OrvaneUpmix_LV2 OrvaneUpmix_Standalone orvane-upmix)
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
endforeach()

# `cmake --install --strip` and CPack strip only targets installed as such; these are
# copied as files, so they are stripped here.
get_filename_component(orvane_vst3_name "${orvane_vst3_bundle}" NAME)
get_filename_component(orvane_lv2_name "${orvane_lv2_bundle}" NAME)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        file(GLOB_RECURSE modules \"\${root}/lib/vst3/${orvane_vst3_name}/*.so\" \"\${root}/lib/lv2/${orvane_lv2_name}/*.so\")
        foreach(file IN LISTS modules ITEMS \"\${root}/${CMAKE_INSTALL_BINDIR}/orvane-upmix\" \"\${root}/${CMAKE_INSTALL_BINDIR}/orvane-upmix-standalone\")
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note \"\${file}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

install(FILES "${orvane_packaging_dir}/orvane-upmix.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${orvane_packaging_dir}/orvane-upmix.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# Man pages and the changelog are installed compressed, as Debian and most
# distributions ship them; `man` reads either form.
set(orvane_gzip gzip -9 -n -f)

# The renderer's page comes from its own --help and --version, so it never falls behind.
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM)
    set(page "${orvane_packaging_build_dir}/orvane-upmix.1")
    add_custom_command(OUTPUT "${page}.gz"
        COMMAND "${HELP2MAN_PROGRAM}" --no-info --section=1
                "--name=stereo-to-surround upmix renderer"
                "--include=${orvane_packaging_dir}/orvane-upmix.h2m"
                "--output=${page}" "$<TARGET_FILE:orvane-upmix>"
        COMMAND ${orvane_gzip} "${page}"
        DEPENDS orvane-upmix "${orvane_packaging_dir}/orvane-upmix.h2m"
        COMMENT "Writing the orvane-upmix man page from its --help"
        VERBATIM)
    add_custom_target(orvane-upmix-man ALL DEPENDS "${page}.gz")
    install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
else()
    message(WARNING "help2man not found: the orvane-upmix man page is neither built nor installed")
endif()

set(orvane_compressed
    "${orvane_packaging_dir}/orvane-upmix-standalone.1"
    "${orvane_packaging_dir}/changelog")
set(orvane_compressed_outputs)
foreach(source IN LISTS orvane_compressed)
    get_filename_component(name "${source}" NAME)
    set(copy "${orvane_packaging_build_dir}/compressed/${name}")
    add_custom_command(OUTPUT "${copy}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${copy}"
        COMMAND ${orvane_gzip} "${copy}"
        DEPENDS "${source}"
        VERBATIM)
    list(APPEND orvane_compressed_outputs "${copy}.gz")
endforeach()
add_custom_target(orvane-packaging-docs ALL DEPENDS ${orvane_compressed_outputs})
install(FILES "${orvane_packaging_build_dir}/compressed/orvane-upmix-standalone.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${orvane_packaging_build_dir}/compressed/changelog.gz" DESTINATION "${orvane_doc_dir}")

# A release bump must bring its changelog entry along.
file(STRINGS "${orvane_packaging_dir}/changelog" orvane_changelog_top LIMIT_COUNT 1)
if(NOT orvane_changelog_top MATCHES "^orvane-upmix \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog starts with '${orvane_changelog_top}'; add an entry for ${PROJECT_VERSION}")
endif()

# The typeface's licence goes wherever the typeface is embedded.
get_property(orvane_font_licence GLOBAL PROPERTY ORVANE_MULISH_LICENSE)
set(ORVANE_FONT_COPYRIGHT "")
set(ORVANE_FONT_LICENSE "")
if(orvane_font_licence)
    install(FILES "${orvane_font_licence}" DESTINATION "${orvane_doc_dir}/Mulish")
endif()
if(EXISTS "${orvane_font_licence}")
    set(ORVANE_FONT_COPYRIGHT " Mulish typeface\n   Copyright 2016, The Mulish Project Authors\n   OFL-1.1\n")
    file(READ "${orvane_font_licence}" text)
    string(STRIP "${text}" text)
    # Debian's copyright format: every line indented by one space, empty lines as " .".
    string(REGEX REPLACE "\n" "\n " text "\n${text}")
    string(REGEX REPLACE "\n +\n" "\n .\n" text "${text}")
    string(REGEX REPLACE "\n +\n" "\n .\n" text "${text}")
    set(ORVANE_FONT_LICENSE "\nLicense: OFL-1.1${text}")
endif()
configure_file("${orvane_packaging_dir}/copyright.in" "${orvane_packaging_build_dir}/copyright" @ONLY)
install(FILES "${orvane_packaging_build_dir}/copyright" DESTINATION "${orvane_doc_dir}")

add_custom_target(orvane-package-contents)
add_dependencies(orvane-package-contents
    OrvaneUpmix_VST3 OrvaneUpmix_LV2 OrvaneUpmix_Standalone orvane-upmix orvane-packaging-docs)
if(TARGET orvane-upmix-man)
    add_dependencies(orvane-package-contents orvane-upmix-man)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-upmix)
set(CPACK_PACKAGE_VENDOR "Orvane Audio")
set(CPACK_PACKAGE_CONTACT "${ORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo-to-surround upmix plug-in (VST3, LV2) and renderer")
set(CPACK_PACKAGE_DESCRIPTION
"Orvane Upmix derives up to twelve speaker signals from a stereo input, for
5.1, 7.1, 7.1.2 and 7.1.4 layouts. Every speaker pair is a virtual source
whose azimuth sets its share of the mid and side signal; a third-order
crossover feeds the LFE channel, two macros move all pairs at once, and the
height speakers have their own level and ambiance. A spectral mode splits
every time-frequency cell into a direct part, placed on L, C and R, and an
ambient part, spread decorrelated over the surround and height speakers.

This package contains the VST3 and LV2 plug-ins, a Standalone program, and
the orvane-upmix command-line renderer, which runs the same processor over
WAV, AIFF and FLAC files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named as well as computed: libmysofa1 also ships the headphone preview's default HRIR set.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmysofa1")
# The editor and the Standalone window load the X libraries at run time, which the
# computed dependencies cannot see; the renderer and audio processing run without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
