/*
 * Provides the memory for the one plug-in state, and passes clock steps on to the models that
 * change with time. VXUpdate does so before moving the sky, VXSetTime after setting it.
 */
#include "PlugIns/Brumelo/State.h"

#include "Math/Units.h"
#include "Sky/InterpolatedFadeTable.h"

#include <new>

namespace orvel::plugin
{
namespace
{

alignas(State) char storage[sizeof(State)];

} // namespace

void State::TellModelsTheStep(float hours) const
{
    // The models count in days: 6 hours become 0.25.
    const double days = static_cast<double>(hours) / math::HoursPerDay;
    // Only an interpolated fade table takes part; the cast gives null for another kind, which is
    // then skipped.
    if (OrvelSkyRenderer* sky = weatherRenderer->GetSkyRenderer())
        if (auto* table = dynamic_cast<sky::InterpolatedFadeTable*>(sky->GetFadeTableInterface()))
            table->ExpectClockStep(days);
    for (const dx9::CloudLayerRenderer* layer :
         {static_cast<const dx9::CloudLayerRenderer*>(weatherRenderer->GetCloudRenderer()),
          static_cast<const dx9::CloudLayerRenderer*>(weatherRenderer->Get2DCloudRenderer())})
        if (layer)
            layer->GetCloudKeyframer()->ExpectClockStep(days);
}

// Built in place, so that no destructor runs at unload.
State& state = *new (storage) State;

} // namespace orvel::plugin
