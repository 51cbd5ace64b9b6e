#pragma once

/// Marks a class or function as part of the library's interface.
#if !defined(_WIN32)
#define ORVEL_API __attribute__((visibility("default")))
#elif defined(ORVEL_BUILDING_LIBRARY)
#define ORVEL_API __declspec(dllexport)
#else
#define ORVEL_API __declspec(dllimport)
#endif

/// Keeps an inline member that the library never calls among its exports, as a DLL does by itself.
#if defined(ORVEL_BUILDING_LIBRARY) && !defined(_WIN32)
#define ORVEL_KEEP __attribute__((used))
#else
#define ORVEL_KEEP
#endif

/// A free function that is defined in its header and exported all the same.
#if defined(ORVEL_BUILDING_LIBRARY)
#define ORVEL_INLINE ORVEL_API ORVEL_KEEP inline
#else
#define ORVEL_INLINE inline
#endif
