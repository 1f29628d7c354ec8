// An image in memory: width x height pixels of 1 to 4 channels (grey,
// grey and alpha, RGB, RGBA), one byte or one float a channel, channels
// interleaved. Row 0 of pixels() is the BOTTOM row of a written file (v
// grows upwards, as textures are laid out), so pixel (x, y) starts at
// (x + y * width) * channels.
//
// Files: "png", "jpg", "tif" and the host's own "iff" (see
// host/src/geometry/Image.h for its layout); reading takes "iff" and PNG.
//
// Example (a baked map):
//
//   HImage image;
//   if (!image.create(512, 512, 4, HImage::pixelTypeByte)) ...  // too large
//   unsigned char* p = image.pixels();
//   p[4 * (x + y * 512) + 0] = 255;  // red of pixel (x, y)
//   HStatus st = image.writeToFile("/tmp/map.png", "png");
#pragma once

#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HImage {
public:
    enum PixelType {
        pixelTypeUnknown = 0,
        pixelTypeByte = 1,
        pixelTypeFloat = 2,
    };

    HImage();
    ~HImage();
    HImage(const HImage&) = delete;
    HImage& operator=(const HImage&) = delete;

    // A new image of zeros in place of what the object held. Fails, holding
    // and allocating nothing, for a side of 0, channels outside 1..4, an
    // unknown pixel type or more than 2^28 pixels.
    HStatus create(unsigned int width, unsigned int height, unsigned int channels = 4, PixelType type = pixelTypeByte);
    // The same with every pixel `pixel` (`channels` bytes) in place of the
    // zeros, each byte written once: for a caller that fills the image
    // anyway. Byte pixels only (pixelTypeFloat fails like an unknown type).
    HStatus create(unsigned int width, unsigned int height, unsigned int channels, PixelType type,
                   const unsigned char* pixel);
    // Reads an "iff" or PNG file (a PNG becomes 4 channels of bytes). On
    // failure the object keeps what it held.
    HStatus readFromFile(const HString& pathname);
    // Writes the image; `outputFormat` is "png", "jpg", "tif" or "iff" (""
    // takes the path's extension). Fails for an empty image, another format
    // or a file that cannot be written, leaving no partial file.
    HStatus writeToFile(const HString& pathname, const HString& outputFormat = HString()) const;
    // Frees the pixels.
    HStatus release();

    // The pixel buffer of the image's type; null for the other type and for
    // an empty image.
    unsigned char* pixels() const;
    float* floatPixels() const;
    HStatus getSize(unsigned int& width, unsigned int& height) const;
    unsigned int depth() const;  // channels a pixel; 0 when empty
    PixelType pixelType() const;

    // Why the last readFromFile or writeToFile failed ("" after success).
    HString lastError() const;

private:
    struct Impl;
    Impl* m_impl;
};
