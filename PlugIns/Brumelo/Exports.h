/// What the Tarnwick runtime calls, on one thread and by the names in Exports.txt.
#pragma once

#include <windows.h>

extern "C"
{
    void PreDestructor();

    /// The plug-in is one library and depends on no other plug-in.
    int GetAssociatedDLLs();
    int GetNumDependencies();
    const char* GetDependencyID(int index);
    void ReceiveDependenciesHinstance(char* name, HINSTANCE module);
}
