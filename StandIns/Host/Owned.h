#pragma once

#include <d3d9.h>

#include <memory>

namespace standin
{

struct Releaser
{
    void operator()(IUnknown* object) const { object->Release(); }
};

/// Holds one reference to a Direct3D object.
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

} // namespace standin
