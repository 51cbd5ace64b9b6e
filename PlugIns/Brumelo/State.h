#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelHDRRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelPrecipitationRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelWeatherRenderer.h"
#include "PlugIns/Brumelo/HostFunctions.h"
#include "PlugIns/Brumelo/LentImages.h"
#include "PlugIns/Brumelo/ScriptClock.h"

#include <cmath>
#include <memory>

namespace orvel::plugin
{

/// All that the plug-in keeps between the host's calls.
struct State
{
    /// Whether a command with these float arguments is to be carried out.
    template <class... Floats>
    bool Accepts(Floats... arguments) const
    {
        return weatherRenderer && (std::isfinite(arguments) && ...);
    }

    float GetSkyHour() const { return weatherRenderer->GetSkyRenderer()->GetSiderealSkyInterface()->GetHourOfTheDay(); }

    /// Tells the fade table and the cloud keyframers how far the sky's clock moves before their next update, so that
    /// they count the midnights passed rather than guess them from the daytime.
    /// @param hours  negative for a clock that was set back within its day
    ORVEL_API void TellModelsTheStep(float hours) const;

    HostFunctions host;
    std::unique_ptr<OrvelWeatherRenderer> weatherRenderer; ///< from Constructor until VXShutdown
    std::unique_ptr<OrvelHDRRenderer> hdrRenderer;         ///< from the first VXInit that makes its image
    int targetImage = 0;                                   ///< 0: frames are not drawn
    bool deviceLost = false;                               ///< from D3DDeviceLost until D3DDeviceNotReset
    ScriptClock clock;
    LentImages images;
};

/// The one state. Only Destructor takes it apart: by the time the library is unloaded, the device may be gone.
extern ORVEL_API State& state;

} // namespace orvel::plugin
