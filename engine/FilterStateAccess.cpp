#include "FilterStateAccess.h"

namespace
{
    using Filter = FilterStateAccess::Filter;

    // Access is not checked in an explicit instantiation: instantiating this with a private
    // member's address hands the member pointer to the friend function, found through the tag.
    template <typename Tag, typename Tag::Type member>
    struct MemberOf
    {
        friend typename Tag::Type memberOf (Tag) noexcept { return member; }
    };

    struct StateValues { using Type = float* Filter::*; friend Type memberOf (StateValues) noexcept; };
    struct StateOrder  { using Type = size_t Filter::*; friend Type memberOf (StateOrder) noexcept; };

    template struct MemberOf<StateValues, &Filter::state>;
    template struct MemberOf<StateOrder, &Filter::order>;
}

namespace FilterStateAccess
{
    float* stateOf (Filter& filter) noexcept
    {
        return filter.*memberOf (StateValues{});
    }

    size_t stateOrderOf (const Filter& filter) noexcept
    {
        return filter.*memberOf (StateOrder{});
    }
}
