#pragma once

#include <juce_dsp/juce_dsp.h>

/**
    The running state of a JUCE IIR filter, which JUCE keeps private: the engine steps its filters
    with the state held in registers for a run of samples and hands it back to the filter after.

    JUCE 7.0.5 keeps `order` values in `state`, sized for the order the filter was last reset for;
    processSample resets a filter whose order differs from its coefficients' before stepping it.
*/
namespace FilterStateAccess
{
    using Filter = juce::dsp::IIR::Filter<float>;

    /** The filter's state values, state[0] to state[order - 1]. */
    float* stateOf (Filter& filter) noexcept;

    /** The order the filter's state was last sized for. */
    size_t stateOrderOf (const Filter& filter) noexcept;
}
