// The OpenGL context of the host: a Mesa EGL context without a display
// (EGL_PLATFORM_SURFACELESS_MESA, a desktop compatibility profile), made on
// first use and kept for the process. All drawing happens on the main thread.
#pragma once

#include <string>

namespace hevra::view {

// Makes the context current, creating it the first time. False, with a
// message in `error`, when no usable OpenGL is to be had (it is then not
// tried again). Fails while "GLContext::makeCurrent" is armed in failure
// injection (scene/Hooks.h), without touching the real context.
bool makeCurrent(std::string* error);

// The renderer's name ("llvmpipe ..."); empty before a context exists.
std::string rendererName();

}  // namespace hevra::view
