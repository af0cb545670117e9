# Debian's JUCE 7.0.5 is the dependency, but a few of its defects reach our users through code that
# is compiled into the plug-in (the VST3 client above all). At configure time this copies the
# installed modules and CMake package into the build tree, applies our patches from
# Builds/juce-patches (in file-name order) and loads JUCE from that copy, so that every target and
# every flavour (Linux, sanitizers, the Windows cross-build) builds from the mended sources. The
# package's own CMake functions and juceaide are used unchanged.

set(VANTREL_JUCE_VERSION 7.0.5)

# The installed package: Debian's native one, also when cross-building (juceaide runs here).
if(NOT VANTREL_INSTALLED_JUCE_PACKAGE_DIR)
    file(GLOB installed_packages /usr/lib/*/cmake/JUCE-${VANTREL_JUCE_VERSION})
    list(LENGTH installed_packages installed_package_count)
    if(installed_package_count EQUAL 0)
        message(FATAL_ERROR "JUCE ${VANTREL_JUCE_VERSION} is not installed (apt-get install juce-modules-source)")
    endif()
    list(GET installed_packages 0 installed_package)
    set(VANTREL_INSTALLED_JUCE_PACKAGE_DIR "${installed_package}" CACHE PATH "Debian's JUCE CMake package")
endif()

# Where the package's config file registers its modules from.
file(STRINGS "${VANTREL_INSTALLED_JUCE_PACKAGE_DIR}/JUCEConfig.cmake" modules_dir_line
     REGEX "^set\\(JUCE_MODULES_DIR \"[^\"]+\"")
string(REGEX REPLACE "^set\\(JUCE_MODULES_DIR \"([^\"]+)\".*" "\\1" installed_modules_dir "${modules_dir_line}")
if(NOT IS_DIRECTORY "${installed_modules_dir}/juce_core")
    message(FATAL_ERROR "Cannot find JUCE's modules next to ${VANTREL_INSTALLED_JUCE_PACKAGE_DIR}")
endif()

file(GLOB juce_patches "${PROJECT_SOURCE_DIR}/Builds/juce-patches/*.patch")
list(SORT juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_patches}
    "${PROJECT_SOURCE_DIR}/Builds/juce-patches")

set(patched_root "${CMAKE_BINARY_DIR}/juce-patched")
set(patched_modules "${patched_root}/modules")
set(patched_package "${patched_root}/cmake")

# The copy is remade only when the installed JUCE or the patch set changes, so that unchanged
# sources keep their time stamps and nothing is rebuilt needlessly.
file(SHA256 "${installed_modules_dir}/juce_core/juce_core.h" installed_stamp)
set(stamp "${installed_modules_dir};${installed_stamp}")
foreach(patch IN LISTS juce_patches)
    file(SHA256 "${patch}" patch_hash)
    string(APPEND stamp ";${patch_hash}")
endforeach()

set(stamp_file "${patched_root}/stamp")
set(previous_stamp "")
if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" previous_stamp)
endif()

if(NOT previous_stamp STREQUAL stamp)
    find_program(VANTREL_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${patched_root}")
    file(MAKE_DIRECTORY "${patched_root}")
    file(COPY "${installed_modules_dir}/" DESTINATION "${patched_modules}")
    file(COPY "${VANTREL_INSTALLED_JUCE_PACKAGE_DIR}/" DESTINATION "${patched_package}")

    foreach(patch IN LISTS juce_patches)
        get_filename_component(patch_name "${patch}" NAME)
        execute_process(
            COMMAND "${VANTREL_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -i "${patch}"
            WORKING_DIRECTORY "${patched_modules}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${patched_root}")
            message(FATAL_ERROR "JUCE patch ${patch_name} does not apply:\n${patch_output}")
        endif()
        message(STATUS "JUCE patch applied: ${patch_name}")
    endforeach()

    # The copied package registers the copied modules instead of the installed ones.
    file(READ "${patched_package}/JUCEConfig.cmake" config)
    string(REPLACE "${installed_modules_dir}" "${patched_modules}" config "${config}")
    file(WRITE "${patched_package}/JUCEConfig.cmake" "${config}")

    file(WRITE "${stamp_file}" "${stamp}")
endif()

set(JUCE_DIR "${patched_package}" CACHE PATH "JUCE's CMake package, patched copy" FORCE)
find_package(JUCE ${VANTREL_JUCE_VERSION} CONFIG REQUIRED)
