# Runs the artwork generator into OUTPUT and compares each picture with the one in COMMITTED,
# pixel by pixel (ImageMagick's compare): a new libpng, zlib or FreeType build may encode or
# antialias a little differently, but a generator change that was not rerun moves far more.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()

foreach(picture "Vantrel Reverse Effect Skin.png" "Toggle Button Off.png" "Toggle Button On.png")
    execute_process(COMMAND "${COMPARE}" -metric AE -fuzz 3% "${OUTPUT}/${picture}" "${COMMITTED}/${picture}" null:
                    RESULT_VARIABLE status ERROR_VARIABLE differingPixels)
    string(STRIP "${differingPixels}" differingPixels)

    # At most one pixel in a thousand may differ beyond the tolerance.
    execute_process(COMMAND identify -format "%[w]*%[h]" "${COMMITTED}/${picture}" OUTPUT_VARIABLE pixels)
    math(EXPR allowed "${pixels} / 1000")

    if(status GREATER 1 OR NOT differingPixels MATCHES "^[0-9]+$" OR differingPixels GREATER allowed)
        message(FATAL_ERROR "\"${picture}\" differs from the generator's output (${differingPixels} pixels): "
                            "rerun the generator into resources/")
    endif()
endforeach()
