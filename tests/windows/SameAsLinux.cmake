# Builds and runs the Linux build's host scenario against its own bundle to write the reference,
# then runs the Windows build's scenario under Wine against the Windows module to compare.

execute_process(COMMAND ${CMAKE_COMMAND} --build "${LINUX_BUILD_DIR}" --target VantrelHostScenario Vantrel_VST3
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot build the Linux scenario in ${LINUX_BUILD_DIR}")
endif()

file(GLOB_RECURSE linux_program "${LINUX_BUILD_DIR}/*/VantrelHostScenario")
file(GLOB linux_bundle "${LINUX_BUILD_DIR}/Vantrel_artefacts/*/VST3/Vantrel.vst3")
list(LENGTH linux_program program_count)
list(LENGTH linux_bundle bundle_count)
if(NOT program_count EQUAL 1 OR NOT bundle_count EQUAL 1)
    message(FATAL_ERROR "no single Linux scenario program and bundle in ${LINUX_BUILD_DIR}")
endif()

execute_process(COMMAND "${linux_program}" write "${linux_bundle}" "${REFERENCE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the Linux reference run failed")
endif()

execute_process(COMMAND "${WINE_RUN}" "${WINDOWS_PROGRAM}" compare "${WINDOWS_MODULE}" "${REFERENCE}" "${TOLERANCE}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the Windows module under Wine differs from the Linux build")
endif()
