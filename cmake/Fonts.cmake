# SPDX-License-Identifier: GPL-3.0-or-later
# Embeds the Mulish typeface that scripts/fetch-fonts.sh fetched into the plug-in's
# shared code; `source` is the one file told that it is there. Without the files the
# font is asked for by name. Re-run cmake after fetching them.
function(orvane_embed_mulish source)
    set(ORVANE_FONT_DIR "${PROJECT_SOURCE_DIR}/.cache/fonts" CACHE PATH "Folder with the Mulish TTFs to embed")
    set(orvane_mulish_files
        "${ORVANE_FONT_DIR}/Mulish_400Regular.ttf"
        "${ORVANE_FONT_DIR}/Mulish_700Bold.ttf")

    set(orvane_have_mulish TRUE)
    foreach(font IN LISTS orvane_mulish_files)
        if(NOT EXISTS "${font}")
            set(orvane_have_mulish FALSE)
        endif()
    endforeach()

    if(orvane_have_mulish)
        message(STATUS "Embedding Mulish from ${ORVANE_FONT_DIR}")
        juce_add_binary_data(OrvaneFonts
            NAMESPACE OrvaneFonts
            HEADER_NAME OrvaneFonts.h
            SOURCES ${orvane_mulish_files})
        target_link_libraries(OrvaneUpmix PRIVATE OrvaneFonts)
        # Only this file needs to know, so the rest of the shared code keeps its build.
        set_source_files_properties(${source} TARGET_DIRECTORY OrvaneUpmix
            PROPERTIES COMPILE_DEFINITIONS ORVANE_EMBEDDED_MULISH=1)
        # Installed with the binaries that embed the typeface; without it they cannot be installed.
        set_property(GLOBAL PROPERTY ORVANE_MULISH_LICENSE "${ORVANE_FONT_DIR}/OFL.txt")
        if(NOT EXISTS "${ORVANE_FONT_DIR}/OFL.txt")
            message(WARNING "Mulish is embedded but its licence is missing from ${ORVANE_FONT_DIR}; run scripts/fetch-fonts.sh")
        endif()
    else()
        message(STATUS "Mulish not found in ${ORVANE_FONT_DIR}; the font is requested by name")
    endif()
endfunction()
