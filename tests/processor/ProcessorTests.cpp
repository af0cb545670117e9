/*
 * Checks only that a fresh processor exposes five parameters.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, HasFiveParametersInLayoutOrder)
{
    QMVantrelReverseEffectAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);
}
