// The image writer: every format through its library, read back where a
// reader is at hand, and refusals that leave no file behind.
#include "geometry/Image.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using hevra::geometry::Image;

namespace {

// The process id keeps parallel test runs from writing over each other's files in the shared temp
// folder.
std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "hevra_image_" + std::to_string(::getpid()) + "_" + name;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// A 5 x 3 four-channel ramp: red goes 0 to 1 across, green 0 to 1 down, and alpha falls from 1 to
// 0.5. At x = 4, red is 1.0 and alpha is 0.5.
Image gradient(Image::PixelType type)
{
    Image image(5, 3, 4, type);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, x / 4.0f, y / 2.0f, 0.25f, 1.0f - x / 8.0f);
    return image;
}

}  // namespace

// PNG holds 8 bits per sample, so each byte read back must equal the channel times 255, rounded.
// Red at x = 1 is 0.25, which gives 63.75 and rounds to 64.
TEST(Image, PngRoundTripsEveryPixelOfByteAndFloatImages)
{
    for (Image::PixelType type : {Image::Byte, Image::Float}) {
        Image image = gradient(type);
        std::string path = tempPath("g.png");
        std::string error;
        ASSERT_TRUE(image.write(path, "", &error)) << error;
        Image back;
        ASSERT_TRUE(Image::readPng(path, back, &error)) << error;
        ASSERT_EQ(back.width(), 5);
        ASSERT_EQ(back.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(back.bytes()[(y * 5 + x) * 4 + c],
                              static_cast<int>(std::lround(image.channel(x, y, c) * 255.0f)))
                        << x << "," << y << "," << c;
        std::remove(path.c_str());
    }
}

// The bytes read back are four per pixel, so indices 0, 4 and 8 are the first channel of pixels 0
// to 2. The values -2 and 7 clamp to 0 and 255, and NaN gives 0.
TEST(Image, FloatsAreClampedAndNanIsBlackInEightBitFiles)
{
    Image image(3, 1, 1, Image::Float);
    image.floats()[0] = -2.0f;
    image.floats()[1] = 7.0f;
    image.floats()[2] = std::nanf("");
    std::string path = tempPath("clamp.png");
    ASSERT_TRUE(image.write(path));
    Image back;
    ASSERT_TRUE(Image::readPng(path, back));
    EXPECT_EQ(back.bytes()[0], 0);
    EXPECT_EQ(back.bytes()[4], 255);
    EXPECT_EQ(back.bytes()[8], 0);
    std::remove(path.c_str());
}

// An empty format falls back to the extension, whatever its case. A format given by name wins over
// the extension, as with d.out written as PNG. Each file must start with its format's signature
// bytes.
TEST(Image, FormatFollowsTheNameOrTheExtension)
{
    struct Case {
        const char* path;
        const char* format;
        std::string magic;
    } cases[] = {
        {"a.jpg", "", std::string("\xFF\xD8\xFF", 3)}, {"b.JPEG", "", std::string("\xFF\xD8\xFF", 3)},
        {"c.tif", "", std::string("II*\0", 4)},        {"d.out", "png", std::string("\x89PNG", 4)},
        {"e.tiff", "", std::string("II*\0", 4)},
    };
    for (const Case& c : cases) {
        std::string path = tempPath(c.path);
        std::string error;
        ASSERT_TRUE(gradient(Image::Byte).write(path, c.format, &error)) << c.path << ": " << error;
        EXPECT_EQ(readBytes(path).substr(0, c.magic.size()), c.magic) << c.path;
        std::remove(path.c_str());
    }
}

// A float image written to TIFF keeps 32-bit IEEE samples rather than bytes. The rows are read in
// order, 0 then 1, and pixel (1,1) fills samples 3 to 5 of a three-channel row.
TEST(Image, FloatTiffKeepsFloatSamples)
{
    Image image(2, 2, 3, Image::Float);
    image.setPixel(1, 1, 2.5f, -1.0f, 0.125f);
    std::string path = tempPath("f.tif");
    ASSERT_TRUE(image.write(path));
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t bits = 0, format = 0;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &format);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(format, SAMPLEFORMAT_IEEEFP);
    std::vector<float> row(TIFFScanlineSize(tif) / sizeof(float));
    // TIFFReadScanline returns 1 when the row was read.
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0, 0), 1);
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), 1, 0), 1);
    EXPECT_EQ(row[3], 2.5f);
    EXPECT_EQ(row[4], -1.0f);
    EXPECT_EQ(row[5], 0.125f);
    TIFFClose(tif);
    std::remove(path.c_str());
}

