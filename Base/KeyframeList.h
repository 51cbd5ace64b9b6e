/// Lists of keyframes that repeat from day to day. Times are in days, and `time` names the member that holds them.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel::base
{

/// The day in which an index lies, when each day has `count` keyframes; 0 when it has none.
constexpr int DayOfKeyframe(int index, int count)
{
    return count == 0 ? 0 : index / count - (index % count < 0 ? 1 : 0);
}

/// From 0 to 1. A negative whole number of days gives 1.
inline float WithinOneDay(float days)
{
    return days - std::trunc(days) + (days < 0 ? 1 : 0);
}

/// The last keyframe at or before `days`, else the first; -1 for an empty list.
template <class Keyframe>
int FindKeyframeAt(const std::vector<Keyframe>& keyframes, float Keyframe::*time, float days)
{
    if (keyframes.empty())
        return -1;
    const auto second = keyframes.begin() + 1;
    const auto later = std::find_if(second, keyframes.end(), [&](const Keyframe& k) { return k.*time > days; });
    return static_cast<int>(later - second);
}

/// Keyframes of the same time keep their order.
template <class Keyframe>
void SortByTime(std::vector<Keyframe>& keyframes, float Keyframe::*time)
{
    // A file can hold times that are not numbers. They go last, since the sort needs a true order.
    std::stable_sort(keyframes.begin(), keyframes.end(),
                     [=](const Keyframe& a, const Keyframe& b)
                     { return a.*time < b.*time || (std::isnan(b.*time) && !std::isnan(a.*time)); });
}

} // namespace orvel::base
