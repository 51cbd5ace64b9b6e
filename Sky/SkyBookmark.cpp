#include "Sky/SkyBookmark.h"

#include "Sky/SkyMath.h"

#include <cmath>

namespace orvel::sky
{

namespace
{

constexpr float Noon = 0.5f;

} // namespace

void SkyBookmark::MoveTo(BaseSkyInterface& sky, float daytime)
{
    if (!std::isfinite(daytime))
        return;

    daytime = ReduceFarDaytime(daytime);
    RestoreDate(sky);
    sky.SetDaytime(daytime);

    // Whatever is missing from the sky's daytime went into its date.
    m_daysAway = std::round(daytime - sky.GetDaytime());
}

void SkyBookmark::Restore(BaseSkyInterface& sky)
{
    RestoreDate(sky);
    sky.SetDaytime(m_daytime);
}

void SkyBookmark::RestoreDate(BaseSkyInterface& sky)
{
    // By way of noon, since a midnight belongs to two days.
    if (m_daysAway != 0)
        sky.SetDaytime(Noon - m_daysAway);
    m_daysAway = 0;
}

} // namespace orvel::sky
