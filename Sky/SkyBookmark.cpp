#include "Sky/SkyBookmark.h"

#include <cmath>

namespace orvel::sky
{

namespace
{

constexpr float Noon = 0.5f;

/// Days beyond which a float cannot tell noon from midnight, so that there would be no exact way back.
constexpr float FarthestDays = 1 << 22;

} // namespace

void SkyBookmark::MoveTo(BaseSkyInterface& sky, float daytime)
{
    if (!std::isfinite(daytime))
        return;
    if (std::abs(daytime) > FarthestDays)
        daytime -= std::floor(daytime);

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
