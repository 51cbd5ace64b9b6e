/// Reflected properties: a class declares each of its settings once, as a row of a table.
///
///     class Lamp
///     {
///     public:
///         ORVEL_REFLECTED(Lamp, 0, 38);
///
///         ORVEL_CATEGORY(Light, 0, 21);
///         //             ordinal, type, name, value at construction, rules, help text
///         ORVEL_PROPERTY(7, float, Power, 60, Limits(0, 500).OnChange(&Self::Redraw), "In watts.");
///         ORVEL_PROPERTY(14, const float4&, Colour, float4(1, 1, 1, 0), OnEverySet(&Self::Redraw), "Linear RGB.");
///         ORVEL_ACTION(28, Dim);
///         ORVEL_STATE_PROPERTY(38, bool, Lit, false, Stored(), "Whether it is switched on.");
///
///     protected:
///         void Redraw();
///     };
///
/// The row of `Power` makes the protected field `Power`, then GetPower, SetPower and InitPower, and the static
/// GetOrdinalOfPower, GetInfoForPower, GetMinimumOfPower and GetMaximumOfPower. Accessors that a base class declares
/// virtual are overridden. The rules are the members of Property (Property.h). Rows belong in a public section.
#pragma once

#include "Base/Export.h"
#include "Graph/Meta/PropertyChain.h"

/// Heads the table, and gives the class its chains. They visit the rows with ordinals from `first` to `last`; rows
/// outside that range are neither reset nor streamed. Each chain exists for the definition and for the state:
///
///     InitializePropertiesDefinition()            stores the values that rows give with ResetTo
///     StreamOutAutoPropertiesDefinition(stream)   writes the raw values
///     StreamInAutoPropertiesDefinition(stream)    reads them back through the setters
///
/// A link, such as Templ_AccumulateStreamOutDefinition<N>, runs its chain up to one entry. N is the entry's ordinal
/// plus 1 to reset, plus 3 to write and plus 5 to read.
#define ORVEL_REFLECTED(Class, first, last)                                                                            \
protected:                                                                                                             \
    using Self = Class;                                                                                                \
    template <int Last>                                                                                                \
    using ChainUpTo = ::orvel::graph::meta::PropertyChain<Self, first, Last>;                                          \
    template <class, int, int>                                                                                         \
    friend class ::orvel::graph::meta::PropertyChain;                                                                  \
    static void Row(...); /* any ordinal that has no row */                                                            \
                                                                                                                       \
public:                                                                                                                \
    ORVEL_DETAIL_CHAINS(Definition, last)                                                                              \
    ORVEL_DETAIL_CHAINS(State, last)

/// A property of the definition. `Type` is what the accessors pass: a value or a const reference. A number
/// has limit accessors if `Type` begins with its name, so a reference to one is spelt `float const&`.
#define ORVEL_PROPERTY(ordinal, Type, Name, initial, rules, help)                                                      \
    ORVEL_DETAIL_PROPERTY(Definition, ordinal, Type, Name, initial, rules, help)

/// A property of the state.
#define ORVEL_STATE_PROPERTY(ordinal, Type, Name, initial, rules, help)                                                \
    ORVEL_DETAIL_PROPERTY(State, ordinal, Type, Name, initial, rules, help)

/// Groups, for an editor, the rows whose ordinals lie between two markers.
#define ORVEL_CATEGORY(Name, begin, end)                                                                               \
    ORVEL_KEEP static unsigned BeginOrdinalOfCategory##Name()                                                          \
    {                                                                                                                  \
        return begin;                                                                                                  \
    }                                                                                                                  \
    ORVEL_KEEP static unsigned EndOrdinalOfCategory##Name()                                                            \
    {                                                                                                                  \
        return end;                                                                                                    \
    }

/// An operation without arguments. The class defines DoAction<Name>.
#define ORVEL_ACTION(ordinal, Name)                                                                                    \
    ORVEL_KEEP static unsigned GetOrdinalOf##Name()                                                                    \
    {                                                                                                                  \
        return ordinal;                                                                                                \
    }                                                                                                                  \
    void DoAction##Name()

