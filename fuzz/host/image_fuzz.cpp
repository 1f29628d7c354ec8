// Reads arbitrary bytes as an image file the way the host and plug-ins do:
// HImage::readFromFile (iff and PNG), the geometry layer's readers and the
// header reader (PNG, JPEG, TIFF, iff). A damaged file is refused with an
// error; a file that is read gives an image of the size its header says,
// every pixel of which can be read.
#include "InputFile.h"
#include "geometry/Image.h"

#include <hevra/HImage.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile float gSink;

void touch(const hevra::geometry::Image& image)
{
    if (!image.isValid()) __builtin_trap();
    const size_t n = static_cast<size_t>(image.width()) * image.height() * image.channels();
    float s = 0;
    if (image.bytes())
        for (size_t i = 0; i < n; i += 97) s += image.bytes()[i];
    else
        for (size_t i = 0; i < n; i += 97) s += image.floats()[i];
    s += image.channel(image.width() - 1, image.height() - 1, image.channels() - 1);
    gSink = s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using hevra::geometry::Image;
    static hevra::fuzz::InputFile file("image");
    const std::string& path = file.write(data, size);

    std::string error;
    Image::Header header;
    const bool hasHeader = Image::readHeader(path, header, &error);
    if (!hasHeader && error.empty()) __builtin_trap();

    Image image;
    error.clear();
    if (Image::read(path, image, &error)) {
        touch(image);
        // What the header reader said of the same file.
        if (!hasHeader || header.width != image.width() || header.height != image.height()) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }

    HImage sdk;
    if (sdk.readFromFile(path.c_str())) {
        unsigned int w = 0, h = 0;
        sdk.getSize(w, h);
        const size_t n = static_cast<size_t>(w) * h * sdk.depth();
        float s = 0;
        if (sdk.pixels())
            for (size_t i = 0; i < n; i += 97) s += sdk.pixels()[i];
        else if (sdk.floatPixels())
            for (size_t i = 0; i < n; i += 97) s += sdk.floatPixels()[i];
        else
            __builtin_trap();
        gSink = s;
    } else if (sdk.lastError().length() == 0) {
        __builtin_trap();
    }
    return 0;
}
