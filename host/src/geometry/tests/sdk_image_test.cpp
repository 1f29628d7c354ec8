// HImage and the host's own "iff" format: sizes it refuses, the bottom-up
// rows of every file it writes, the iff layout byte for byte, round trips
// and damaged files; and the temporary folder of HGlobal.
#include "geometry/Image.h"

#include <hevra/HGlobal.h>
#include <hevra/HImage.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using hevra::geometry::Image;

namespace {

// Each name sits in the gtest temporary folder and carries this process's id, so two runs of the
// test binary at once never share a file.
std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "hevra_sdkimage_" + std::to_string(::getpid()) + "_" + name;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool exists(const std::string& path)
{
    // True only when the file can be opened for reading, which is all the tests need to tell
    // whether a writer left a file behind.
    return std::ifstream(path).good();
}

// A 3 x 2 RGBA image whose bytes say where they are: pixel (x, y) holds
// 10 * x + y + 1 in red, 100 + y in green.
void fillMarked(HImage& image)
{
    unsigned char* p = image.pixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Pixels are stored row after row, four bytes each, three to a row; for example, (2,
            // 1) starts at byte 4 * (2 + 3) = 20 and gets red 22 and green 101.
            unsigned char* px = p + 4 * (x + y * 3);
            px[0] = static_cast<unsigned char>(10 * x + y + 1);
            px[1] = static_cast<unsigned char>(100 + y);
            px[2] = 7;
            px[3] = 255;
        }
}

TEST(HImage, CreateRefusesSizesItCannotHoldAndAllocatesNothing)
{
    struct Case {
        unsigned w, h, channels;
        HImage::PixelType type;
        bool ok;
    };
    // The largest accepted size is 16384 x 16384 = 2^28 pixels, and one more column is refused.
    // The cast -300 wraps to a huge unsigned width. Only 1 to 4 channels pass, and a float image
    // with 3 channels is accepted.
    const Case cases[] = {
        {512, 512, 4, HImage::pixelTypeByte, true},
        {16384, 16384, 1, HImage::pixelTypeByte, true},  // 2^28 pixels exactly
        {16385, 16384, 1, HImage::pixelTypeByte, false},
        {0, 512, 4, HImage::pixelTypeByte, false},
        {512, 0, 4, HImage::pixelTypeByte, false},
        {static_cast<unsigned>(-300), 512, 4, HImage::pixelTypeByte, false},
        {1u << 31, 1, 4, HImage::pixelTypeByte, false},
        {4, 4, 0, HImage::pixelTypeByte, false},
        {4, 4, 5, HImage::pixelTypeByte, false},
        {4, 4, 4, HImage::pixelTypeUnknown, false},
        {4, 4, 3, HImage::pixelTypeFloat, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " x " << c.channels);
        HImage image;
        EXPECT_EQ(static_cast<bool>(image.create(c.w, c.h, c.channels, c.type)), c.ok);
        // Seeded with 99 so that a refused create is seen to report 0 x 0, not merely leave the
        // values alone.
        unsigned w = 99, h = 99;
        EXPECT_EQ(static_cast<bool>(image.getSize(w, h)), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(image.depth(), c.channels);
            EXPECT_EQ(image.pixelType(), c.type);
            // A byte image exposes only pixels() and a float image only floatPixels(); the other
            // accessor stays null.
            EXPECT_EQ(image.pixels() != nullptr, c.type == HImage::pixelTypeByte);
            EXPECT_EQ(image.floatPixels() != nullptr, c.type == HImage::pixelTypeFloat);
        } else {
            EXPECT_EQ(w, 0u);
            EXPECT_EQ(h, 0u);
            EXPECT_EQ(image.pixels(), nullptr);
            EXPECT_EQ(image.pixelType(), HImage::pixelTypeUnknown);
        }
    }
}

TEST(HImage, CreateFilledGivesEveryPixelTheColourAndRefusesAsCreateDoes)
{
    // Sizes around the doubling copies of the fill (1, 2, 3, 5, 64 x 33
    // pixels) and 1 to 4 channels: every byte is the pixel's.
    const unsigned char colour[4] = {200, 7, 0, 255};
    const unsigned sizes[][2] = {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {64, 33}};
    for (const auto& size : sizes)
        for (unsigned channels = 1; channels <= 4; ++channels) {
            SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1] << " x " << channels);
            HImage image;
            ASSERT_TRUE(image.create(size[0], size[1], channels, HImage::pixelTypeByte, colour));
            unsigned w = 0, h = 0;
            ASSERT_TRUE(image.getSize(w, h));
            EXPECT_EQ(w, size[0]);
            EXPECT_EQ(h, size[1]);
            EXPECT_EQ(image.depth(), channels);
            const unsigned char* p = image.pixels();
            ASSERT_NE(p, nullptr);
            size_t wrong = 0;
            // The byte's channel is i % channels; with 3 channels, byte 4 must equal colour[1] =
            // 7. Counting mismatches gives one failure line, not thousands.
            for (size_t i = 0; i < size_t(w) * h * channels; ++i) wrong += p[i] != colour[i % channels];
            EXPECT_EQ(wrong, 0u);
        }
    // Refused like create: too large, no channels, floats, no colour; what
    // the image held is gone and nothing is allocated.
    HImage image;
    ASSERT_TRUE(image.create(2, 2, 4, HImage::pixelTypeByte, colour));
    EXPECT_FALSE(image.create(16385, 16384, 1, HImage::pixelTypeByte, colour));
    // The refused create has already freed the 2 x 2 image that was there.
    EXPECT_EQ(image.pixels(), nullptr);
    EXPECT_FALSE(image.create(4, 4, 0, HImage::pixelTypeByte, colour));
    EXPECT_FALSE(image.create(4, 4, 4, HImage::pixelTypeFloat, colour));
    EXPECT_FALSE(image.create(4, 4, 4, HImage::pixelTypeByte, nullptr));
    EXPECT_EQ(image.pixels(), nullptr);
    // A plain create after it still gives zeros.
    ASSERT_TRUE(image.create(3, 3, 4, HImage::pixelTypeByte));
    // 3 x 3 pixels x 4 channels = 36 bytes, all expected to be zero.
    for (size_t i = 0; i < 36; ++i) EXPECT_EQ(image.pixels()[i], 0) << i;
}

