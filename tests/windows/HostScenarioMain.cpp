// Plays the host scenario through a Vantrel.vst3 bundle and either writes what the host saw
// (the reference of one platform's build) or compares it with such a file from another build.
//
//   VantrelHostScenario write   BUNDLE FILE
//   VantrelHostScenario compare BUNDLE FILE [TOLERANCE]
//
// BUNDLE is the bundle folder or any file inside it. Exits non-zero on any problem or difference.

#include "HostScenario.h"

#include "hostkit/PluginLocation.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    int report (const juce::String& heading, const juce::StringArray& lines)
    {
        if (lines.isEmpty())
            return 0;

        std::cerr << heading << ":\n  " << lines.joinIntoString ("\n  ") << std::endl;
        return 1;
    }

    juce::File fileFromArgument (const char* argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argument));
    }
}

int main (int argc, char** argv)
{
    const juce::String mode (argc > 1 ? argv[1] : "");

    if (argc < 4 || (mode != "write" && mode != "compare"))
    {
        std::cerr << "usage: VantrelHostScenario write|compare BUNDLE FILE [TOLERANCE]" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto bundle = PluginLocation::bundleContaining (fileFromArgument (argv[2]));
    const auto file = fileFromArgument (argv[3]);

    juce::StringArray problems;
    const auto records = HostScenario::run (bundle, problems);

    if (report ("Problems playing " + bundle.getFullPathName(), problems) != 0)
        return 1;

    if (mode == "write")
    {
        const auto bytes = HostScenario::write (records);

        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return report ("Cannot write", { file.getFullPathName() });

        std::cout << records.size() << " records written to " << file.getFullPathName() << std::endl;
        return 0;
    }

    juce::MemoryBlock bytes;
    std::vector<HostScenario::Record> expected;

    if (! file.loadFileAsData (bytes) || ! HostScenario::read (bytes, expected))
        return report ("Cannot read the expected records", { file.getFullPathName() });

    const auto tolerance = argc > 4 ? juce::String (argv[4]).getFloatValue() : 0.0f;
    juce::StringArray differences;
    HostScenario::compare (records, expected, tolerance, differences);

    if (report ("Differences from " + file.getFullPathName(), differences) != 0)
        return 1;

    std::cout << records.size() << " records as expected" << std::endl;
    return 0;
}
