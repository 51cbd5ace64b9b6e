#include "StandIns/Direct3D9/Context.h"

#include "StandIns/Direct3D9/Fatal.h"

#include <epoxy/egl.h>

namespace standin
{
namespace
{

/// It is never destroyed: eglTerminate unloads the driver, whose globals then look like leaks.
struct Context
{
    Context()
    {
        // The same pictures on every machine, and 8-bit textures filtered in floating point.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIVM_PERF", "no_aos_sampling", 0);

        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_NONE};
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr);
        if (eglInitialize(display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_API))
            handle = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext handle = EGL_NO_CONTEXT;
};

} // namespace

void UseContext()
{
    static const Context context;
    thread_local const bool current =
        context.handle && eglMakeCurrent(context.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context.handle);
    if (!current)
        Fatal("No headless OpenGL 4.5 context. It needs Mesa's EGL and llvmpipe, and serves one thread.");
}

} // namespace standin
