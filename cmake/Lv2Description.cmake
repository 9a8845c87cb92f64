# SPDX-License-Identifier: GPL-3.0-or-later
# Finishes the description juce_lv2_helper writes into the LV2 bundle: speaker names on the
# audio ports and fixes for what lv2_validate rejects. Include after juce_add_plugin, so that
# this step runs after the framework's own post-build step has written the description.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_command(TARGET OrvaneUpmix_LV2 POST_BUILD
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/lv2_description.py" "$<TARGET_FILE_DIR:OrvaneUpmix_LV2>"
    VERBATIM)
