#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The stress tests pump the message loop themselves, so JUCE's message manager must exist.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