TEST(HImage, RowZeroIsTheBottomRowOfEveryFile)
{
    HImage image;
    ASSERT_TRUE(image.create(3, 2, 4, HImage::pixelTypeByte));
    fillMarked(image);
    const std::string png = tempPath("rows.png");
    ASSERT_TRUE(image.writeToFile(png, "png"));
    Image file;
    ASSERT_TRUE(Image::readPng(png, file));
    // The file's top row (row 0 there) is the image's row 1.
    EXPECT_EQ(file.bytes()[0], 10 * 0 + 1 + 1);
    // Byte 4 * 3 = 12 starts the file's second row, which is the image's row 0: red 1.
    EXPECT_EQ(file.bytes()[4 * 3], 10 * 0 + 0 + 1);
    for (const char* type : {"jpg", "tif", "iff"}) {
        const std::string path = tempPath(std::string("rows.") + type);
        // For these formats only success and the file's presence are checked, not their content.
        EXPECT_TRUE(image.writeToFile(path, type)) << type << ": " << image.lastError();
        EXPECT_TRUE(exists(path)) << type;
        std::remove(path.c_str());
    }
    // Read back, the rows are where they were.
    HImage back;
    ASSERT_TRUE(back.readFromFile(png));
    ASSERT_EQ(back.depth(), 4u);
    // readFromFile turns the rows back, so the buffer matches the original byte for byte.
    EXPECT_EQ(std::memcmp(back.pixels(), image.pixels(), 3 * 2 * 4), 0);
    std::remove(png.c_str());
}

TEST(HImage, IffLayoutByteForByte)
{
    HImage image;
    ASSERT_TRUE(image.create(3, 2, 4, HImage::pixelTypeByte));
    fillMarked(image);
    const std::string path = tempPath("layout.iff");
    ASSERT_TRUE(image.writeToFile(path, "iff"));
    const std::string bytes = readBytes(path);
    // A 20-byte header followed by 3 x 2 x 4 = 24 pixel bytes, 44 in all.
    ASSERT_EQ(bytes.size(), 20u + 3 * 2 * 4);
    // "HIFF", then four little-endian 32-bit fields: width 3, height 2, channels 4 and pixel type
    // 1 for this byte image.
    const std::string header("HIFF\3\0\0\0\2\0\0\0\4\0\0\0\1\0\0\0", 20);
    EXPECT_EQ(bytes.substr(0, 20), header);
    // Rows bottom-up: the file's first row is the image's row 0.
    EXPECT_EQ(std::memcmp(bytes.data() + 20, image.pixels(), 3 * 2 * 4), 0);
    std::remove(path.c_str());
}

