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

include("${CMAKE_CURRENT_LIST_DIR}/JucePatchedCopy.cmake")

file(GLOB juce_patches "${PROJECT_SOURCE_DIR}/Builds/juce-patches/*.patch")
list(SORT juce_patches)

set(patched_root "${CMAKE_BINARY_DIR}/juce-patched")
vantrel_make_patched_juce_copy(
    INSTALLED_PACKAGE "${VANTREL_INSTALLED_JUCE_PACKAGE_DIR}"
    PATCHES ${juce_patches}
    DESTINATION "${patched_root}"
    DEPENDS_VAR juce_copy_sources)

# Configure runs again when a patch is added, removed or changed, or when an update changes any
# installed JUCE file, so that the build never goes on with a stale copy.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_copy_sources}
    "${PROJECT_SOURCE_DIR}/Builds/juce-patches")

set(JUCE_DIR "${patched_root}/cmake" CACHE PATH "JUCE's CMake package, patched copy" FORCE)
find_package(JUCE ${VANTREL_JUCE_VERSION} CONFIG REQUIRED)
