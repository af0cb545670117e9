# Compiler settings shared by every target of the project.

# The engine's arithmetic is defined in single precision, step by step: no contraction into
# fused multiply-adds, no fast-math, no machine-specific code, so results match on every machine.
add_compile_options(-ffp-contract=off -fno-fast-math)

# JUCE's headers and module sources are a dependency, not our code: treat them as system headers
# so that warnings (and -Werror) apply to our own sources only.
add_compile_options("SHELL:-isystem ${JUCE_MODULES_DIR}")

# Definitions measured to work with Debian's JUCE (no bundled codecs, no web view, no curl).
set(VANTREL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

# MinGW has no DirectWrite: JUCE switches it off there anyway, with a #warning every time it
# compiles juce_graphics. Switching it off up front builds the same code, quietly.
if(MINGW)
    list(APPEND VANTREL_JUCE_DEFINITIONS JUCE_USE_DIRECTWRITE=0)
endif()

# Our own sources get JUCE's recommended warnings plus -Werror; call once a target has its sources.
function(vantrel_enable_strict_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(absolute MATCHES "^${PROJECT_SOURCE_DIR}/(engine|processor|editor|tests|bench|tools)/.*\\.cpp$")
            set_property(SOURCE "${absolute}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
        endif()
    endforeach()
endfunction()

# A static library of JUCE modules for our own executables (tests, tools, host programs), built
# once per module set and shared. Include paths and definitions are re-exported, as JUCE suggests
# for static libraries of modules, so users see the same configuration as the compiled modules.
function(vantrel_add_juce_library target)
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE ${ARGN}
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${target} PUBLIC ${VANTREL_JUCE_DEFINITIONS}
        JUCE_STANDALONE_APPLICATION=1)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_libraries(${target} INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
        target_link_libraries(${target} PUBLIC vantrel_windows_codecs)
    endif()
endfunction()

find_package(Threads REQUIRED)

# JUCE's LTO flag is a plain -flto, which links serially; every target that links the shared
# code (LTO objects) links in parallel instead.
function(vantrel_parallel_lto target)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-flto=auto>)
endfunction()