TEST(HImage, IffRoundTripsBytesAndFloats)
{
    HImage bytes;
    ASSERT_TRUE(bytes.create(3, 2, 4, HImage::pixelTypeByte));
    fillMarked(bytes);
    const std::string path = tempPath("round.iff");
    ASSERT_TRUE(bytes.writeToFile(path, "iff"));
    HImage back;
    ASSERT_TRUE(back.readFromFile(path)) << back.lastError();
    unsigned w, h;
    back.getSize(w, h);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(std::memcmp(back.pixels(), bytes.pixels(), 24), 0);

    HImage floats;
    ASSERT_TRUE(floats.create(2, 3, 3, HImage::pixelTypeFloat));
    for (int i = 0; i < 18; ++i) floats.floatPixels()[i] = i * 0.37f - 2.5f;
    // A value far from the others; memcmp below checks that every float comes back bit for bit.
    floats.floatPixels()[5] = 1e30f;
    ASSERT_TRUE(floats.writeToFile(path, "iff"));
    // Floats take four bytes each: 20 + 2 x 3 x 3 x 4 = 92 bytes.
    EXPECT_EQ(readBytes(path).size(), 20u + 18 * 4);
    ASSERT_TRUE(back.readFromFile(path));
    ASSERT_EQ(back.pixelType(), HImage::pixelTypeFloat);
    EXPECT_EQ(back.depth(), 3u);
    EXPECT_EQ(std::memcmp(back.floatPixels(), floats.floatPixels(), 18 * sizeof(float)), 0);
    std::remove(path.c_str());
}

TEST(HImage, DamagedIffFilesAreRefused)
{
    HImage image;
    ASSERT_TRUE(image.create(3, 2, 4, HImage::pixelTypeByte));
    fillMarked(image);
    const std::string path = tempPath("good.iff");
    ASSERT_TRUE(image.writeToFile(path, "iff"));
    const std::string good = readBytes(path);
    // Copies the good file and overwrites it at offset at; the header fields sit at 4 (width), 8
    // (height), 12 (channels) and 16 (pixel type).
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    const std::string bad[] = {
        good.substr(0, good.size() - 1),                 // a byte short
        good + "x",                                      // a byte too many
        good.substr(0, 12),                              // the header cut
        patched(4, std::string("\0\0\0\0", 4)),          // width 0
        patched(8, std::string("\0\0\1\0", 4)),          // height 65536: size mismatch
        patched(4, std::string("\0\0\1\0\0\0\1\0", 8)),  // 65536 x 65536 pixels
        patched(12, std::string("\5\0\0\0", 4)),         // 5 channels
        patched(16, std::string("\3\0\0\0", 4)),         // pixel type 3
    };
    HImage back;
    // back starts as a 1 x 1 image, so each refused read can be seen to leave it untouched.
    ASSERT_TRUE(back.create(1, 1, 4, HImage::pixelTypeByte));
    const std::string damaged = tempPath("damaged.iff");
    for (const std::string& b : bad) {
        writeBytes(damaged, b);
        EXPECT_FALSE(back.readFromFile(damaged));
        // Every refusal must leave an error message behind.
        EXPECT_FALSE(back.lastError().str().empty());
        unsigned w, h;
        back.getSize(w, h);
        EXPECT_EQ(w, 1u) << "a refused read keeps the image";
    }
    // A file that does not exist is refused too.
    EXPECT_FALSE(back.readFromFile(tempPath("missing.iff")));
    std::remove(path.c_str());
    std::remove(damaged.c_str());
}

TEST(HImage, WriteRefusalsLeaveNoFile)
{
    HImage empty;
    const std::string path = tempPath("refused.iff");
    // An image that was never created has nothing to write.
    EXPECT_FALSE(empty.writeToFile(path, "iff"));
    HImage image;
    ASSERT_TRUE(image.create(2, 2, 4, HImage::pixelTypeByte));
    EXPECT_FALSE(image.writeToFile(path, "bmp"));
    // The error for an unknown type names that type.
    EXPECT_NE(image.lastError().str().find("bmp"), std::string::npos) << image.lastError().str();
    EXPECT_FALSE(exists(path));
    // The folder does not exist, so the write cannot even start.
    EXPECT_FALSE(image.writeToFile(tempPath("no/such/folder/x.iff"), "iff"));
    // No file with the .part suffix may be left beside refused.iff.
    EXPECT_FALSE(exists(path + ".part"));
}

TEST(HGlobal, TempDirectoryFollowsTmpdirAndEndsInASlash)
{
    // Copied now so the caller's TMPDIR can be put back at the end; getenv's pointer may not
    // survive setenv.
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/var/spool/maps", 1);
    // A slash is added when TMPDIR lacks one.
    EXPECT_EQ(HGlobal::tempDirectory().str(), "/var/spool/maps/");
    ::setenv("TMPDIR", "/var/spool/maps/", 1);
    EXPECT_EQ(HGlobal::tempDirectory().str(), "/var/spool/maps/");
    ::setenv("TMPDIR", "", 1);
    // An empty TMPDIR counts as unset, and both fall back to /tmp/.
    EXPECT_EQ(HGlobal::tempDirectory().str(), "/tmp/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(HGlobal::tempDirectory().str(), "/tmp/");
    // If TMPDIR was unset at the start, it stays unset, as unsetenv left it.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
}

}  // namespace
