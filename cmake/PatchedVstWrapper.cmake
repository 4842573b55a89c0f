# The VST 2 wrapper unit is compiled from a copy of Debian's juce_audio_plugin_client
# module in the build tree, with cmake/patches/juce-vst-wrapper.patch applied: it fixes
# faults of JUCE 7.0.5's wrapper that real hosts run into (see the patch's header).
# If the patch doesn't apply (a newer JUCE), review it and drop what the framework now fixes.
# The copy is made again only when the patch or the module changes, so an unchanged
# configure rebuilds nothing.

find_program(PATCH_PROGRAM patch REQUIRED)

set(VST_WRAPPER_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst-wrapper.patch")
set(PATCHED_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-patched")

set(original_module "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(patched_module "${PATCHED_JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(VST2_WRAPPER_UNIT "${patched_module}/juce_audio_plugin_client_VST2.cpp")

file(GLOB_RECURSE original_files LIST_DIRECTORIES FALSE "${original_module}/*")
list(SORT original_files)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VST_WRAPPER_PATCH}" ${original_files})

set(stamp_text "")
foreach(file IN LISTS VST_WRAPPER_PATCH original_files)
    file(SHA256 "${file}" file_hash)
    string(APPEND stamp_text "${file_hash}  ${file}\n")
endforeach()

set(stamp "${PATCHED_JUCE_MODULES_DIR}/patch.stamp")
set(previous_stamp_text "")

if(EXISTS "${stamp}")
    file(READ "${stamp}" previous_stamp_text)
endif()

# No fuzz: a hunk whose context has changed at all fails instead of landing nearby.
if(NOT stamp_text STREQUAL previous_stamp_text)
    file(REMOVE_RECURSE "${PATCHED_JUCE_MODULES_DIR}")
    file(COPY "${original_module}" DESTINATION "${PATCHED_JUCE_MODULES_DIR}")

    execute_process(
        COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --reject-file=- -i "${VST_WRAPPER_PATCH}"
        WORKING_DIRECTORY "${patched_module}"
        RESULT_VARIABLE patch_result
        OUTPUT_VARIABLE patch_output
        ERROR_VARIABLE patch_output)

    if(NOT patch_result EQUAL 0)
        file(REMOVE_RECURSE "${PATCHED_JUCE_MODULES_DIR}")
        message(FATAL_ERROR "${VST_WRAPPER_PATCH} doesn't apply to ${original_module}:\n${patch_output}")
    endif()

    file(WRITE "${stamp}" "${stamp_text}")
    message(STATUS "Patched the VST 2 wrapper: ${patched_module}")
endif()

# The wrapper target takes its units from the copy instead of the installed module.
get_target_property(original_sources juce_audio_plugin_client_VST INTERFACE_SOURCES)
set(wrapper_sources "")

foreach(source IN LISTS original_sources)
    string(REPLACE "${original_module}/" "${patched_module}/" source "${source}")
    list(APPEND wrapper_sources "${source}")
endforeach()

if(NOT VST2_WRAPPER_UNIT IN_LIST wrapper_sources)
    message(FATAL_ERROR "juce_audio_plugin_client_VST doesn't compile ${original_module}/juce_audio_plugin_client_VST2.cpp; review ${CMAKE_CURRENT_LIST_FILE}")
endif()

set_property(TARGET juce_audio_plugin_client_VST PROPERTY INTERFACE_SOURCES ${wrapper_sources})

# Ahead of the installed modules, so that the copy's own includes of its module
# (<juce_audio_plugin_client/...>) find the copy and no header comes in twice.
target_include_directories(tessaravon_VST BEFORE PRIVATE "${PATCHED_JUCE_MODULES_DIR}")
