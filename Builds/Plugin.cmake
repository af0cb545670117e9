# The plug-in: juce_add_plugin makes the shared-code library "Vantrel" (everything of ours plus the
# JUCE modules), which the format wrapper, the tests, the benchmarks and the tools all link, so
# what is tested is what ships. The AAX format needs the AAX SDK, which is not available here.
juce_add_plugin(Vantrel
    PRODUCT_NAME "${VANTREL_PRODUCT_NAME}"
    DESCRIPTION "${VANTREL_DESCRIPTIVE_NAME}"
    VERSION "${VANTREL_VERSION}"
    COMPANY_NAME "${VANTREL_COMPANY_NAME}"
    COMPANY_WEBSITE "${VANTREL_COMPANY_WEBSITE}"
    COMPANY_EMAIL "${VANTREL_COMPANY_EMAIL}"
    COMPANY_COPYRIGHT "${VANTREL_COMPANY_COPYRIGHT}"
    BUNDLE_ID "${VANTREL_BUNDLE_ID}"
    PLUGIN_MANUFACTURER_CODE "${VANTREL_MANUFACTURER_CODE}"
    PLUGIN_CODE "${VANTREL_PLUGIN_CODE}"
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB VANTREL_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/processor/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/*.cpp)
target_sources(Vantrel PRIVATE ${VANTREL_PLUGIN_SOURCES})

target_include_directories(Vantrel PUBLIC ${PROJECT_SOURCE_DIR})

target_compile_definitions(Vantrel PUBLIC ${VANTREL_JUCE_DEFINITIONS})

target_link_libraries(Vantrel
    PRIVATE
        VantrelEngine
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        VantrelBinaryData
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

# Tests and tools compile against the same configuration as the shared code.
target_compile_definitions(Vantrel INTERFACE $<TARGET_PROPERTY:Vantrel,COMPILE_DEFINITIONS>)
target_include_directories(Vantrel INTERFACE $<TARGET_PROPERTY:Vantrel,INCLUDE_DIRECTORIES>)

vantrel_parallel_lto(Vantrel_VST3)

vantrel_enable_strict_warnings(Vantrel)

# In a sanitizer build the bundle is loaded by a sanitized host program (host tests, fuzzers), whose
# sanitizer runtime it uses, as a plug-in in a sanitized DAW would: the runtime's symbols stay
# undefined in the module until it is loaded. JUCE links plug-in modules with --no-undefined.
if(VANTREL_SANITIZER_FLAVOUR)
    target_link_options(Vantrel_VST3 PRIVATE -Wl,-z,undefs)
endif()
