# Makes and keeps up to date a copy of an installed JUCE package with our patches applied. Kept
# apart from PatchedJuce.cmake (which loads JUCE from the copy) so that it also runs in script
# mode (cmake -P), where its tests drive it against a small fake installation.

# The modules folder that an installed package's JUCEConfig.cmake registers its modules from.
function(vantrel_installed_juce_modules_dir package_dir out_var)
    file(STRINGS "${package_dir}/JUCEConfig.cmake" modules_dir_line
         REGEX "^set\\(JUCE_MODULES_DIR \"[^\"]+\"")
    string(REGEX REPLACE "^set\\(JUCE_MODULES_DIR \"([^\"]+)\".*" "\\1" modules_dir "${modules_dir_line}")
    if(NOT modules_dir OR NOT IS_DIRECTORY "${modules_dir}/juce_core")
        message(FATAL_ERROR "Cannot find JUCE's modules next to ${package_dir}")
    endif()
    set(${out_var} "${modules_dir}" PARENT_SCOPE)
endfunction()

# One line per file under a folder, "relative path SHA-256", in name order.
function(vantrel_tree_manifest dir out_var)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
    list(SORT files)
    set(manifest "")
    foreach(file IN LISTS files)
        file(SHA256 "${dir}/${file}" hash)
        string(APPEND manifest "${file} ${hash}\n")
    endforeach()
    set(${out_var} "${manifest}" PARENT_SCOPE)
endfunction()

# Brings DESTINATION/modules and DESTINATION/cmake in line with the installed package at
# INSTALLED_PACKAGE and its modules, with PATCHES applied (patch -p1, in the order given), and
# points the copied JUCEConfig.cmake at the copied modules. The copy is remade whenever the content
# of any installed file (modules or package, so its version too) or of any patch changes, or a
# patch is added or removed. Only files whose content then differs are rewritten (and get a new
# time stamp), so that the build recompiles what changed and nothing else. A patch that does not
# apply stops with its name. DEPENDS_VAR receives every file the copy was made from, for
# CMAKE_CONFIGURE_DEPENDS.
function(vantrel_make_patched_juce_copy)
    cmake_parse_arguments(arg "" "INSTALLED_PACKAGE;DESTINATION;DEPENDS_VAR" "PATCHES" ${ARGN})

    vantrel_installed_juce_modules_dir("${arg_INSTALLED_PACKAGE}" installed_modules)
    vantrel_tree_manifest("${installed_modules}" modules_manifest)
    vantrel_tree_manifest("${arg_INSTALLED_PACKAGE}" package_manifest)

    set(stamp "modules ${installed_modules}\n${modules_manifest}package ${arg_INSTALLED_PACKAGE}\n${package_manifest}")
    foreach(patch IN LISTS arg_PATCHES)
        file(SHA256 "${patch}" patch_hash)
        get_filename_component(patch_name "${patch}" NAME)
        string(APPEND stamp "patch ${patch_name} ${patch_hash}\n")
    endforeach()
    string(SHA256 stamp "${stamp}")

    if(arg_DEPENDS_VAR)
        file(GLOB_RECURSE module_files LIST_DIRECTORIES false "${installed_modules}/*")
        file(GLOB_RECURSE package_files LIST_DIRECTORIES false "${arg_INSTALLED_PACKAGE}/*")
        set(${arg_DEPENDS_VAR} ${module_files} ${package_files} ${arg_PATCHES} PARENT_SCOPE)
    endif()

    set(stamp_file "${arg_DESTINATION}/stamp")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" previous_stamp)
        if(previous_stamp STREQUAL stamp)
            return()
        endif()
    endif()

    # Made afresh beside the copy, then synced into it.
    set(staging "${arg_DESTINATION}.staging")
    file(REMOVE_RECURSE "${staging}")
    file(MAKE_DIRECTORY "${staging}")
    file(COPY "${installed_modules}/" DESTINATION "${staging}/modules")
    file(COPY "${arg_INSTALLED_PACKAGE}/" DESTINATION "${staging}/cmake")

    find_program(VANTREL_PATCH_PROGRAM patch REQUIRED)
    foreach(patch IN LISTS arg_PATCHES)
        get_filename_component(patch_name "${patch}" NAME)
        execute_process(
            COMMAND "${VANTREL_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -i "${patch}"
            WORKING_DIRECTORY "${staging}/modules"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${staging}")
            file(REMOVE "${stamp_file}")
            message(FATAL_ERROR "JUCE patch ${patch_name} does not apply:\n${patch_output}")
        endif()
        message(STATUS "JUCE patch applied: ${patch_name}")
    endforeach()

    file(READ "${staging}/cmake/JUCEConfig.cmake" config)
    string(REPLACE "${installed_modules}" "${arg_DESTINATION}/modules" config "${config}")
    file(WRITE "${staging}/cmake/JUCEConfig.cmake" "${config}")

    # Copied files carry the installed files' time stamps, which can be older than our objects even
    # when their content is new (a package update): a file that changed is touched, so it counts as
    # new to the build.
    file(GLOB_RECURSE staged_files LIST_DIRECTORIES false RELATIVE "${staging}" "${staging}/*")
    foreach(file IN LISTS staged_files)
        set(target "${arg_DESTINATION}/${file}")
        if(EXISTS "${target}")
            file(SHA256 "${staging}/${file}" new_hash)
            file(SHA256 "${target}" old_hash)
            if(new_hash STREQUAL old_hash)
                continue()
            endif()
        endif()
        get_filename_component(target_dir "${target}" DIRECTORY)
        file(MAKE_DIRECTORY "${target_dir}")
        file(COPY_FILE "${staging}/${file}" "${target}")
        file(TOUCH "${target}")
    endforeach()

    foreach(tree modules cmake)
        file(GLOB_RECURSE copied_files LIST_DIRECTORIES false RELATIVE "${arg_DESTINATION}" "${arg_DESTINATION}/${tree}/*")
        foreach(file IN LISTS copied_files)
            if(NOT EXISTS "${staging}/${file}")
                file(REMOVE "${arg_DESTINATION}/${file}")
            endif()
        endforeach()
    endforeach()

    file(REMOVE_RECURSE "${staging}")
    file(WRITE "${stamp_file}" "${stamp}")
endfunction()
