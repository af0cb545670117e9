#include "GuardedLowPass.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace GuardedLowPass
{
    bool isStable (const Coefficients& c)
    {
        for (auto value : c)
            if (! std::isfinite (value))
                return false;

        // Jury's conditions for a second-order denominator 1 + a1 z^-1 + a2 z^-2.
        const auto a1 = c[4];
        const auto a2 = c[5];
        return c[3] == 1.0f && std::abs (a2) < 1.0f && 1.0f + a1 + a2 > 0.0f && 1.0f - a1 + a2 > 0.0f;
    }

    Coefficients design (double sampleRate, float frequency, float q)
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<float>;

        // JUCE's own precondition: a design outside it is never stable, so it is not even made.
        const auto withinDesignRange = sampleRate > 0.0 && frequency > 0.0f
                                        && frequency <= static_cast<float> (sampleRate * 0.5);

        if (withinDesignRange)
        {
            const auto requested = Design::makeLowPass (sampleRate, frequency, q);

            if (isStable (requested))
                return requested;
        }

        // Cutoffs in the lower quarter of the band failed through precision at the bottom; anything
        // else (at or past half the sample rate, not a number) gets the highest safe cutoff.
        const auto rate = (float) sampleRate;
        const auto fallback = frequency < rate * 0.25f ? rate * lowestFallbackRatio
                                                       : rate * highestFallbackRatio;

        if (sampleRate > 0.0 && std::isfinite (fallback) && fallback > 0.0f)
        {
            const auto guarded = Design::makeLowPass (sampleRate, fallback, q);

            if (isStable (guarded))
                return guarded;
        }

        // No usable design at this sample rate: pass the signal through unfiltered.
        return { { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f } };
    }
}
