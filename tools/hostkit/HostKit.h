#pragma once

// Everything a host program needs to load the built Vantrel.vst3 and drive it:
// - PluginLocation: which bundle (VANTREL_VST3 overrides the build's own) and the paths inside it;
// - PluginHost: load through juce::VST3PluginFormat, set layouts and parameters by text, render
//   blocks under a ManualPlayHead, and reach the VST3 component state inside a host's state;
// - Vst3Module: the module's factory and a connected component and controller, straight
//   through the VST3 SDK's interfaces;
// - Vst3ByteStream: an IBStream over memory for states, sized or not, read whole or in pieces;
// - StateRecords: component states of many shapes and sizes that no writer makes.
// Link the CMake target VantrelHostKit; define JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1.
#include "ManualPlayHead.h"
#include "PluginHost.h"
#include "PluginLocation.h"
#include "StateRecords.h"
#include "Vst3ByteStream.h"
#include "Vst3Module.h"
