/*
 * Holds an image's pixels as interleaved channels, one to four per pixel and row by row, stored
 * either as bytes or as floats, and moves them to and from PNG, JPEG, TIFF and the host's own iff
 * files. Every writer works through a TempFile, so the target is replaced only after the whole
 * file has been written and closed without error. Readers first check that the path is a regular
 * file and that the stated size passes checkSize, and only then allocate pixels. readHeader tells
 * the format from the file's first bytes, while write picks it from a format name or the path's
 * extension. The 8-bit writers turn float pixels into bytes through byteAt.
 */
#include "geometry/Image.h"

#include "bigblocks/BigBlocks.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace hevra::geometry {

namespace {

// Sets the message only when the caller passed somewhere to put it; the failing paths still return
// false themselves.
void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

std::string lower(std::string s)
{
    // The cast to unsigned char matters because std::tolower is undefined for negative char values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

uint8_t toByte(float v)
{
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Values between 0 and 1 scale to 0..255 with rounding. For example, 0.5 gives lround(127.5) =
    // 128.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Whether `path` names a regular file that can be opened for reading. Only
// such files are read: a pipe or a device would block the reader or never
// end (opened without blocking here to find out).
bool readableFile(const std::string& path, std::string* error)
{
    // This descriptor is used only for fstat and is closed straight after. The actual reading
    // opens the path again. O_CLOEXEC keeps it out of any child process started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(error, "Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    struct stat st;
    // fstat on the opened descriptor checks the same file that was opened, not whatever the path
    // names a moment later.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) fail(error, "Cannot read \"" + path + "\": it is not a regular file.");
    return regular;
}

// A file written beside the target and renamed over it when complete.
struct TempFile {
    std::string target, temp;
    bool done = false;
    // The temporary sits in the target's directory under the target's name plus ".part", so the
    // rename in commit stays on one file system.
    explicit TempFile(const std::string& path) : target(path), temp(path + ".part") {}
    ~TempFile()
    {
        // Any exit before a successful commit, whether an early return or an exception, deletes
        // the partial file and leaves an existing target untouched.
        if (!done) std::remove(temp.c_str());
    }
    bool commit(std::string* error)
    {
        // If the rename fails, done stays false and the destructor still removes the temporary.
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            fail(error, "Cannot write \"" + target + "\": " + std::strerror(errno) + ".");
            return false;
        }
        done = true;
        return true;
    }
};

}  // namespace

// Byte images come in runs of one size (bake after bake, render after
// render): their memory is the process's big blocks (bigblocks/BigBlocks.h),
// kept for the next image of about the size and faulted in on several
// threads when fresh.
void* Image::takeBytes(size_t bytes)
{
    // A null from take becomes std::bad_alloc, so callers see the usual allocation failure.
    void* p = bigblocks::take(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Image::giveBytes(void* p, size_t bytes) noexcept
{
    bigblocks::give(p, bytes);
}

Image::Image(int width, int height, int channels, PixelType type)
{
    // Bad sizes or channel counts return at once and leave the fields as initialised. Callers such
    // as readIff test isValid afterwards instead of expecting an exception.
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return;
    // The product is formed in long long so it cannot wrap in int. For example, 50000 x 50000 is
    // 2.5e9.
    if (static_cast<long long>(width) * height > kMaxPixels) return;
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_type = type;
    // Only the store that matches the type is filled. The other one stays empty.
    size_t n = static_cast<size_t>(width) * height * channels;
    if (type == Byte)
        m_bytes.assign(n, 0);
    else
        m_floats.assign(n, 0.0f);
}

// Copies the `channels` bytes at `pixel` into every pixel. It takes the same size and channel
// checks as the constructor, and an unchanged Image comes back when they fail.
Image Image::filled(int width, int height, int channels, const uint8_t* pixel)
{
    Image image;
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return image;
    if (static_cast<long long>(width) * height > kMaxPixels) return image;
    image.m_width = width;
    image.m_height = height;
    image.m_channels = channels;
    image.m_type = Byte;
    const size_t n = static_cast<size_t>(width) * height * channels;
    image.m_bytes.resize(n);  // not written yet
    uint8_t* out = image.m_bytes.data();
    if (channels == 4) {
        // Whole pixels stored, nothing read back.
        uint32_t word;
        // Copying into a local word avoids reading `pixel` as a uint32_t directly. n / 4 is the
        // pixel count.
        std::memcpy(&word, pixel, sizeof word);
        std::fill_n(reinterpret_cast<uint32_t*>(out), n / 4, word);
        return image;
    }
    // One pixel, then what is filled so far copied after itself.
    std::memcpy(out, pixel, static_cast<size_t>(channels));
    // Doubling fill. With 3 channels and n = 12, done goes 3, 6, 12. Because more never exceeds
    // done, source and destination never overlap, and the number of copies grows with the log of
    // the pixel count.
    for (size_t done = static_cast<size_t>(channels); done < n;) {
        const size_t more = std::min(done, n - done);
        std::memcpy(out + done, out, more);
        done += more;
    }
    return image;
}

void Image::setPixel(int x, int y, float r, float g, float b, float a)
{
    // Writes to pixels outside the image, or to an image with no pixels, are dropped silently.
    if (!isValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const float in[4] = {r, g, b, a};
    float v[4];
    // Picks which inputs are stored. One channel keeps red, two keep red and alpha, three drop
    // alpha, and four keep all of them in order.
    switch (m_channels) {
        case 1:
            v[0] = r;
            break;  // grey: the red channel
        case 2:
            v[0] = r;
            v[1] = a;
            break;
        case 3:
            v[0] = r;
            v[1] = g;
            v[2] = b;
            break;
        default:
            std::memcpy(v, in, sizeof v);
            break;
    }
    // Index of the pixel's first value. For example, with width 10 and 3 channels, pixel (2, 1)
    // starts at (1*10 + 2)*3 = 36.
    size_t base = (static_cast<size_t>(y) * m_width + x) * m_channels;
    for (int c = 0; c < m_channels; ++c) {
        // Byte images clamp and round through toByte. Float images store the value as given, even
        // outside 0..1.
        if (m_type == Byte)
            m_bytes[base + c] = toByte(v[c]);
        else
            m_floats[base + c] = v[c];
    }
}

float Image::channel(int x, int y, int c) const
{
    // Out-of-range reads give 0 rather than failing.
    if (!isValid() || x < 0 || y < 0 || x >= m_width || y >= m_height || c < 0 || c >= m_channels) return 0.0f;
    size_t i = (static_cast<size_t>(y) * m_width + x) * m_channels + c;
    // Bytes scale back to 0..1, so 255 reads as 1.0.
    return m_type == Byte ? m_bytes[i] / 255.0f : m_floats[i];
}

void Image::fill(float r, float g, float b, float a)
{
    // Goes through setPixel, so it uses the same channel mapping and clamping as a single write.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) setPixel(x, y, r, g, b, a);
}

uint8_t Image::byteAt(size_t i) const
{
    // i indexes the interleaved values with no bounds check. The PNG and JPEG writers use this to
    // get bytes from either store.
    return m_type == Byte ? m_bytes[i] : toByte(m_floats[i]);
}

std::string Image::formatOf(const std::string& formatOrPath)
{
    // Takes the text after the last dot, but only when that dot follows the last slash.
    // "out/Render.JPG" gives "jpeg", while "dir.v2/file" is kept whole and is not recognised. A
    // bare name such as "tif" is compared as it is.
    std::string f = lower(formatOrPath);
    size_t dot = f.rfind('.');
    size_t slash = f.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) f = f.substr(dot + 1);
    if (f == "png") return "png";
    if (f == "jpg" || f == "jpeg") return "jpeg";
    if (f == "tif" || f == "tiff") return "tiff";
    if (f == "iff") return "iff";
    // An empty result means the format is unknown, and write reports it.
    return std::string();
}

bool Image::write(const std::string& path, const std::string& format, std::string* error) const
{
    if (!isValid()) {
        fail(error, "Cannot write \"" + path + "\": the image is empty.");
        return false;
    }
    // An explicit format wins over the path's extension.
    std::string f = formatOf(format.empty() ? path : format);
    if (f.empty()) {
        fail(error, "Cannot write \"" + path + "\": unknown image format \"" + (format.empty() ? path : format) +
                        "\" (png, jpg, tif, iff).");
        return false;
    }
    if (f == "png") return writePng(path, error);
    if (f == "jpeg") return writeJpeg(path, error);
    if (f == "iff") return writeIff(path, error);
    // Only "tiff" can remain at this point.
    return writeTiff(path, error);
}

// ---------------------------------------------------------------------------
// PNG

bool Image::writePng(const std::string& path, std::string* error) const
{
    TempFile tmp(path);
    FILE* fp = std::fopen(tmp.temp.c_str(), "wb");
    if (!fp) {
        fail(error, "Cannot write \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    // libpng reports errors by a longjmp to png_jmpbuf. row is created before setjmp, so it still
    // exists in this frame when control jumps back.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(m_width) * m_channels);
    // A nonzero setjmp means libpng failed somewhere below. This branch frees libpng's structures,
    // closes the file, and leaves TempFile to delete it.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        fail(error, "Cannot write \"" + path + "\": the PNG library failed.");
        return false;
    }
    png_init_io(png, fp);
    // Indexed by channels - 1, so one to four channels map to grey, grey with alpha, RGB and RGBA.
    static const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    // Always 8 bits per sample. Float images are converted value by value through byteAt.
    png_set_IHDR(png, info, m_width, m_height, 8, colourTypes[m_channels - 1], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < m_height; ++y) {
        size_t base = static_cast<size_t>(y) * row.size();
        for (size_t i = 0; i < row.size(); ++i) row[i] = byteAt(base + i);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing fclose means buffered data may not have reached the file, so the file is not
    // renamed into place.
    if (std::fclose(fp) != 0) {
        fail(error, "Cannot write \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    return tmp.commit(error);
}

// Sides are compared with the limit first, and || stops early, so the product is formed only from
// sides already within it.
bool Image::checkSize(long long width, long long height, const std::string& what, std::string* error)
{
    if (width < 1 || height < 1) {
        fail(error, what + " has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ").");
        return false;
    }
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
        fail(error, what + " is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, more than the " + std::to_string(kMaxPixels) + " an image may have.");
        return false;
    }
    return true;
}

bool Image::readPng(const std::string& path, Image& out, std::string* error)
{
    if (!readableFile(path, error)) return false;
    // The simplified libpng interface needs the struct zeroed and its version set before
    // begin_read.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        fail(error, "Cannot read \"" + path + "\": " + image.message + ".");
        return false;
    }
    // The header is read; nothing is decoded before the size is checked.
    if (!checkSize(image.width, image.height, "\"" + path + "\"", error)) {
        png_image_free(&image);
        return false;
    }
    // Asking for RGBA makes every PNG, whatever its colour type, decode into four 8-bit channels.
    // That matches the 4-channel Byte image below, and a row stride of 0 lets libpng work out the
    // row length.
    image.format = PNG_FORMAT_RGBA;
    Image result(static_cast<int>(image.width), static_cast<int>(image.height), 4, Byte);
    // If the constructor refused the size, nothing is decoded and the libpng state is freed.
    if (!result.isValid() || !png_image_finish_read(&image, nullptr, result.m_bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        fail(error, "Cannot read \"" + path + "\".");
        return false;
    }
    // out changes only on success.
    out = std::move(result);
    return true;
}

// ---------------------------------------------------------------------------
// JPEG

namespace {
// mgr must come first: libjpeg hands back a pointer to it, and the error callback casts that
// pointer to the whole JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
void jpegErrorExit(j_common_ptr info)
{
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    // libjpeg requires error_exit not to return, so it jumps back to the setjmp in whichever
    // reader or writer is running.
    std::longjmp(e->jump, 1);
}
}  // namespace

bool Image::writeJpeg(const std::string& path, std::string* error) const
{
    TempFile tmp(path);
    FILE* fp = std::fopen(tmp.temp.c_str(), "wb");
    if (!fp) {
        fail(error, "Cannot write \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(m_width) * 3);
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(fp);
        fail(error, "Cannot write \"" + path + "\": " + jerr.message + ".");
        return false;
    }
    // JPEG gets no alpha. Two channels are written as grey from the first value, and four as RGB.
    const int outChannels = m_channels >= 3 ? 3 : 1;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, fp);
    cinfo.image_width = m_width;
    cinfo.image_height = m_height;
    cinfo.input_components = outChannels;
    cinfo.in_color_space = outChannels == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // Quality 95. TRUE forces values that a baseline decoder accepts.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline is the number of rows already written, so it is also the index of the row
        // to write now.
        size_t base = static_cast<size_t>(cinfo.next_scanline) * m_width * m_channels;
        for (int x = 0; x < m_width; ++x)
            for (int c = 0; c < outChannels; ++c)
                row[static_cast<size_t>(x) * outChannels + c] = byteAt(base + static_cast<size_t>(x) * m_channels + c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(fp) != 0) {
        fail(error, "Cannot write \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    return tmp.commit(error);
}

// ---------------------------------------------------------------------------
// TIFF

bool Image::writeTiff(const std::string& path, std::string* error) const
{
    TempFile tmp(path);
    TIFF* tif = TIFFOpen(tmp.temp.c_str(), "w");
    if (!tif) {
        fail(error, "Cannot write \"" + path + "\": the TIFF library cannot open it.");
        return false;
    }
    // Floats are written as 32-bit IEEE samples and bytes as 8-bit unsigned ones, with no
    // conversion between them.
    const bool asFloat = m_type == Float;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(m_width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(m_height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(m_channels));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(asFloat ? 32 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(asFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 static_cast<uint16_t>(m_channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(COMPRESSION_LZW));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<uint16_t>(ORIENTATION_TOPLEFT));
    // The second or fourth channel is marked as unassociated alpha, that is, colour not multiplied
    // by it.
    if (m_channels == 2 || m_channels == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), &extra);
    }
    // Asking with 0 lets libtiff choose its default number of rows per strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    const size_t rowValues = static_cast<size_t>(m_width) * m_channels;
    std::vector<uint8_t> row8(asFloat ? 0 : rowValues);
    bool ok = true;
    for (int y = 0; y < m_height && ok; ++y) {
        void* data;
        if (asFloat) {
            data = const_cast<float*>(m_floats.data() + static_cast<size_t>(y) * rowValues);
        } else {
            std::memcpy(row8.data(), m_bytes.data() + static_cast<size_t>(y) * rowValues, rowValues);
            data = row8.data();
        }
        // TIFFWriteScanline returns -1 on failure, and the loop stops at the first failed row.
        ok = TIFFWriteScanline(tif, data, static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    if (!ok) {
        fail(error, "Cannot write \"" + path + "\": the TIFF library failed.");
        return false;
    }
    return tmp.commit(error);
}

// ---------------------------------------------------------------------------
// IFF: the host's own format (see Image.h)

namespace {

// The iff header is 20 bytes: these four, then width, height, channel count and type (1 for bytes,
// 2 for floats), each a 32-bit little-endian value.
const char kIffMagic[4] = {'H', 'I', 'F', 'F'};
constexpr size_t kIffHeader = 20;

void putU32(uint8_t* p, uint32_t v)
{
    // Little-endian whatever the host's byte order. For example, 640 = 0x280 is written as 80 02
    // 00 00.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool Image::writeIff(const std::string& path, std::string* error) const
{
    TempFile tmp(path);
    FILE* fp = std::fopen(tmp.temp.c_str(), "wb");
    if (!fp) {
        fail(error, "Cannot write \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    uint8_t header[kIffHeader];
    std::memcpy(header, kIffMagic, 4);
    putU32(header + 4, static_cast<uint32_t>(m_width));
    putU32(header + 8, static_cast<uint32_t>(m_height));
    putU32(header + 12, static_cast<uint32_t>(m_channels));
    putU32(header + 16, m_type == Byte ? 1u : 2u);
    bool ok = std::fwrite(header, 1, kIffHeader, fp) == kIffHeader;
    const size_t rowValues = static_cast<size_t>(m_width) * m_channels;
    std::vector<uint8_t> row(m_type == Byte ? 0 : rowValues * 4);
    // Rows go out bottom row first. readIff reads them back in the same order, so a round trip
    // restores the image.
    for (int y = m_height - 1; y >= 0 && ok; --y) {
        if (m_type == Byte) {
            ok = std::fwrite(m_bytes.data() + static_cast<size_t>(y) * rowValues, 1, rowValues, fp) == rowValues;
            continue;
        }
        const float* src = m_floats.data() + static_cast<size_t>(y) * rowValues;
        for (size_t i = 0; i < rowValues; ++i) {
            uint32_t bits;
            // A float's bits are copied into an integer and written little-endian, so the file's
            // bytes do not depend on the host.
            std::memcpy(&bits, &src[i], 4);
            putU32(&row[i * 4], bits);
        }
        ok = std::fwrite(row.data(), 1, row.size(), fp) == row.size();
    }
    if (std::fclose(fp) != 0) ok = false;
    if (!ok) {
        fail(error, "Cannot write \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    return tmp.commit(error);
}

bool Image::readIff(const std::string& path, Image& out, std::string* error)
{
    if (!readableFile(path, error)) return false;
    // The unique_ptr closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!fp) {
        fail(error, "Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    uint8_t header[kIffHeader];
    if (std::fread(header, 1, kIffHeader, fp.get()) != kIffHeader || std::memcmp(header, kIffMagic, 4) != 0) {
        fail(error, "Cannot read \"" + path + "\": not an iff image.");
        return false;
    }
    const uint32_t width = getU32(header + 4), height = getU32(header + 8);
    const uint32_t channels = getU32(header + 12), type = getU32(header + 16);
    // Header values are checked before any of them sizes an allocation.
    if (width == 0 || height == 0 || channels < 1 || channels > 4 || (type != 1 && type != 2)) {
        fail(error, "Cannot read \"" + path + "\": its iff header is not valid.");
        return false;
    }
    if (!checkSize(width, height, "\"" + path + "\"", error)) return false;
    const size_t sampleSize = type == 1 ? 1 : 4;
    const size_t rowValues = static_cast<size_t>(width) * channels;
    // The file must be exactly the header plus every sample. A 2 x 2 RGBA float image is 20 +
    // 2*4*2*4 = 84 bytes.
    const size_t expected = kIffHeader + rowValues * height * sampleSize;
    // Comparing the whole length rejects trailing bytes as well as a short file, and then seeks
    // back to the first row.
    if (std::fseek(fp.get(), 0, SEEK_END) != 0 || std::ftell(fp.get()) != static_cast<long>(expected) ||
        std::fseek(fp.get(), static_cast<long>(kIffHeader), SEEK_SET) != 0) {
        fail(error, "Cannot read \"" + path + "\": its size does not match its iff header.");
        return false;
    }
    Image result(static_cast<int>(width), static_cast<int>(height), static_cast<int>(channels),
                 type == 1 ? Byte : Float);
    if (!result.isValid()) {
        fail(error, "Cannot read \"" + path + "\": the image is too large.");
        return false;
    }
    std::vector<uint8_t> row(rowValues * sampleSize);
    // The file's first row becomes the bottom row, which matches writeIff's order.
    for (int y = result.m_height - 1; y >= 0; --y) {
        if (std::fread(row.data(), 1, row.size(), fp.get()) != row.size()) {
            fail(error, "Cannot read \"" + path + "\": the file ends early.");
            return false;
        }
        if (type == 1) {
            std::memcpy(result.m_bytes.data() + static_cast<size_t>(y) * rowValues, row.data(), rowValues);
            continue;
        }
        float* dst = result.m_floats.data() + static_cast<size_t>(y) * rowValues;
        for (size_t i = 0; i < rowValues; ++i) {
            const uint32_t bits = getU32(&row[i * 4]);
            std::memcpy(&dst[i], &bits, 4);
        }
    }
    out = std::move(result);
    return true;
}

// ---------------------------------------------------------------------------
// Headers

namespace {

bool pngHeader(const std::string& path, Image::Header& out, std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        fail(error, "Cannot read \"" + path + "\": " + image.message + ".");
        return false;
    }
    // Clamped below 2^31 so the cast to int cannot turn negative. readHeader's checkSize then
    // rejects sizes that are too large.
    out.width = static_cast<int>(std::min<png_uint_32>(image.width, 0x7FFFFFFF));
    out.height = static_cast<int>(std::min<png_uint_32>(image.height, 0x7FFFFFFF));
    // The channel count comes from the format libpng reports for the file itself, since no format
    // has been requested here.
    out.channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(image.format));
    png_image_free(&image);
    return true;
}

bool jpegHeader(const std::string& path, Image::Header& out, std::string* error)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        fail(error, "Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    // Warnings of a damaged file stay off standard error; an error says why.
    jerr.mgr.output_message = [](j_common_ptr) {};
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(fp);
        fail(error, "Cannot read \"" + path + "\": " + jerr.message + ".");
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, fp);
    // Only the header is parsed. num_components is known once it has been read.
    jpeg_read_header(&cinfo, TRUE);
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    out.channels = cinfo.num_components;
    jpeg_destroy_decompress(&cinfo);
    std::fclose(fp);
    return true;
}

bool tiffHeader(const std::string& path, Image::Header& out, std::string* error)
{
    // The library's own messages would go to standard error; the error
    // below says what went wrong.
    TIFFErrorHandler oldError = TIFFSetErrorHandler(nullptr);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint32_t width = 0, height = 0;
    uint16_t channels = 1;
    const bool ok = tif && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
                    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1;
    if (tif) {
        // Files that lack the tag report the library's default here.
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &channels);
        TIFFClose(tif);
    }
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    if (!ok) {
        fail(error, "Cannot read \"" + path + "\": its TIFF header is damaged.");
        return false;
    }
    out.width = static_cast<int>(std::min<uint32_t>(width, 0x7FFFFFFF));
    out.height = static_cast<int>(std::min<uint32_t>(height, 0x7FFFFFFF));
    out.channels = channels;
    return true;
}

bool iffHeader(const std::string& path, Image::Header& out, std::string* error)
{
    std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(path.c_str(), "rb"), &std::fclose);
    uint8_t header[kIffHeader];
    // A failed open and a file shorter than the header give the same message.
    if (!fp || std::fread(header, 1, kIffHeader, fp.get()) != kIffHeader) {
        fail(error, "Cannot read \"" + path + "\": its iff header is cut short.");
        return false;
    }
    out.width = static_cast<int>(std::min<uint32_t>(getU32(header + 4), 0x7FFFFFFF));
    out.height = static_cast<int>(std::min<uint32_t>(getU32(header + 8), 0x7FFFFFFF));
    out.channels = static_cast<int>(std::min<uint32_t>(getU32(header + 12), 0x7FFFFFFF));
    return true;
}

}  // namespace

bool Image::readHeader(const std::string& path, Header& out, std::string* error)
{
    // Resetting first means a failure leaves a default Header, never one from a previous call.
    out = Header{};
    if (!readableFile(path, error)) return false;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        fail(error, "Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
        return false;
    }
    // Each test below checks `got` before looking at the bytes it needs.
    unsigned char magic[8] = {0};
    const size_t got = std::fread(magic, 1, sizeof magic, fp);
    std::fclose(fp);
    // The standard 8-byte PNG signature.
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok;
    if (got == 8 && std::memcmp(magic, png, 8) == 0) {
        out.format = "png";
        ok = pngHeader(path, out, error);
    } else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        out.format = "jpeg";
        ok = jpegHeader(path, out, error);
    } else if (got >= 4 &&
               ((magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0) ||
                (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43)))) {
        out.format = "tiff";
        ok = tiffHeader(path, out, error);
    } else if (got >= 4 && std::memcmp(magic, kIffMagic, 4) == 0) {
        out.format = "iff";
        ok = iffHeader(path, out, error);
    } else {
        fail(error, "\"" + path + "\" is not a PNG, JPEG, TIFF or iff image.");
        return false;
    }
    // Every format's size goes through the same limit that the readers apply.
    return ok && checkSize(out.width, out.height, "\"" + path + "\"", error);
}

// Only the iff magic is tested here. Every other file goes to readPng, which reports its own error
// for anything that is not a PNG.
bool Image::read(const std::string& path, Image& out, std::string* error)
{
    if (!readableFile(path, error)) return false;
    uint8_t magic[4] = {0, 0, 0, 0};
    // If this open fails, the file is left to readPng, which reports its own error.
    if (FILE* fp = std::fopen(path.c_str(), "rb")) {
        const size_t got = std::fread(magic, 1, 4, fp);
        std::fclose(fp);
        if (got == 4 && std::memcmp(magic, kIffMagic, 4) == 0) return readIff(path, out, error);
    }
    return readPng(path, out, error);
}

}  // namespace hevra::geometry
