// Writes the seed images of image_fuzz with the host's own writers: small
// PNG, JPEG, TIFF and iff files of every channel count and pixel type.
// Usage: image_fuzz_seeds FOLDER
#include "geometry/Image.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using hevra::geometry::Image;
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    int failures = 0;
    for (int channels = 1; channels <= 4; ++channels) {
        for (Image::PixelType type : {Image::Byte, Image::Float}) {
            Image image(3, 2, channels, type);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) image.setPixel(x, y, x / 2.0f, y * 1.0f, 0.5f, 0.75f);
            const std::string stem = dir + "/c" + std::to_string(channels) + (type == Image::Byte ? "b" : "f");
            for (const char* ext : {"png", "jpg", "tif", "iff"}) {
                if (type == Image::Float && std::string(ext) != "tif" && std::string(ext) != "iff") continue;
                std::string error;
                if (!image.write(stem + "." + ext, "", &error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    ++failures;
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
