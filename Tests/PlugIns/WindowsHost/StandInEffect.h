#pragma once

#include <d3d9.h>

#include <string>

/// An effect that accepts every call that Brumelo makes and draws nothing of its own, with a reference count of 1.
/// It holds the device as a real effect does, and knows the names of parameters and techniques that its text holds:
/// any other name gives a null handle. Any call that it does not offer ends the process with a line that names its
/// slot. This is an ID3DXEffect: the interface is declared here in its C form, which would clash with the C++ form of
/// the caller.
void* MakeStandInEffect(IDirect3DDevice9* device, std::string text);
