#pragma once

#include "Base/RawStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace orvel::graph::meta
{

/// A definition property says what an object is, a state property where it stands now. They stream apart.
enum class PropertyKind
{
    Definition,
    State
};

/// The rules of one reflected property, and the setter that keeps them. Reflection.h shows how to declare one.
/// @tparam Passed  the type that the accessors take and return: a value, or a const reference to one
template <class Owner, class Passed>
class Property
{
public:
    using Value = std::decay_t<Passed>;
    using Hook = void (Owner::*)();

    /// Stands for Value where only numbers make sense, so that the class also compiles for vectors.
    using Number = std::conditional_t<std::is_arithmetic_v<Value>, Value, int>;

    Property(PropertyKind kind, Value Owner::*field, void (Owner::*setter)(Passed))
        : m_kind(kind), m_field(field), m_setter(setter)
    {
    }

    // The rules. A declaration strings together those that apply.

    /// No limits and no hook: the setter only stores.
    Property& Stored() { return *this; }

    /// The setter clamps into the inclusive range, and ignores a NaN.
    Property& Limits(Number minimum, Number maximum)
    {
        static_assert(std::is_arithmetic_v<Value>, "only numbers have limits");
        m_minimum = minimum;
        m_maximum = maximum;
        m_limited = true;
        return *this;
    }

    /// The setter ignores an infinity or a NaN.
    Property& FiniteOnly()
    {
        m_finiteOnly = true;
        return *this;
    }

    /// The hook runs after the value has really changed.
    Property& OnChange(Hook hook)
    {
        static_assert(std::is_arithmetic_v<Value>, "vectors are not compared: use OnEverySet");
        m_hook = hook;
        return *this;
    }

    /// The hook runs after every set, unless the argument is the stored value itself.
    Property& OnEverySet(Hook hook)
    {
        m_hook = hook;
        m_everySet = true;
        return *this;
    }

    /// A further hook, which only the initialiser runs.
    Property& OnInit(Hook hook)
    {
        m_initHook = hook;
        return *this;
    }

    /// What the set-initial chain stores, without the hook. It leaves other properties alone.
    Property& ResetTo(Number value)
    {
        static_assert(std::is_arithmetic_v<Value>, "only numbers are reset");
        m_resetValue = value;
        return *this;
    }

    // What the accessors and the chains do.

    PropertyKind GetKind() const { return m_kind; }

    /// The limits; without any, the range of the type.
    Number GetMinimum() const { return m_minimum; }
    Number GetMaximum() const { return m_maximum; }

    void Set(Owner& owner, const Value& value) const
    {
        if (&value == &(owner.*m_field))
            return;
        if constexpr (std::is_arithmetic_v<Value>)
            SetScalar(owner, value);
        else
            Store(owner, value);
    }

    /// Stores without clamping or comparing, and runs the hook.
    void Init(Owner& owner, const Value& value) const
    {
        Store(owner, value);
        if (m_initHook)
            (owner.*m_initHook)();
    }

    void Reset(Owner& owner) const
    {
        if constexpr (std::is_arithmetic_v<Value>)
            owner.*m_field = m_resetValue.value_or(owner.*m_field);
    }

    void Write(const Owner& owner, std::ostream& stream) const { base::WriteRaw(stream, owner.*m_field); }

    /// Goes through the owner's setter, which may be virtual. A failed read changes nothing.
    void Read(Owner& owner, std::istream& stream) const
    {
        Value value = owner.*m_field;
        if (base::ReadRaw(stream, value))
            (owner.*m_setter)(value);
    }

private:
    void Store(Owner& owner, const Value& value) const
    {
        owner.*m_field = value;
        if (m_hook)
            (owner.*m_hook)();
    }

    void SetScalar(Owner& owner, Value value) const
    {
        if (m_finiteOnly && !std::isfinite(value))
            return;
        if (m_limited)
        {
            if (std::isnan(value))
                return;
            value = std::clamp(value, m_minimum, m_maximum);
        }
        if (m_everySet || value != owner.*m_field)
            Store(owner, value);
    }

    PropertyKind m_kind;
    Value Owner::*m_field;
    void (Owner::*m_setter)(Passed);
    Number m_minimum = std::numeric_limits<Number>::lowest();
    Number m_maximum = std::numeric_limits<Number>::max();
    bool m_limited = false;
    bool m_finiteOnly = false;
    Hook m_hook = nullptr;
    Hook m_initHook = nullptr;
    bool m_everySet = false;
    std::optional<Number> m_resetValue;
};

} // namespace orvel::graph::meta
