#pragma once

// The VST3 SDK interfaces that JUCE ships, declarations only: the definitions (interface IDs,
// helper classes) are compiled once into the host kit by JUCE's VST3 hosting code.
#include <juce_audio_processors/juce_audio_processors.h>

#ifndef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
 #define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#endif

#include <juce_audio_processors/format_types/juce_VST3Headers.h>
