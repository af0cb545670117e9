#pragma once

#include "FilterStateAccess.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/**
    One of the engine's second-order JUCE filters with its coefficients and state held in plain
    values for a run of samples.

    JUCE's processSample reloads and stores its state, re-reads the order and follows the
    coefficient pointer on every sample; the recurrence itself is four dependent operations. Held
    here, the state stays in registers and the two channels' recurrences overlap. step() is
    processSample's arithmetic for order 2 as JUCE 7.0.5 writes it (transposed direct form II, the
    same float operations in the same order), followed by the engine's guard: a non-finite output
    restarts the filter from a zero state and gives 0.

    The JUCE filter stays the owner of the state: the constructor takes it over and store() hands
    it back, so between runs the filter object reads exactly as if processSample had been called
    for each sample. The filter's coefficients must be of order 2 and must not change during the run.

    Everything is inline on purpose: an object whose address reaches a function the compiler cannot
    see could be the target of any float store in the loop, and its state would go back to memory.
*/
class LowPassRun
{
public:
    using Filter = juce::dsp::IIR::Filter<float>;

    /** Takes over the filter's coefficients and state; the filter must not change until store(). */
    explicit LowPassRun (Filter& filter) noexcept
    {
        // processSample's own first step: a state sized for another order than the coefficients'
        // (coefficients assigned but never followed by a reset) starts afresh.
        if (FilterStateAccess::stateOrderOf (filter) != filter.coefficients->getFilterOrder())
            filter.reset();

        jassert (filter.coefficients->getFilterOrder() == 2);

        const auto* c = filter.coefficients->getRawCoefficients();
        b0 = c[0];
        b1 = c[1];
        b2 = c[2];
        a1 = c[3];
        a2 = c[4];

        const auto* state = FilterStateAccess::stateOf (filter);
        s0 = state[0];
        s1 = state[1];
    }

    /** Writes the running state back into the filter it came from. */
    void store (Filter& filter) const noexcept
    {
        auto* state = FilterStateAccess::stateOf (filter);
        state[0] = s0;
        state[1] = s1;
    }

    float step (float input) noexcept
    {
        const auto output = (b0 * input) + s0;
        const auto next0 = (b1 * input) - (a1 * output) + s1;
        s1 = (b2 * input) - (a2 * output);
        s0 = next0;

        // A recorded NaN or infinity, or an overflow, would otherwise stay in the state for good,
        // since restarts keep it. Rare: a branch laid out for the finite case keeps the check
        // off the recurrence's path.
       #if defined (__GNUC__)
        if (__builtin_expect (std::isfinite (output), 1))
       #else
        if (std::isfinite (output))
       #endif
            return output;

        s0 = 0.0f;
        s1 = 0.0f;
        return 0.0f;
    }

private:
    float b0, b1, b2, a1, a2;
    float s0, s1;
};
