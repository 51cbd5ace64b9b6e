#include "PlugIns/Brumelo/Exports.h"

void PreDestructor() {}

int GetAssociatedDLLs()
{
    return 1;
}

int GetNumDependencies()
{
    return 0;
}

const char* GetDependencyID(int)
{
    return "";
}

void ReceiveDependenciesHinstance(char*, HINSTANCE) {}
