#include "engine/ReverseEngine.h"

#include <gtest/gtest.h>

TEST (ReverseEngine, NewEngineHoldsBuiltInValues)
{
    ReverseEngine engine;
    EXPECT_EQ (engine.sampleRate, 44100.0f);
    EXPECT_EQ (engine.divisionNames[13], "1/4");
    EXPECT_EQ (engine.divisionBeats[19], 8.0f);
}
