#include "LowPassRun.h"
#include "FilterStateAccess.h"

LowPassRun::LowPassRun (Filter& filter) noexcept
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

void LowPassRun::store (Filter& filter) const noexcept
{
    auto* state = FilterStateAccess::stateOf (filter);
    state[0] = s0;
    state[1] = s1;
}