/// The help text of a property that an interface declares and another class implements.
#define ORVEL_HELP(Name, help)                                                                                         \
    ORVEL_KEEP static const char* GetInfoFor##Name()                                                                   \
    {                                                                                                                  \
        return help;                                                                                                   \
    }

/// A protected SingleTracker member of a group.
#define ORVEL_TRACKER(ordinal, Interface, member)                                                                      \
protected:                                                                                                             \
    ::orvel::graph::meta::SingleTracker<Self, Interface> member;                                                       \
    static decltype(member) Self::*Row(::orvel::graph::meta::Ordinal<ordinal>)                                         \
    {                                                                                                                  \
        return &Self::member;                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
public:

/// The selector chains of a group, over its trackers up to the ordinal `last`. The group runs them from its
/// ChildAdded, ChildRemoved and ChildModified. Their links are the ordinal plus 1, 3, 5 and 7.
#define ORVEL_SELECTORS(last)                                                                                          \
    template <int N>                                                                                                   \
    void Templ_AccumulateChildAdded(Node* node, Path&)                                                                 \
    {                                                                                                                  \
        ChainUpTo<N - 1>::ForEachTracker(*this, [&](auto& tracker) { tracker.ChildAdded(this, node); });               \
    }                                                                                                                  \
    template <int N>                                                                                                   \
    void Templ_AccumulateChildRemoved(Node* node, Path&)                                                               \
    {                                                                                                                  \
        ChainUpTo<N - 3>::ForEachTracker(*this, [&](auto& tracker) { tracker.ChildRemoved(this, node); });             \
    }                                                                                                                  \
    template <int N>                                                                                                   \
    void Templ_AccumulateChildModified(Node* node)                                                                     \
    {                                                                                                                  \
        ChainUpTo<N - 5>::ForEachTracker(*this, [&](auto& tracker) { tracker.ChildModified(this, node); });            \
    }                                                                                                                  \
    template <int N>                                                                                                   \
    void Templ_AccumulateTimeStep()                                                                                    \
    {                                                                                                                  \
    }                                                                                                                  \
    ORVEL_KEEP void SelectorsChildAdded(Node* node, Path& path)                                                        \
    {                                                                                                                  \
        Templ_AccumulateChildAdded<last + 1>(node, path);                                                              \
    }                                                                                                                  \
    ORVEL_KEEP void SelectorsChildRemoved(Node* node, Path& path)                                                      \
    {                                                                                                                  \
        Templ_AccumulateChildRemoved<last + 3>(node, path);                                                            \
    }                                                                                                                  \
    ORVEL_KEEP void SelectorsChildModified(Node* node)                                                                 \
    {                                                                                                                  \
        Templ_AccumulateChildModified<last + 5>(node);                                                                 \
    }                                                                                                                  \
    ORVEL_KEEP void SelectorsUpdate()                                                                                  \
    {                                                                                                                  \
        Templ_AccumulateTimeStep<last + 7>();                                                                          \
    }

// What the declarations above expand to.

#define ORVEL_DETAIL_CHAINS(Kind, last)                                                                                \
    template <int N>                                                                                                   \
    void Templ_AccumulateSetInitial##Kind()                                                                            \
    {                                                                                                                  \
        ChainUpTo<N - 1>::Reset(::orvel::graph::meta::PropertyKind::Kind, *this);                                      \
    }                                                                                                                  \
    template <int N>                                                                                                   \
    void Templ_AccumulateStreamOut##Kind(std::ostream& stream) const                                                   \
    {                                                                                                                  \
        ChainUpTo<N - 3>::Write(::orvel::graph::meta::PropertyKind::Kind, *this, stream);                              \
    }                                                                                                                  \
    template <int N>                                                                                                   \
    void Templ_AccumulateStreamIn##Kind(std::istream& stream)                                                          \
    {                                                                                                                  \
        ChainUpTo<N - 5>::Read(::orvel::graph::meta::PropertyKind::Kind, *this, stream);                               \
    }                                                                                                                  \
    ORVEL_KEEP void InitializeProperties##Kind()                                                                       \
    {                                                                                                                  \
        Templ_AccumulateSetInitial##Kind<last + 1>();                                                                  \
    }                                                                                                                  \
    ORVEL_KEEP void StreamOutAutoProperties##Kind(std::ostream& stream) const                                          \
    {                                                                                                                  \
        Templ_AccumulateStreamOut##Kind<last + 3>(stream);                                                             \
    }                                                                                                                  \
    ORVEL_KEEP void StreamInAutoProperties##Kind(std::istream& stream)                                                 \
    {                                                                                                                  \
        Templ_AccumulateStreamIn##Kind<last + 5>(stream);                                                              \
    }

// Makes a field, a Row overload and the accessors that go through that overload. The initial value
// is a default member initialiser, so construction runs neither the setter nor a rule. Ordinal<7>
// and Ordinal<14> are different types, hence separate overloads; an ordinal used twice in one
// class, even by a tracker, does not compile. The rules follow a dot, so they must begin with a
// member of Property. Commas inside an argument need round brackets, as in float4(1, 1, 1, 0), and
// a type with a comma in its template arguments needs an alias. Type cannot begin with ::, which
// cannot be pasted onto a name.
#define ORVEL_DETAIL_PROPERTY(Kind, ordinal, Type, Name, initial, rules, help)                                         \
protected:                                                                                                             \
    std::decay_t<Type> Name = initial;                                                                                 \
    static ::orvel::graph::meta::Property<Self, Type> Row(::orvel::graph::meta::Ordinal<ordinal>)                      \
    {                                                                                                                  \
        using namespace ::orvel::graph::meta;                                                                          \
        return Property<Self, Type>(PropertyKind::Kind, &Self::Name, &Self::Set##Name).rules;                          \
    }                                                                                                                  \
                                                                                                                       \
public:                                                                                                                \
    ORVEL_KEEP Type Get##Name() const                                                                                  \
    {                                                                                                                  \
        return Name;                                                                                                   \
    }                                                                                                                  \
    ORVEL_KEEP void Set##Name(Type value)                                                                              \
    {                                                                                                                  \
        ORVEL_DETAIL_ROW(ordinal).Set(*this, value);                                                                   \
    }                                                                                                                  \
    ORVEL_KEEP void Init##Name(Type value)                                                                             \
    {                                                                                                                  \
        ORVEL_DETAIL_ROW(ordinal).Init(*this, value);                                                                  \
    }                                                                                                                  \
    ORVEL_KEEP static unsigned GetOrdinalOf##Name()                                                                    \
    {                                                                                                                  \
        return ordinal;                                                                                                \
    }                                                                                                                  \
    ORVEL_DETAIL_SECOND(ORVEL_DETAIL_IF_##Type, ORVEL_DETAIL_NO_LIMITS, )(ordinal, Type, Name) ORVEL_HELP(Name, help)

// Finds a row at compile time. The Ordinal object serves only for its type: the overload for that
// ordinal beats Row(...), and an ordinal without a row yields void, on which a call such as Set
// does not compile. Row returns by value, so a use builds the Property again and reapplies its
// rules. SetPower(70) calls Row(Ordinal<7>()), gets a Property with Limits(0, 500) and OnChange
// applied, and calls Set(*this, 70) on it. An object therefore stores just the field, not the
// rules. Row is unqualified here, so the macro must stand inside a member of the class.
#define ORVEL_DETAIL_ROW(ordinal) Row(::orvel::graph::meta::Ordinal<ordinal>())

// Only numbers have limit accessors: the macro of such a type pushes ORVEL_DETAIL_LIMITS into second place.
#define ORVEL_DETAIL_IF_float , ORVEL_DETAIL_LIMITS,
// Both commas matter. The leading one leaves the first place empty and so moves
// ORVEL_DETAIL_LIMITS into the second. The trailing one cuts off what is left of the type: int
// const& pastes to ORVEL_DETAIL_IF_int const&, and without that comma the const& would stand
// between ORVEL_DETAIL_LIMITS and its argument list, so the macro would not be called. Pasting
// joins just the first token of the type. const int& therefore becomes ORVEL_DETAIL_IF_const int&,
// for which there is no macro, and the property gets no limit accessors.
#define ORVEL_DETAIL_IF_int , ORVEL_DETAIL_LIMITS,
// The test sees spelling, not meaning. unsigned int also matches: it pastes to
// ORVEL_DETAIL_IF_unsigned int, and the leftover int lands harmlessly in third place. An alias
// such as uint32_t pastes to ORVEL_DETAIL_IF_uint32_t and gets no limit accessors, even where it
// names the same type as unsigned. To give a further type limit accessors, add a line of this form
// whose name ends in the first word of the type as the rows spell it. The Property of that type
// must then offer GetMinimum and GetMaximum with results that convert to the decayed type.
#define ORVEL_DETAIL_IF_unsigned , ORVEL_DETAIL_LIMITS,
// The detour through a second macro is needed because a macro's arguments are told apart before
// they are expanded. Here __VA_ARGS__ is expanded first, so the commas hidden in
// ORVEL_DETAIL_IF_float are already visible when ORVEL_DETAIL_PICK_SECOND splits its arguments.
// Called directly, ORVEL_DETAIL_PICK_SECOND would take ORVEL_DETAIL_IF_float as one argument and
// ORVEL_DETAIL_NO_LIMITS as the second, for numbers as well. The chosen name is not yet a call
// inside the list, since a comma follows it; it becomes one when the result is scanned again
// together with the bracketed ordinal, Type and Name behind it.
#define ORVEL_DETAIL_SECOND(...) ORVEL_DETAIL_PICK_SECOND(__VA_ARGS__)
// For float the arguments are: nothing, ORVEL_DETAIL_LIMITS, nothing, ORVEL_DETAIL_NO_LIMITS,
// nothing; the second is ORVEL_DETAIL_LIMITS. For bool, ORVEL_DETAIL_IF_bool is no macro and stays
// one plain word, so the arguments are that word, ORVEL_DETAIL_NO_LIMITS and nothing; the second
// is now the fallback. The unknown word is in first place and is dropped, so it does not reach the
// compiler. The empty argument at the end of the call in ORVEL_DETAIL_PROPERTY gives the dots
// something to take in the bool case, because language versions before C++20 require at least one
// argument there.
#define ORVEL_DETAIL_PICK_SECOND(first, second, ...) second
// The fallback expands to nothing but must still take arguments. ORVEL_DETAIL_PROPERTY writes the
// bracketed ordinal, Type and Name once, behind whichever macro was chosen, and this one swallows
// them; a plain empty macro would leave the brackets in the class body, where they do not compile.
// Its parameter list has to change together with that of ORVEL_DETAIL_LIMITS. With const float4&
// the property Colour ends up here, so the class has no GetMinimumOfColour, and a call to it is a
// compile error rather than a meaningless limit.
#define ORVEL_DETAIL_NO_LIMITS(ordinal, Type, Name)
// The limits are read from the row itself, so they are written once: changing Limits(0, 500) in
// the row of Power changes what GetMinimumOfPower and GetMaximumOfPower ask, with nothing else to
// edit. Both are static and can be called without an object, which is why Row has to be static
// too. The decayed type makes them return by value; for float const& a reference could outlive the
// temporary Property that Row returns. They exist for a number even when its rules name no limits,
// and then pass on whatever its Property reports.
#define ORVEL_DETAIL_LIMITS(ordinal, Type, Name)                                                                       \
    ORVEL_KEEP static std::decay_t<Type> GetMinimumOf##Name()                                                          \
    {                                                                                                                  \
        return ORVEL_DETAIL_ROW(ordinal).GetMinimum();                                                                 \
    }                                                                                                                  \
    ORVEL_KEEP static std::decay_t<Type> GetMaximumOf##Name()                                                          \
    {                                                                                                                  \
        return ORVEL_DETAIL_ROW(ordinal).GetMaximum();                                                                 \
    }
