#include "PlugIns/Brumelo/State.h"

#include <new>

namespace orvel::plugin
{
namespace
{

alignas(State) char storage[sizeof(State)];

} // namespace

// Built in place, so that no destructor runs at unload.
State& state = *new (storage) State;

} // namespace orvel::plugin
