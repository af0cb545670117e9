// Feeds arbitrary text to every parameter's text-to-value path, as a host's value box does, and
// checks that the value reaching the host is finite and normalised, and that its text reads back.
#include "FuzzSupport.h"
#include "processor/StateTextGuard.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: libFuzzer leaves through exit(), when JUCE's own statics may be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& processor = *new QMVantrelReverseEffectAudioProcessor();

    // Hosts hand over well-formed Unicode text; other bytes are taken one character each.
    const auto* chars = reinterpret_cast<const char*> (data);
    juce::String text;

    if (StateTextGuard::isWellFormedUtf8 (chars, size) && std::memchr (chars, 0, size) == nullptr)
        text = juce::String::fromUTF8 (chars, (int) size);
    else
    {
        // Collected in a stream: appending to a juce::String copies it whole every time.
        juce::MemoryOutputStream characters;

        for (size_t i = 0; i < size; ++i)
            if (data[i] != 0)
                characters.appendUTF8Char ((juce::juce_wchar) data[i]);

        text = characters.toUTF8();
    }

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto normalised = parameter->getValueForText (text);

        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("text gives a value outside 0 to 1:", ranged->paramID + " \"" + text + "\" -> " + juce::String (normalised));

        const auto value = ranged->convertFrom0to1 (normalised);
        const auto& range = ranged->getNormalisableRange();

        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("text gives a value outside the range:", ranged->paramID + " \"" + text + "\"");

        for (int maximumLength : { 0, 2, 1024 })
            parameter->getText (normalised, maximumLength);

        const auto backAgain = parameter->getValueForText (parameter->getText (normalised, 1024));

        if (! std::isfinite (backAgain) || backAgain < 0.0f || backAgain > 1.0f)
            fail ("a value's own text reads outside 0 to 1:", ranged->paramID);
    }

    return 0;
}
