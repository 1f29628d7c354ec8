// HImage over the geometry layer's Image. The SDK's rows run bottom-up and
// the Image's top-down, so files go through a copy with the rows reversed.
#include "geometry/Image.h"

#include <hevra/HImage.h>

#include <cstring>

// The image, plus the message left by the last failed read or write. HImage owns this through
// m_impl: allocated in the constructor and deleted in the destructor.
struct HImage::Impl {
    hevra::geometry::Image image;
    std::string error;
};

namespace {

// Row y of the input becomes row height − 1 − y of a new image of the same size, channel count and
// pixel type. With height 3, rows 0, 1, 2 go to 2, 1, 0.
hevra::geometry::Image flipped(const hevra::geometry::Image& in)
{
    using hevra::geometry::Image;
    Image out(in.width(), in.height(), in.channels(), in.pixelType());
    const size_t rowValues = static_cast<size_t>(in.width()) * in.channels();
    for (int y = 0; y < in.height(); ++y) {
        const size_t from = static_cast<size_t>(y) * rowValues;
        const size_t to = static_cast<size_t>(in.height() - 1 - y) * rowValues;
        if (in.pixelType() == Image::Byte)
            std::memcpy(out.bytes() + to, in.bytes() + from, rowValues);
        else
            std::memcpy(out.floats() + to, in.floats() + from, rowValues * sizeof(float));
    }
    return out;
}

}  // namespace

HImage::HImage() : m_impl(new Impl) {}

HImage::~HImage()
{
    delete m_impl;
}

namespace {

bool sizeFits(unsigned int width, unsigned int height, unsigned int channels)
{
    // Both sides must be nonzero, with channels 1 to 4. The product is taken in 64 bits and capped
    // at 2^28, so 20000 × 20000 = 4e8 is refused. The caps keep width and height in int range for
    // the casts below.
    return width != 0 && height != 0 && width <= (1u << 28) && height <= (1u << 28) && channels >= 1 && channels <= 4 &&
           static_cast<unsigned long long>(width) * height <= (1ULL << 28);
}

}  // namespace

HStatus HImage::create(unsigned int width, unsigned int height, unsigned int channels, PixelType type)
{
    using hevra::geometry::Image;
    // Reset before any check, so a failed create leaves an empty image rather than the previous
    // one.
    m_impl->image = Image();
    if (!sizeFits(width, height, channels) || (type != pixelTypeByte && type != pixelTypeFloat))
        return HStatus::statusInvalidParameter;
    Image image(static_cast<int>(width), static_cast<int>(height), static_cast<int>(channels),
                type == pixelTypeByte ? Image::Byte : Image::Float);
    // An image that is not valid after construction is reported as an allocation failure.
    if (!image.isValid()) return HStatus::statusInsufficientMemory;
    m_impl->image = std::move(image);
    return HStatus::statusSuccess;
}

HStatus HImage::create(unsigned int width, unsigned int height, unsigned int channels, PixelType type,
                       const unsigned char* pixel)
{
    using hevra::geometry::Image;
    m_impl->image = Image();
    // A buffer is accepted only for byte pixels.
    if (!sizeFits(width, height, channels) || type != pixelTypeByte || !pixel) return HStatus::statusInvalidParameter;
    Image image = Image::filled(static_cast<int>(width), static_cast<int>(height), static_cast<int>(channels), pixel);
    if (!image.isValid()) return HStatus::statusInsufficientMemory;
    m_impl->image = std::move(image);
    return HStatus::statusSuccess;
}

HStatus HImage::readFromFile(const HString& pathname)
{
    hevra::geometry::Image image;
    m_impl->error.clear();
    // Read into a local first, so a failed read keeps the current image and leaves Image::read's
    // message in error.
    if (!hevra::geometry::Image::read(pathname.str(), image, &m_impl->error)) return HStatus::statusFailure;
    // Stored in the SDK's bottom-up row order.
    m_impl->image = flipped(image);
    return HStatus::statusSuccess;
}

HStatus HImage::writeToFile(const HString& pathname, const HString& outputFormat) const
{
    // Allowed on a const object because error lives behind the m_impl pointer.
    m_impl->error.clear();
    const hevra::geometry::Image& image = m_impl->image;
    if (!image.isValid()) {
        m_impl->error = "Cannot write \"" + pathname.str() + "\": the image is empty.";
        return HStatus::statusFailure;
    }
    // With no format given, the pathname itself is what formatOf and write receive.
    const std::string format = outputFormat.str().empty() ? pathname.str() : outputFormat.str();
    if (hevra::geometry::Image::formatOf(format).empty()) {
        m_impl->error =
            "Cannot write \"" + pathname.str() + "\": unknown image format \"" + format + "\" (png, jpg, tif, iff).";
        return HStatus::statusInvalidParameter;
    }
    // A flipped copy goes to the file, so the stored image keeps its bottom-up order.
    if (!flipped(image).write(pathname.str(), format, &m_impl->error)) return HStatus::statusFailure;
    return HStatus::statusSuccess;
}

HStatus HImage::release()
{
    m_impl->image = hevra::geometry::Image();
    return HStatus::statusSuccess;
}

unsigned char* HImage::pixels() const
{
    return m_impl->image.bytes();
}

float* HImage::floatPixels() const
{
    return m_impl->image.floats();
}

HStatus HImage::getSize(unsigned int& width, unsigned int& height) const
{
    // Both sizes are written even for an empty image; only the status tells them apart.
    width = static_cast<unsigned int>(m_impl->image.width());
    height = static_cast<unsigned int>(m_impl->image.height());
    return m_impl->image.isValid() ? HStatus::statusSuccess : HStatus::statusFailure;
}

unsigned int HImage::depth() const
{
    return static_cast<unsigned int>(m_impl->image.channels());
}

HImage::PixelType HImage::pixelType() const
{
    // An empty image reports unknown rather than its stored pixel type.
    if (!m_impl->image.isValid()) return pixelTypeUnknown;
    return m_impl->image.pixelType() == hevra::geometry::Image::Byte ? pixelTypeByte : pixelTypeFloat;
}

HString HImage::lastError() const
{
    return HString(m_impl->error);
}
