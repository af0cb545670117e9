# What the Windows (mingw-w64) build adds: the codecs Debian's JUCE expects from the system, built
# for mingw by Builds/windows/build-deps, and the plug-in module's version resource, manifest and
# export names. Included after Builds/Plugin.cmake when CMAKE_SYSTEM_NAME is Windows.

set(VANTREL_WINDOWS_DEPS "" CACHE PATH "Prefix made by Builds/windows/build-deps")
if(NOT EXISTS "${VANTREL_WINDOWS_DEPS}/include/jpegint.h")
    message(FATAL_ERROR "VANTREL_WINDOWS_DEPS must name the prefix made by Builds/windows/build-deps")
endif()

# Static archives only: the module must need no DLL beyond those Windows itself provides.
add_library(vantrel_windows_codecs INTERFACE)
target_include_directories(vantrel_windows_codecs SYSTEM INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/include
    ${VANTREL_WINDOWS_DEPS}/include)
target_link_libraries(vantrel_windows_codecs INTERFACE
    ${VANTREL_WINDOWS_DEPS}/lib/libpng16.a
    ${VANTREL_WINDOWS_DEPS}/lib/libjpeg.a
    /usr/x86_64-w64-mingw32/lib/libz.a)

target_link_libraries(Vantrel PUBLIC vantrel_windows_codecs)

set(VANTREL_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/Vantrel.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Vantrel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/Vantrel.rc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Vantrel.def.in ${CMAKE_CURRENT_BINARY_DIR}/Vantrel.def @ONLY)
target_sources(Vantrel_VST3 PRIVATE
    ${CMAKE_CURRENT_BINARY_DIR}/Vantrel.rc
    ${CMAKE_CURRENT_BINARY_DIR}/Vantrel.def)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/Vantrel.rc APPEND PROPERTY OBJECT_DEPENDS ${VANTREL_MANIFEST})

# Programs built here run under Wine with a prefix of the build tree's own, quietly.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
