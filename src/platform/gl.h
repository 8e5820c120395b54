// The one way into OpenGL: libepoxy's declarations, with the GL headers behind
// them. libepoxy resolves each function on first use through whichever of GLX
// and EGL made the current context, so the same build draws on an X window
// and on a Wayland one.
#pragma once

#include <epoxy/gl.h>

// Whether the current context offers ARB_copy_image; asked of the driver once
// per window, since the frame asks every time.
bool GLHasCopyImage();