// Zero width, 5 channels and 32768 squared pixels are all invalid. Writes of an empty image or an
// unknown extension fail with a reason. A failed write leaves no file, and no ".part" file either.
TEST(Image, RefusalsSayWhyAndLeaveNoFile)
{
    std::string error;
    EXPECT_FALSE(Image(0, 4).isValid());
    EXPECT_FALSE(Image(4, 4, 5).isValid());
    EXPECT_FALSE(Image(1 << 15, 1 << 15).isValid());
    EXPECT_FALSE(Image().write(tempPath("x.png"), "", &error));
    EXPECT_NE(error.find("empty"), std::string::npos);

    std::string path = tempPath("x.bmp");
    EXPECT_FALSE(gradient(Image::Byte).write(path, "", &error));
    EXPECT_NE(error.find("unknown image format"), std::string::npos);
    EXPECT_FALSE(exists(path));

    EXPECT_FALSE(gradient(Image::Byte).write("/nonexistent-dir/x.png", "", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(exists("/nonexistent-dir/x.png.part"));

    // Pixels outside the image are neither written nor read.
    Image small(2, 2);
    // Image(2,2) has four byte channels here, which makes 16 bytes. Writes outside the image are
    // dropped, so all 16 bytes stay zero, and a read outside it gives 0.
    small.setPixel(-1, 0, 1, 1, 1);
    small.setPixel(2, 0, 1, 1, 1);
    EXPECT_EQ(small.channel(5, 5, 0), 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(small.bytes()[i], 0);
}

// Headers are read without decoding: size, channels and format of files of
// each format, told by their bytes; sizes beyond the pixel limit and files
// that are no image are refused.
TEST(Image, HeadersGiveSizeAndFormatWithoutDecoding)
{
    const struct {
        std::string name;
        int width, height, channels;
        const char* format;
        int fileChannels;
    } cases[] = {
        {"h.png", 7, 3, 4, "png", 4},
        {"h.jpg", 5, 9, 3, "jpeg", 3},
        {"h.tif", 6, 2, 2, "tiff", 2},
        {"h.iff", 3, 8, 3, "iff", 3},
        {"h_jpeg_named.png", 4, 4, 1, "jpeg", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempPath(c.name);
        std::string error;
        // The format comes from the file's bytes, not its name: h_jpeg_named.png must report
        // "jpeg". Channel counts come back as written, a two-channel TIFF included.
        ASSERT_TRUE(Image(c.width, c.height, c.channels).write(path, c.format, &error)) << error;
        Image::Header h;
        ASSERT_TRUE(Image::readHeader(path, h, &error)) << error;
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(h.channels, c.fileChannels);
        EXPECT_EQ(h.format, c.format);
        std::remove(path.c_str());
    }
    const std::string text = tempPath("text.png");
    std::ofstream(text) << "not an image at all";
    Image::Header h;
    std::string error;
    EXPECT_FALSE(Image::readHeader(text, h, &error));
    EXPECT_NE(error.find("is not a PNG, JPEG, TIFF or iff image"), std::string::npos) << error;
    // With only the signature, the file passes the format test and then fails on the header that
    // is missing.
    std::ofstream(text, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n";  // a signature, nothing after
    EXPECT_FALSE(Image::readHeader(text, h, &error));
    EXPECT_NE(error.find("Cannot read"), std::string::npos) << error;
    std::remove(text.c_str());
    EXPECT_FALSE(Image::readHeader(tempPath("missing.png"), h, &error));
    EXPECT_NE(error.find("Cannot read"), std::string::npos) << error;
}

// The limit is 2^28 pixels: 16384 x 16384 and 8192 x 32768 each come to exactly that, and one more
// column is refused. Zero or negative sides are refused, and so is 2^40 squared, whose product
// does not fit in 64 bits. Every error begins with the subject passed in.
TEST(Image, SizesBeyondThePixelLimitAreRefused)
{
    const struct {
        long long width, height;
        bool ok;
    } cases[] = {
        {1, 1, true},          {16384, 16384, true}, {8192, 32768, true},
        {16385, 16384, false}, {1LL << 28, 1, true}, {(1LL << 28) + 1, 1, false},
        {0, 5, false},         {5, -1, false},       {1LL << 40, 1LL << 40, false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Image::checkSize(c.width, c.height, "The image", &error), c.ok) << c.width << " x " << c.height;
        if (!c.ok) {
            EXPECT_EQ(error.rfind("The image ", 0), 0u) << error;
        }
    }
    EXPECT_FALSE(Image(16385, 16384, 1).isValid());  // nothing is allocated for it
}

// Only regular files are read: a pipe (which would block the reader until
// something writes to it) and a folder are refused at once, by every reader.
TEST(Image, ReadersRefuseWhatIsNotARegularFile)
{
    const std::string pipe = tempPath("pipe.png");
    // Any leftover file at this path is removed so that mkfifo can create the pipe.
    std::remove(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = testing::TempDir();
    for (const std::string& path : {pipe, folder}) {
        std::string error;
        Image image;
        Image::Header h;
        EXPECT_FALSE(Image::readHeader(path, h, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        // The error is cleared so each reader has to write its own message.
        error.clear();
        EXPECT_FALSE(Image::read(path, image, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(Image::readPng(path, image, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(Image::readIff(path, image, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        // After every refusal the image is still invalid.
        EXPECT_FALSE(image.isValid());
    }
    std::remove(pipe.c_str());
}

// Large images reuse the memory of ones let go of: a new image never shows
// an old one's bytes, never shares memory with a live one, and every size
// (smaller, larger, of other channels) gets what it asked for.
TEST(Image, LargeImagesMadeInTurnKeepTheirOwnBytes)
{
    // Checks all width × height × channels bytes against one value.
    auto allBytes = [](const Image& image, uint8_t value) {
        const uint8_t* b = image.bytes();
        const size_t n = static_cast<size_t>(image.width()) * image.height() * image.channels();
        for (size_t i = 0; i < n; ++i)
            if (b[i] != value) return false;
        return true;
    };
    const uint8_t grey[4] = {0xAB, 0xAB, 0xAB, 0xAB}, white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Large sizes (8 MB and more), up and down, one twice another's.
    const int sides[] = {1500, 2100, 1500, 3000, 1500};
    for (int side : sides) {
        SCOPED_TRACE(testing::Message() << side);
        {
            // The scope ends here, so this grey image is let go of before the next ones are made.
            Image old = Image::filled(side, side, 4, grey);
        }
        // A new image must be all zeros, even if it gets the grey image's memory back.
        const Image zeros(side, side, 4);
        ASSERT_TRUE(allBytes(zeros, 0));
        const Image three = Image::filled(side, side / 2, 3, white);
        Image live = Image::filled(side, side, 4, grey);
        ASSERT_NE(live.bytes(), zeros.bytes());
        EXPECT_TRUE(allBytes(zeros, 0));
        EXPECT_TRUE(allBytes(three, 0xFF));
        EXPECT_TRUE(allBytes(live, 0xAB));
        // After a move, the new image holds the same bytes.
        Image moved = std::move(live);
        EXPECT_TRUE(allBytes(moved, 0xAB));
    }
}
