// Images the host writes: renders of texture nodes and shaders, baked
// attribute maps, screenshots.
//
// An Image is width x height pixels of 1 to 4 channels (grey, grey+alpha,
// RGB, RGBA), stored as 8-bit bytes or 32-bit floats, row 0 first, channels
// interleaved. Files are written through Debian's image libraries, chosen by
// the format name or the file's extension:
//
//   "png"              libpng, 8 bits per channel
//   "jpg" / "jpeg"     libjpeg, 8 bits, RGB or grey (alpha is dropped),
//                      quality 95
//   "tif" / "tiff"     libtiff, 8 bits, or 32-bit float samples when the
//                      image holds floats
//   "iff"              the host's own format, written and read here (below)
//
// Float pixels go to 8 bits as round(clamp(v, 0, 1) * 255); not-a-number
// gives 0. Row 0 is the top row of the file.
//
// The "iff" format keeps the image as it is (bytes or floats), uncompressed,
// every number little-endian:
//
//   offset  size  what
//   0       4     magic "HIFF"
//   4       4     width, unsigned (1 or more)
//   8       4     height, unsigned (1 or more)
//   12      4     channels, unsigned (1 to 4)
//   16      4     pixel type, unsigned: 1 bytes, 2 32-bit IEEE floats
//   20      ...   the samples, rows bottom-up (the file's first row is the
//                 image's last), channels interleaved; width * height *
//                 channels samples of 1 or 4 bytes, and nothing after them
//
// A reader refuses a file whose header does not hold these values, whose
// size does not match its header or whose pixels pass kMaxPixels (2^28).
//
// Every reader below reads regular files only: a pipe, a device or a folder
// is refused with an error before anything is read.
//
// Example (a render command of a texture plug-in's test):
//
//   hevra::geometry::Image image(256, 256, 4, hevra::geometry::Image::Float);
//   for (int y = 0; y < 256; ++y)
//       for (int x = 0; x < 256; ++x)
//           image.setPixel(x, y, r, g, b, a);
//   std::string error;
//   if (!image.write("/tmp/scallop.png", "", &error)) ... error says why
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace hevra::geometry {

class Image {
public:
    enum PixelType { Byte, Float };

    // The most pixels an image the host makes or reads may have: 2^28
    // (268,435,456, e.g. 16384 x 16384). Every image read is checked
    // against it from its file's header, before any pixel is decoded
    // (readHeader, readPng, readIff, read); a caller that reads several
    // images checks their total from the headers first (contactSheet).
    static constexpr long long kMaxPixels = 1LL << 28;

    Image() = default;
    // Fails (isValid() false) for sizes of 0, channels outside 1..4, or more
    // than kMaxPixels pixels.
    Image(int width, int height, int channels = 4, PixelType type = Byte);
    // An image of bytes with every pixel `pixel` (`channels` bytes), each
    // byte written once (no zeros first): for a caller that fills the image
    // anyway. Fails as the constructor does.
    static Image filled(int width, int height, int channels, const uint8_t* pixel);

    // Whether a width x height image fits kMaxPixels (and both sizes are at
    // least 1); otherwise `error` says so, naming the image by `what`.
    static bool checkSize(long long width, long long height, const std::string& what, std::string* error = nullptr);

    // What a file's header says, read without decoding a pixel.
    struct Header {
        int width = 0, height = 0, channels = 0;
        std::string format;  // "png", "jpeg", "tiff" or "iff"
    };
    // Reads the header of a PNG, JPEG, TIFF or iff file (told by its first
    // bytes, not its name) and checks its size with checkSize. False, with `error`
    // set, for a file that cannot be opened, is in none of these formats,
    // has a damaged header or is too large.
    static bool readHeader(const std::string& path, Header& out, std::string* error = nullptr);

    bool isValid() const { return m_width > 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int channels() const { return m_channels; }
    PixelType pixelType() const { return m_type; }

    // The pixel buffer (width * height * channels values); null for the other type.
    uint8_t* bytes() { return m_type == Byte && isValid() ? m_bytes.data() : nullptr; }
    const uint8_t* bytes() const { return m_type == Byte && isValid() ? m_bytes.data() : nullptr; }
    float* floats() { return m_type == Float && isValid() ? m_floats.data() : nullptr; }
    const float* floats() const { return m_type == Float && isValid() ? m_floats.data() : nullptr; }

    // Channel values of one pixel as floats in [0, 1] for bytes (value / 255).
    // Outside the image: nothing is written, reads give 0.
    void setPixel(int x, int y, float r, float g, float b, float a = 1.0f);
    float channel(int x, int y, int c) const;
    void fill(float r, float g, float b, float a = 1.0f);

    // Writes the image. `format` is one of the names above ("" takes the
    // extension of `path`, case ignored). On failure returns false, sets
    // `error` and leaves no partial file behind.
    bool write(const std::string& path, const std::string& format = "", std::string* error = nullptr) const;

    // The format a name or a path's extension stands for ("png", "jpeg",
    // "tiff", "iff"), or "" when none is supported.
    static std::string formatOf(const std::string& formatOrPath);

    // Reads a PNG (8-bit, any colour type) as RGBA; its size is checked from
    // its header before it is decoded.
    static bool readPng(const std::string& path, Image& out, std::string* error = nullptr);
    // Reads an "iff" file as it was written (bytes or floats).
    static bool readIff(const std::string& path, Image& out, std::string* error = nullptr);
    // Reads an "iff" or a PNG file, told apart by their first bytes.
    static bool read(const std::string& path, Image& out, std::string* error = nullptr);

private:
    uint8_t byteAt(size_t index) const;
    bool writePng(const std::string& path, std::string* error) const;
    bool writeJpeg(const std::string& path, std::string* error) const;
    bool writeTiff(const std::string& path, std::string* error) const;
    bool writeIff(const std::string& path, std::string* error) const;

    // Memory of byte images (Image.cpp): the process's big blocks, a large
    // one an image lets go of kept for the next image of about its size.
    static void* takeBytes(size_t bytes);
    static void giveBytes(void* p, size_t bytes) noexcept;

    // Sizes a vector without writing the elements it adds: every path that
    // sizes m_bytes gives each byte its value (assign, filled, a reader).
    // Its memory comes from takeBytes (so a kept block's old bytes are
    // never read).
    template <class T>
    struct LeftUnwritten : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = LeftUnwritten<U>;
        };
        LeftUnwritten() = default;
        template <class U>
        LeftUnwritten(const LeftUnwritten<U>&) noexcept
        {}
        T* allocate(size_t n) { return static_cast<T*>(takeBytes(n * sizeof(T))); }
        void deallocate(T* p, size_t n) noexcept { giveBytes(p, n * sizeof(T)); }
        template <class U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    int m_width = 0, m_height = 0, m_channels = 0;
    PixelType m_type = Byte;
    std::vector<uint8_t, LeftUnwritten<uint8_t>> m_bytes;
    std::vector<float> m_floats;
};

}  // namespace hevra::geometry
