// An OpenGL context with no display, through EGL's surfaceless platform (as
// Mesa offers it, llvmpipe included): what a replay checked without a window
// draws with on a machine that has no display at all.
#include <epoxy/egl.h>

#include "platform/system.h"

namespace {

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
EGLContext eglContext = EGL_NO_CONTEXT;

bool fail(std::string& fault, const char* why)
{
    fault = why;
    if (eglDisplay != EGL_NO_DISPLAY) eglTerminate(eglDisplay);
    eglDisplay = EGL_NO_DISPLAY;
    return false;
}

}  // namespace

bool OpenDisplaylessContext(std::string& fault)
{
    // libepoxy ends the program on a call into an EGL library it cannot load.
    if (!epoxy_has_egl()) return fail(fault, "no EGL library");
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return fail(fault, "EGL offers no surfaceless platform");
    eglDisplay = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY || eglInitialize(eglDisplay, nullptr, nullptr) != EGL_TRUE)
        return fail(fault, "EGL's surfaceless platform does not start");
    if (!epoxy_has_egl_extension(eglDisplay, "EGL_KHR_surfaceless_context"))
        return fail(fault, "EGL's surfaceless platform makes no context current without a surface");
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return fail(fault, "EGL's surfaceless platform offers no OpenGL");
    // No surface is ever made, so any configuration will do, or none at all.
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (eglChooseConfig(eglDisplay, wanted, &config, 1, &found) != EGL_TRUE || found == 0) {
        if (!epoxy_has_egl_extension(eglDisplay, "EGL_KHR_no_config_context"))
            return fail(fault, "EGL's surfaceless platform has no OpenGL configuration");
        config = EGL_NO_CONFIG_KHR;
    }
    // The default context: the compatibility profile, which the fixed-function
    // drawing needs.
    eglContext = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    if (eglContext == EGL_NO_CONTEXT) return fail(fault, "EGL's surfaceless platform makes no OpenGL context");
    if (eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext) != EGL_TRUE) {
        eglDestroyContext(eglDisplay, eglContext);
        eglContext = EGL_NO_CONTEXT;
        return fail(fault, "EGL's surfaceless context cannot be made current");
    }
    return true;
}

void CloseDisplaylessContext()
{
    if (eglDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext != EGL_NO_CONTEXT) eglDestroyContext(eglDisplay, eglContext);
    eglTerminate(eglDisplay);
    eglContext = EGL_NO_CONTEXT;
    eglDisplay = EGL_NO_DISPLAY;
}
