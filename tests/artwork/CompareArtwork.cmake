# Runs the artwork generator into OUTPUT and compares each picture with the one in COMMITTED.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()

foreach(picture "Vantrel Reverse Effect Skin.png" "Toggle Button Off.png" "Toggle Button On.png")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}/${picture}" "${COMMITTED}/${picture}"
                    RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "\"${picture}\" differs from the generator's output: rerun the generator into resources/")
    endif()
endforeach()
