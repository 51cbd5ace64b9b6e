#pragma once

#include "Graph/Meta/Property.h"

#include <type_traits>

namespace orvel::graph::meta
{

/// Picks one row of a class's table among the overloads of its static `Row`.
template <int N>
using Ordinal = std::integral_constant<int, N>;

/// Walks the rows that Owner declares with ordinals from First to Last, in ascending order. A row is a Property or
/// a pointer to a tracker member. Owner's `Row` hides those of its bases, so no chain reaches into them.
template <class Owner, int First, int Last>
class PropertyChain
{
public:
    static void Reset(PropertyKind kind, Owner& owner)
    {
        ForEachProperty(kind, [&](const auto& property) { property.Reset(owner); });
    }

    static void Write(PropertyKind kind, const Owner& owner, std::ostream& stream)
    {
        ForEachProperty(kind, [&](const auto& property) { property.Write(owner, stream); });
    }

    static void Read(PropertyKind kind, Owner& owner, std::istream& stream)
    {
        ForEachProperty(kind, [&](const auto& property) { property.Read(owner, stream); });
    }

    template <class Visit>
    static void ForEachTracker(Owner& owner, const Visit& visit)
    {
        ForEachRow<First>(
            [&](const auto& row)
            {
                if constexpr (std::is_member_pointer_v<std::decay_t<decltype(row)>>)
                    visit(owner.*row);
            });
    }

private:
    template <class Visit>
    static void ForEachProperty(PropertyKind kind, const Visit& visit)
    {
        ForEachRow<First>(
            [&](const auto& row)
            {
                if constexpr (!std::is_member_pointer_v<std::decay_t<decltype(row)>>)
                    if (row.GetKind() == kind)
                        visit(row);
            });
    }

    template <int From, class Visit>
    static void ForEachRow([[maybe_unused]] const Visit& visit)
    {
        if constexpr (constexpr int ordinal = NextRow<From>(); ordinal <= Last)
        {
            visit(Owner::Row(Ordinal<ordinal>()));
            ForEachRow<ordinal + 1>(visit);
        }
    }

    /// The first ordinal from N on that has a row; beyond Last if there is none.
    template <int N>
    static constexpr int NextRow()
    {
        if constexpr (N <= Last && std::is_void_v<decltype(Owner::Row(Ordinal<N>()))>)
            return NextRow<N + 1>();
        else
            return N;
    }
};

} // namespace orvel::graph::meta
