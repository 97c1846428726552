// The pictures as the Windows layer decodes them from the executable's resources,
// compared with an independent decode of the files.

#include "runtime/win32/picture.h"

#include "tests/support/gif_reference.h"

#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using rt::win32::Picture;

namespace {

gifref::Bytes readSource(const std::string& relative)
{
    std::ifstream in(std::string(MORVALINE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return gifref::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every pixel of a decoded picture against the reference decode of a GIF file.
void expectSamePixels(const Picture& picture, const gifref::Bytes& file)
{
    const gifref::Gif gif = gifref::parseGif(file);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.images.size(), 1u);
    const gifref::GifImage& image = gif.images[0];
    const gifref::LzwResult lzw = gifref::lzwDecode(image.data, image.minCodeSize);
    ASSERT_EQ(lzw.error, "");
    ASSERT_EQ(picture.width, int(image.width));
    ASSERT_EQ(picture.height, int(image.height));
    ASSERT_EQ(lzw.pixels.size(), picture.pixels.size());
    int differ = 0;
    for (std::size_t i = 0; i < lzw.pixels.size(); ++i) {
        const gifref::Rgb c = gif.table.at(lzw.pixels[i]);
        differ += picture.pixels[i] != uint32_t(c.r << 16 | c.g << 8 | c.b);
    }
    EXPECT_EQ(differ, 0) << "of " << picture.pixels.size() << " pixels";
}

class Com : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

using PictureResource = Com;

TEST_F(PictureResource, DecodesEachSpriteAtItsImagesSizeNotItsScreens)
{
    struct Case {
        const char* picture; // as the program names it
        const char* file;
    };
    const Case cases[] = { { "FImage", "sprites/FImage.gif" }, { "FImage2", "sprites/FImage2.gif" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Picture picture = rt::win32::loadPictureResource(c.picture);
        ASSERT_FALSE(picture.empty());
        expectSamePixels(picture, readSource(c.file));
    }
}

TEST_F(PictureResource, IsEmptyWhenMissingOrNotAPicture)
{
    EXPECT_TRUE(rt::win32::loadPictureResource("NoSuch").empty());
    EXPECT_TRUE(rt::win32::loadPictureResource(nullptr).empty());
    const char garbage[] = "GIF87a but nothing of a picture after it";
    EXPECT_TRUE(rt::win32::decodePicture(garbage, sizeof garbage).empty());
}

// A GIF whose 8x8 logical screen holds a 3x2 image at 2,3: the picture is the image.
gifref::Bytes offsetImageGif()
{
    gifref::Bytes b = { 'G', 'I', 'F', '8', '7', 'a', 8, 0, 8, 0, 0x81, 3, 0 };
    const uint8_t palette[] = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 };
    b.insert(b.end(), std::begin(palette), std::end(palette));
    b.insert(b.end(), { 0x2C, 2, 0, 3, 0, 3, 0, 2, 0, 0 });
    // Minimum code size 2: clear 4, end 5. A clear before every second pixel keeps the
    // codes 3 bits wide.
    const int codes[] = { 4, 0, 1, 4, 2, 3, 4, 2, 1, 5 };
    gifref::Bytes data;
    int bit = 0;
    for (int code : codes)
        for (int i = 0; i < 3; ++i, ++bit) {
            if (bit % 8 == 0)
                data.push_back(0);
            data.back() |= ((code >> i) & 1) << (bit % 8);
        }
    b.push_back(2);
    b.push_back(uint8_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), { 0, 0x3B });
    return b;
}

using DecodePicture = Com;

TEST_F(DecodePicture, CropsToTheFramesOwnRectangle)
{
    const gifref::Bytes file = offsetImageGif();
    const Picture picture = rt::win32::decodePicture(file.data(), file.size());
    ASSERT_FALSE(picture.empty());
    expectSamePixels(picture, file);
}

}
