// The image of a GIF within its logical screen, read from the bytes: what every back end
// crops a decoded picture to.

#include "runtime/core/gif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using rt::Rect;
using rt::detail::gifImageCrop;
using rt::detail::gifImageRect;

namespace {

void word(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

// A GIF of a logical screen and one image, with a global colour table of 4 entries and
// a graphic control extension before the image, as drawing programs write them.
std::vector<uint8_t> gif(int screenWidth, int screenHeight, Rect image)
{
    std::vector<uint8_t> out { 'G', 'I', 'F', '8', '9', 'a' };
    word(out, screenWidth);
    word(out, screenHeight);
    out.insert(out.end(), { 0x81, 0, 0 }); // a global table of 2^(1+1) entries
    out.insert(out.end(), 12, 0x7F);
    out.insert(out.end(), { 0x21, 0xF9, 4, 0, 0, 0, 0, 0 });
    out.push_back(0x2C);
    word(out, image.x);
    word(out, image.y);
    word(out, image.width);
    word(out, image.height);
    out.push_back(0);
    out.insert(out.end(), { 2, 2, 0x4C, 0x01, 0, 0x3B }); // some image data, then the end
    return out;
}

TEST(GifImage, IsTheImageDescriptorsRectangleNotTheLogicalScreen)
{
    const auto centred = gif(320, 200, { 0, 0, 122, 104 });
    EXPECT_EQ(gifImageRect(centred.data(), centred.size()), (Rect { 0, 0, 122, 104 }));
    const auto offset = gif(320, 200, { 300, 7, 20, 190 });
    EXPECT_EQ(gifImageRect(offset.data(), offset.size()), (Rect { 300, 7, 20, 190 }));
}

TEST(GifImage, CropsTheLogicalScreenADecoderGaveToTheImageAtItsPlace)
{
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        Rect image;
        int decodedWidth, decodedHeight;
        Rect crop;
    };
    const Case cases[] = {
        { "screen larger than the image", 320, 200, { 0, 0, 122, 104 }, 320, 200, { 0, 0, 122, 104 } },
        { "an offset image", 320, 200, { 10, 20, 98, 104 }, 320, 200, { 10, 20, 98, 104 } },
        { "decoded at the image's own size", 320, 200, { 10, 20, 98, 104 }, 98, 104, { 0, 0, 98, 104 } },
        { "an image beyond the screen", 320, 200, { 300, 150, 98, 104 }, 320, 200, { 0, 0, 320, 200 } },
        { "an empty image", 320, 200, { 0, 0, 0, 104 }, 320, 200, { 0, 0, 320, 200 } },
    };
    for (const Case& c : cases) {
        const auto bytes = gif(c.screenWidth, c.screenHeight, c.image);
        EXPECT_EQ(gifImageCrop(bytes.data(), bytes.size(), c.decodedWidth, c.decodedHeight), c.crop) << c.what;
    }
}

TEST(GifImage, NoGifOrAFileCutShortGivesNoneAndTheWholePicture)
{
    const auto whole = gif(320, 200, { 10, 20, 98, 104 });
    // Every cut before the descriptor's end: the header, the colour table, the
    // extension's blocks, the descriptor itself.
    const std::size_t descriptorEnd = 6 + 7 + 12 + 8 + 10;
    for (std::size_t size = 0; size < descriptorEnd; ++size) {
        EXPECT_EQ(gifImageRect(whole.data(), size), std::nullopt) << size << " bytes";
        EXPECT_EQ(gifImageCrop(whole.data(), size, 320, 200), (Rect { 0, 0, 320, 200 })) << size << " bytes";
    }
    EXPECT_EQ(gifImageRect(whole.data(), descriptorEnd), (Rect { 10, 20, 98, 104 }));

    const uint8_t png[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    EXPECT_EQ(gifImageRect(png, sizeof png), std::nullopt);
    EXPECT_EQ(gifImageRect(nullptr, 0), std::nullopt);
    auto stray = whole;
    stray[6 + 7 + 12] = 0x42; // neither an extension nor an image where a block starts
    EXPECT_EQ(gifImageRect(stray.data(), stray.size()), std::nullopt);
}

TEST(GifImage, AnyBytesAfterTheSignatureAreReadWithinTheirSize)
{
    // Random blocks after a GIF signature, each in a buffer of its exact size (the
    // sanitizer build sees any read beyond it).
    std::mt19937 random(19);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(13 + random() % 64);
        for (auto& byte : bytes)
            byte = uint8_t(random());
        bytes[0] = 'G', bytes[1] = 'I', bytes[2] = 'F', bytes[3] = '8';
        auto exact = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const auto found = gifImageRect(exact.get(), bytes.size());
        if (!found)
            continue;
        // What it found is a whole descriptor within the bytes.
        bool inBytes = false;
        for (std::size_t at = 13; at + 10 <= bytes.size(); ++at) {
            auto word = [&](std::size_t i) { return int(bytes[i] | bytes[i + 1] << 8); };
            inBytes = inBytes
                || (bytes[at] == 0x2C && *found == Rect { word(at + 1), word(at + 3), word(at + 5), word(at + 7) });
        }
        EXPECT_TRUE(inBytes) << "round " << round;
    }
}

}
