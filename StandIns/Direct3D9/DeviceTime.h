#pragma once

namespace standin
{

/// Adds its lifetime to GetSecondsInDevice. Scopes may nest; the outermost one counts.
class DeviceTime
{
public:
    DeviceTime();
    DeviceTime(const DeviceTime&) = delete;
    DeviceTime& operator=(const DeviceTime&) = delete;
    ~DeviceTime();
};

} // namespace standin
