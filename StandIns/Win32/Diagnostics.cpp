#include <windows.h>

#include <cstdio>

// Not std::cerr: the library routes that stream to OutputDebugStringA.

void OutputDebugStringA(LPCSTR text)
{
    std::fputs(text, stderr);
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    constexpr int OkButton = 1;
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text);
    return OkButton;
}
