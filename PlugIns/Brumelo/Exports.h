/// What the Tarnwick runtime calls, on one thread and by the names in Exports.txt.
///
/// docs/commands.md describes the commands for script authors. None reports a failure. One that is given a float that
/// is not finite does nothing, and so does each one before Constructor and after VXShutdown; queries then give 0,
/// opaque black or an empty text.
#pragma once

#include <windows.h>

extern "C"
{
    /// Builds the models. It needs no device, and may come before or after ReceiveCoreDataPtr.
    void Constructor();
    void PreDestructor();
    void Destructor();

    /// Finds the host's functions through its core-data block.
    void ReceiveCoreDataPtr(void* coreData);

    /// The plug-in is one library and depends on no other plug-in.
    int GetAssociatedDLLs();
    int GetNumDependencies();
    const char* GetDependencyID(int index);
    void ReceiveDependenciesHinstance(char* name, HINSTANCE module);

    /// Releases all that would keep the host from resetting its device.
    void D3DDeviceLost();

    /// Comes after the host has reset its device.
    void D3DDeviceNotReset();

    /// @param image         the image to draw into; the first call must name one that the host does not have yet
    /// @param stepsPerHour  keyframes an hour, at most 10; 0 or less keeps the present number
    void VXInit(int image, int stepsPerHour);

    /// Moves the sky forward to a time of day, and draws one frame.
    void VXUpdate(float hours);

    /// @param size  pixels along an edge, at most 256. A face with a negative image number is left out.
    void VXMakeCubemap(int size, int east, int west, int up, int down, int north, int south);
    void VXShutdown();

    /// @param cloudiness  0 clear to 1 overcast
    void VXSetCloudy(float cloudiness);

    /// @param baseKm  1 to 9
    void VXSetCloudHeight(float baseKm);
    void VXSetWind(float milesPerHour, float headingDegrees);
    void VXSetRain(float scale, float unused);
    void VXSetRainImage(int image);

    /// @param cloudiness  0 to 1; below 0 hides the layer
    void VXSetCirrusClouds(float cloudiness);
    void VXSetCirrusImage(int image);

    /// Radii are in radians; a negative one keeps the size. Directions are x east, y north, z up.
    void VXSetSunImage(int image, float angularRadius);
    void VXSetSunColor(float red, float green, float blue);
    void VXSetSunDirectionX(float x, float y, float z);
    void VXSetAutoSunDirection();
    void VXSetPlanetImage(int planet, int image, float angularRadius, int lighting);
    void VXSetPlanetDirection(int planet, float x, float y, float z);

    /// The Rayleigh coefficients, in thousandths per km.
    void VXSetScattering(float red, float green, float blue);

    /// Sets the hour of the day, forward or back, and keeps the date. The command table does not offer it.
    void VXSetTime(float hour);

    /// Scales the flare and the two colours below, not the picture.
    void VXSetBrightness(float brightness);
    void VXSetAutoBrightness(DWORD automatic);

    /// The bits of a float: towards the sun, or the moon while that is the brighter.
    unsigned VXGetSunDirectionX();
    unsigned VXGetSunDirectionY();
    unsigned VXGetSunDirectionZ();

    /// 0xFFRRGGBB
    unsigned VXGetLightColor();
    unsigned VXGetAmbientColor();

    /// Valid until the next call.
    const char* VXGetDebugText();
}
