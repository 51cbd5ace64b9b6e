#pragma once

/// Marks a class or function as part of the library's interface.
#if !defined(_WIN32)
#define ORVEL_API __attribute__((visibility("default")))
#elif defined(ORVEL_BUILDING_LIBRARY)
#define ORVEL_API __declspec(dllexport)
#else
#define ORVEL_API __declspec(dllimport)
#endif

/// Keeps a member that is defined inside its class among the exports. Otherwise only the header provides it.
#if !defined(ORVEL_BUILDING_LIBRARY)
#define ORVEL_KEEP
#elif defined(_WIN32)
#define ORVEL_KEEP __declspec(dllexport)
#else
#define ORVEL_KEEP __attribute__((used))
#endif

/// A free function that is defined in its header and exported all the same.
#if defined(ORVEL_BUILDING_LIBRARY)
#define ORVEL_INLINE ORVEL_API ORVEL_KEEP inline
#else
#define ORVEL_INLINE inline
#endif
