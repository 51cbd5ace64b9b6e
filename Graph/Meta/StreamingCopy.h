/// How node classes with properties assign and clone: exactly what the class's StreamOut writes is copied, and it
/// arrives through the setters. Parents, children and the reference count stay as they are.
#pragma once

#include "Graph/Meta/Node.h"

#include <memory>
#include <sstream>

namespace orvel::graph::meta
{

template <class T>
T& AssignByStreaming(T& target, const T& source)
{
    std::stringstream definition(std::ios::in | std::ios::out | std::ios::binary);
    source.StreamOut(definition);
    target.StreamIn(definition);
    return target;
}

/// Does nothing unless the source is a T.
template <class T>
T& AssignFromNode(T& target, const Node& source)
{
    const auto* sameClass = dynamic_cast<const T*>(&source);
    return sameClass ? AssignByStreaming(target, *sameClass) : target;
}

/// A new default T, assigned from the source.
template <class T>
Node* CloneByStreaming(const T& source)
{
    auto clone = std::make_unique<T>();
    AssignByStreaming(*clone, source);
    return clone.release();
}

} // namespace orvel::graph::meta
