#pragma once

#include <array>

/**
    JUCE's second-order low-pass design with a stability guard.

    The coefficients are JUCE's (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass), unchanged,
    whenever they describe a stable filter. Single-precision rounding makes the design unstable at
    and above half the sample rate, in a thin band just below it, and at the lowest cutoffs at very
    high sample rates (below about 30 Hz at 384 kHz). Only there the cutoff is moved: up to a tenth
    of a per mille of the sample rate at the bottom, down to 49 % of it at the top.
*/
namespace GuardedLowPass
{
    using Coefficients = std::array<float, 6>;

    /** Coefficients in JUCE's layout: b0, b1, b2, a0 (= 1), a1, a2. */
    Coefficients design (double sampleRate, float frequency, float q);

    /** True when the coefficients are finite, normalised and their poles lie inside the unit circle. */
    bool isStable (const Coefficients& coefficients);

    /** Lowest and highest cutoff, as fractions of the sample rate, that the guard falls back to. */
    constexpr float lowestFallbackRatio = 1.0e-4f;
    constexpr float highestFallbackRatio = 0.49f;
}
