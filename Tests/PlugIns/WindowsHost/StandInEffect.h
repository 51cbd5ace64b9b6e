#pragma once

/// An effect that accepts every call that Brumelo makes and draws nothing of its own, with a reference count of 1.
/// Any other call ends the process with a line that names its slot. This is an ID3DXEffect: the interface is
/// declared here in its C form, which would clash with the C++ form of the caller.
void* MakeStandInEffect();
