# cmake -DWORK=<scratch folder> -P PatchedJuceCopyTests.cmake
# Each step changes the fake installation or the patch set, remakes the copy in a child process
# (as a configure would) and checks what the copy holds.

set(copy_script "${CMAKE_CURRENT_LIST_DIR}/../../Builds/JucePatchedCopy.cmake")

# Child mode: make the copy once.
if(MAKE_COPY)
    include("${copy_script}")
    vantrel_make_patched_juce_copy(INSTALLED_PACKAGE "${PACKAGE}" PATCHES ${PATCHES} DESTINATION "${DESTINATION}")
    return()
endif()

set(modules "${WORK}/installed/modules")
set(package "${WORK}/installed/package")
set(patches_dir "${WORK}/patches")
set(copy "${WORK}/copy")
set(wrapper juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)

function(check condition_text)
    if(NOT (${ARGN}))
        message(FATAL_ERROR "Failed: ${condition_text}")
    endif()
endfunction()

function(expect_copy_holds relative_path expected)
    file(READ "${copy}/${relative_path}" content)
    if(NOT content STREQUAL expected)
        message(FATAL_ERROR "${relative_path} in the copy:\n${content}\nexpected:\n${expected}")
    endif()
endfunction()

# Remakes the copy; RESULT and OUTPUT receive the child's exit code and messages.
function(make_copy)
    file(GLOB patches "${patches_dir}/*.patch")
    list(SORT patches)
    string(REPLACE ";" "\\;" patches_argument "${patches}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DMAKE_COPY=1 "-DPACKAGE=${package}" "-DDESTINATION=${copy}"
                "-DPATCHES=${patches_argument}" -P "${CMAKE_CURRENT_LIST_FILE}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(RESULT "${result}" PARENT_SCOPE)
    set(OUTPUT "${output}" PARENT_SCOPE)
endfunction()

function(make_copy_expecting_success)
    make_copy()
    if(NOT RESULT EQUAL 0)
        message(FATAL_ERROR "Making the copy failed:\n${OUTPUT}")
    endif()
endfunction()

function(set_old_time_stamp file)
    execute_process(COMMAND touch -d "2001-01-01 00:00:00" "${file}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(WRITE "${modules}/juce_core/juce_core.h" "core\n")
file(WRITE "${modules}/${wrapper}" "one\ntwo\nthree\n")
file(WRITE "${package}/JUCEConfig.cmake" "set(JUCE_MODULES_DIR \"${modules}\" CACHE INTERNAL \"\")\n")
file(WRITE "${package}/JUCEConfigVersion.cmake" "set(PACKAGE_VERSION 7.0.5)\n")
file(WRITE "${patches_dir}/0001-two.patch" [=[
--- a/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
+++ b/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
@@ -1,3 +1,3 @@
 one
-two
+two, mended
 three
]=])

# The first copy: patched, and its config registers the copied modules.
make_copy_expecting_success()
expect_copy_holds("modules/${wrapper}" "one\ntwo, mended\nthree\n")
expect_copy_holds("cmake/JUCEConfig.cmake" "set(JUCE_MODULES_DIR \"${copy}/modules\" CACHE INTERNAL \"\")\n")
file(TIMESTAMP "${copy}/modules/juce_core/juce_core.h" core_time "%s")

# An update that changes a module file other than juce_core.h, and gives it an old time stamp
# (a package's files carry their build date): the copy follows and the file counts as new.
file(APPEND "${modules}/${wrapper}" "four\n")
set_old_time_stamp("${modules}/${wrapper}")
make_copy_expecting_success()
expect_copy_holds("modules/${wrapper}" "one\ntwo, mended\nthree\nfour\n")
file(TIMESTAMP "${copy}/modules/${wrapper}" wrapper_time "%Y")
check("a changed file gets a new time stamp" NOT wrapper_time STREQUAL "2001")
file(TIMESTAMP "${copy}/modules/juce_core/juce_core.h" core_time_after "%s")
check("an unchanged file keeps its time stamp" core_time_after STREQUAL core_time)

# A new package version, a new file, a removed file.
file(WRITE "${package}/JUCEConfigVersion.cmake" "set(PACKAGE_VERSION 7.0.6)\n")
file(WRITE "${modules}/juce_core/juce_new.h" "new\n")
make_copy_expecting_success()
expect_copy_holds("cmake/JUCEConfigVersion.cmake" "set(PACKAGE_VERSION 7.0.6)\n")
expect_copy_holds("modules/juce_core/juce_new.h" "new\n")
file(REMOVE "${modules}/juce_core/juce_new.h")
make_copy_expecting_success()
check("a file removed from the installation leaves the copy" NOT EXISTS "${copy}/modules/juce_core/juce_new.h")

# A patch taken away: the file returns to the installed content, as a new file for the build.
file(RENAME "${patches_dir}/0001-two.patch" "${WORK}/0001-two.patch")
make_copy_expecting_success()
expect_copy_holds("modules/${wrapper}" "one\ntwo\nthree\nfour\n")
file(RENAME "${WORK}/0001-two.patch" "${patches_dir}/0001-two.patch")
make_copy_expecting_success()
expect_copy_holds("modules/${wrapper}" "one\ntwo, mended\nthree\nfour\n")

# An update that the patch no longer fits: the configure stops and names the patch; the next
# attempt tries again rather than trusting the old copy.
file(WRITE "${modules}/${wrapper}" "one\nTWO\nthree\n")
make_copy()
check("a patch that does not apply fails" NOT RESULT EQUAL 0)
string(FIND "${OUTPUT}" "JUCE patch 0001-two.patch does not apply" named)
check("the failure names the patch" NOT named EQUAL -1)
make_copy()
check("the failure is not forgotten" NOT RESULT EQUAL 0)

message(STATUS "The patched copy follows the installation and the patches")
