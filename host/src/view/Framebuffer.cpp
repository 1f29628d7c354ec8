/*
 * Wraps an OpenGL framebuffer object with an RGBA8 colour renderbuffer and a 24-bit depth
 * renderbuffer. create first releases any earlier objects, checks the size against
 * GL_MAX_RENDERBUFFER_SIZE, and leaves the new framebuffer bound. read rebinds it and copies the
 * colour buffer into an image flipped to top row first. release, also run by the destructor,
 * deletes the nonzero names and resets the size.
 */
#include "view/Framebuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

namespace hevra::view {

Framebuffer::~Framebuffer()
{
    release();
}

void Framebuffer::release()
{
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    // Zeroing the names makes a second release, or the destructor after a failed create, do
    // nothing.
    m_fbo = m_color = m_depth = 0;
    m_width = m_height = 0;
}

bool Framebuffer::create(int width, int height, std::string* error)
{
    release();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Sizes below 1 or above the context's largest renderbuffer side fail before any GL object is
    // made.
    if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
        if (error)
            *error = "The framebuffer cannot be " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels (at most " + std::to_string(maxSize) + " a side).";
        return false;
    }
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_color);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // glGetError also catches failures from the storage calls above. A failure deletes the partly
    // built objects, so width and height stay 0.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        release();
        if (error) *error = "The offscreen framebuffer could not be made.";
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void Framebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_width, m_height);
}

void Framebuffer::unbind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

geometry::Image Framebuffer::read() const
{
    geometry::Image image(m_width, m_height, 4, geometry::Image::Byte);
    if (!image.isValid() || !m_fbo) return image;
    bind();
    std::vector<uint8_t> rows(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(m_width) * 4;
    // OpenGL returns the bottom row first, so image row y takes GL row height - 1 - y; with height
    // 3, row 0 comes from GL row 2.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(image.bytes() + stride * static_cast<size_t>(y),
                    rows.data() + stride * static_cast<size_t>(m_height - 1 - y), stride);
    return image;
}

}  // namespace hevra::view
