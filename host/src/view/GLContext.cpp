/*
 * Keeps one process-wide EGL context on Mesa's surfaceless platform, using desktop OpenGL in the
 * compatibility profile. makeCurrent builds it on the first call and records the outcome, so a
 * failure returns the same message on every later call without retrying. After a success, it makes
 * the context current again only when another context is current. The context has no surface, so
 * drawing needs a framebuffer object.
 */
#include "view/GLContext.h"

#include "scene/Hooks.h"

#define EGL_EGLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

namespace hevra::view {

namespace {

// tried marks that creation has run; ok and error hold its lasting outcome.
struct Context {
    bool tried = false;
    bool ok = false;
    std::string error;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

Context& state()
{
    static Context c;
    return c;
}

// Matches whole space-separated tokens. In "EGL_foo_bar EGL_foo", a search for "EGL_foo" first
// hits inside EGL_foo_bar and is rejected because '_' follows; it then matches the last token.
bool hasExtension(const char* list, const char* name)
{
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

bool create(Context& c)
{
    // Client extensions are queried with no display, so this check works before any display
    // exists.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        c.error = "OpenGL is not available: EGL has no surfaceless platform (install libegl-mesa0).";
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        c.error = "OpenGL is not available: eglGetPlatformDisplayEXT is missing.";
        return false;
    }
    c.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (c.display == EGL_NO_DISPLAY || !eglInitialize(c.display, &major, &minor)) {
        c.error =
            "OpenGL is not available: the surfaceless EGL display cannot be initialised (install "
            "libgl1-mesa-dri).";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        c.error = "OpenGL is not available: EGL cannot bind desktop OpenGL.";
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // When no config matches, the context is still attempted with EGL_NO_CONFIG_KHR rather than
    // failing here.
    const bool haveConfig = eglChooseConfig(c.display, configAttributes, &config, 1, &count) && count > 0;
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    c.context = eglCreateContext(c.display, haveConfig ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (c.context == EGL_NO_CONTEXT) {
        c.error = "OpenGL is not available: no desktop OpenGL context could be made.";
        return false;
    }
    // Binding with no draw or read surface lets the context work without any window or pbuffer.
    if (!eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context)) {
        c.error = "OpenGL is not available: the context cannot be made current without a surface.";
        return false;
    }
    return true;
}

}  // namespace

bool makeCurrent(std::string* error)
{
    // Failure injection stands in for a machine without usable OpenGL; the
    // real context, made or not, is left as it is.
    if (hooks::shouldFail("GLContext::makeCurrent")) {
        if (error) *error = "OpenGL is not available: no desktop OpenGL context could be made.";
        return false;
    }
    Context& c = state();
    if (!c.tried) {
        c.tried = true;
        c.ok = create(c);
    } else if (c.ok && eglGetCurrentContext() != c.context) {
        c.ok = eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context);
        if (!c.ok) c.error = "OpenGL is not available: the context cannot be made current again.";
    }
    if (!c.ok && error) *error = c.error;
    return c.ok;
}

std::string rendererName()
{
    // glGetString needs a current context, so nothing is queried until creation has succeeded.
    if (!state().ok) return std::string();
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

}  // namespace hevra::view
