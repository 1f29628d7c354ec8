// An offscreen framebuffer of the host's OpenGL context: RGBA colour and a
// depth buffer, read back as an image.
#pragma once

#include "geometry/Image.h"

#include <string>

namespace hevra::view {

class Framebuffer {
public:
    Framebuffer() = default;
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Makes (or remakes) a width x height framebuffer and binds it; the
    // context must be current. False with `error` when it cannot be made.
    bool create(int width, int height, std::string* error);
    void bind() const;
    // Back to the context's own (absent) framebuffer.
    static void unbind();
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The colour buffer as an RGBA byte image, top row first.
    geometry::Image read() const;

private:
    void release();
    unsigned int m_fbo = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
};

}  // namespace hevra::view
