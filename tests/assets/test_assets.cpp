// Checks the stored forms of the two sprite pictures and the program icon,
// byte by byte where the layout is fixed, and a few features of the artwork.

#include "tests/support/gif_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace gifref;

Bytes readFile(const std::string& relative)
{
    std::ifstream in(std::string(MORVALINE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// GIF

struct Sprite {
    const char* name;
    const char* file;
    unsigned width, height;
    std::size_t colours;
    bool fillsTable; // enough data to run the code table full and reset it
};

void PrintTo(const Sprite& s, std::ostream* os)
{
    *os << s.file;
}

const Sprite kPenguin { "Penguin", "sprites/FImage.gif", 122, 104, 96, true };
const Sprite kLoukoum { "Loukoum", "sprites/FImage2.gif", 98, 104, 32, false };

// The decoded picture of a sprite, as colours.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<Rgb> px;
    Rgb at(unsigned x, unsigned y) const { return px.at(y * width + x); }
    // Share of the pixels of a box (inclusive) that satisfy pred.
    template <class Pred>
    double share(unsigned x0, unsigned y0, unsigned x1, unsigned y1, Pred pred) const
    {
        int hit = 0, all = 0;
        for (unsigned y = y0; y <= y1; ++y)
            for (unsigned x = x0; x <= x1; ++x, ++all)
                hit += pred(at(x, y));
        return double(hit) / all;
    }
};

Picture decodePicture(const Sprite& s)
{
    const Gif g = parseGif(readFile(s.file));
    Picture p;
    if (!g.error.empty() || g.images.size() != 1)
        return p;
    const LzwResult lzw = lzwDecode(g.images[0].data, g.images[0].minCodeSize);
    if (!lzw.error.empty() || lzw.pixels.size() != std::size_t(s.width) * s.height)
        return p;
    p.width = s.width;
    p.height = s.height;
    for (std::uint8_t i : lzw.pixels)
        p.px.push_back(g.table.at(i));
    return p;
}

class SpriteGif : public ::testing::TestWithParam<Sprite> { };

TEST_P(SpriteGif, HeaderAndDescriptorHaveTheFixedFields)
{
    const Gif g = parseGif(readFile(GetParam().file));
    ASSERT_EQ(g.error, "");
    EXPECT_EQ(g.signature, "GIF87a");
    EXPECT_EQ(g.screenWidth, 320u);
    EXPECT_EQ(g.screenHeight, 200u);
    EXPECT_EQ(g.packed & 0x80, 0x80u) << "global colour table present";
    EXPECT_EQ((g.packed >> 4) & 7, 1u) << "colour resolution field";
    EXPECT_EQ(g.packed & 0x08, 0u) << "not sorted";
    EXPECT_EQ(g.packed & 7, 7u) << "256 entries";
    EXPECT_EQ(g.background, 0u);
    EXPECT_EQ(g.aspect, 0u);
    ASSERT_EQ(g.table.size(), 256u);
    EXPECT_EQ(g.table[0], (Rgb { 0, 0, 0 }));

    EXPECT_EQ(g.extensions, 0);
    ASSERT_EQ(g.images.size(), 1u);
    EXPECT_TRUE(g.trailerAtEnd);
    const GifImage& img = g.images[0];
    EXPECT_EQ(img.left, 0u);
    EXPECT_EQ(img.top, 0u);
    EXPECT_EQ(img.width, GetParam().width);
    EXPECT_EQ(img.height, GetParam().height);
    EXPECT_EQ(img.packed, 0u) << "no local table, not interlaced";
    EXPECT_EQ(img.minCodeSize, 8);
}

TEST_P(SpriteGif, BlocksFollowTheHeaderWithoutExtensions)
{
    // The image separator comes right after the table, the trailer right
    // after the image's terminator; no 0x21 block anywhere in between.
    const Bytes b = readFile(GetParam().file);
    ASSERT_GT(b.size(), 13u + 768u + 11u);
    EXPECT_EQ(b[13 + 768], 0x2C);
    EXPECT_EQ(b.back(), 0x3B);
    EXPECT_EQ(b[b.size() - 2], 0x00);
}

TEST_P(SpriteGif, LzwDataDecodesToTheWholePictureWithTheColourCount)
{
    const Gif g = parseGif(readFile(GetParam().file));
    ASSERT_EQ(g.images.size(), 1u);
    const LzwResult lzw = lzwDecode(g.images[0].data, 8);
    ASSERT_EQ(lzw.error, "");
    EXPECT_TRUE(lzw.startsWithClear);
    EXPECT_TRUE(lzw.endsWithEoi);
    if (GetParam().fillsTable) {
        EXPECT_GE(lzw.clears, 2) << "a reset when the table is full";
    }
    EXPECT_EQ(lzw.pixels.size(), std::size_t(GetParam().width) * GetParam().height);
    const std::set<std::uint8_t> used(lzw.pixels.begin(), lzw.pixels.end());
    EXPECT_EQ(used.size(), GetParam().colours);
    std::set<std::array<int, 3>> colours;
    for (std::uint8_t i : used)
        colours.insert({ g.table[i].r, g.table[i].g, g.table[i].b });
    EXPECT_EQ(colours.size(), GetParam().colours) << "every used index has its own colour";
    for (std::size_t i = 0; i < g.table.size(); ++i) {
        if (!used.count(std::uint8_t(i))) {
            EXPECT_EQ(g.table[i], (Rgb { 0, 0, 0 })) << "unused entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, SpriteGif, ::testing::Values(kPenguin, kLoukoum),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzwDecoder, HandlesTheDeferredEntryCase)
{
    // 3-bit codes packed LSB first, minimum code size 2: clear (4), 1, then
    // 6, the entry that this very code creates, then end (5).
    const Bytes data { 0x8C, 0x0B };
    const LzwResult r = lzwDecode(data, 2);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.startsWithClear);
    EXPECT_TRUE(r.endsWithEoi);
    EXPECT_EQ(r.pixels, (Bytes { 1, 1, 1 }));
}

bool teal(const Rgb& c)
{
    return c.r < 80 && c.g > c.r + 25 && c.g + 10 >= c.b;
}
bool flame(const Rgb& c)
{
    return c.r > 150 && c.r > c.g + 50 && c.b < 90;
}
bool violet(const Rgb& c)
{
    return c.r >= 28 && c.r < 130 && c.r + 8 >= c.g && c.b > c.g + 15 && c.b < 140;
}
bool navy(const Rgb& c)
{
    return c.b > c.r + 20 && c.b > c.g && c.r < 40 && c.b < 150;
}
bool golden(const Rgb& c)
{
    return c.r > 140 && c.g > 70 && c.r > c.b + 60 && c.g > c.b;
}
bool green(const Rgb& c)
{
    return c.g > c.r + 40 && c.g > c.b;
}
bool raspberry(const Rgb& c)
{
    return c.r > c.g + 40 && c.r > c.b && c.b > c.g;
}

TEST(PenguinPicture, ShowsTheDescribedFeatures)
{
    const Picture p = decodePicture(kPenguin);
    ASSERT_EQ(p.px.size(), 122u * 104u);
    EXPECT_GT(p.share(60, 60, 70, 68, teal), 0.6) << "near eye";
    EXPECT_GT(p.share(97, 60, 99, 66, teal), 0.4) << "visible half of the far eye";
    EXPECT_GT(p.share(0, 0, 60, 1, flame), 0.15) << "left crest reaches the top edge";
    EXPECT_GT(p.share(90, 0, 121, 1, flame), 0.15) << "right crest reaches the top edge";
    EXPECT_GT(p.share(0, 0, 121, 6, violet), 0.3) << "ground along the top";
    EXPECT_GT(p.share(0, 56, 3, 103, navy), 0.8) << "head along the left edge and bottom-left corner";
    EXPECT_GT(p.share(112, 96, 121, 103, golden), 0.8) << "beak in the bottom-right corner";
    EXPECT_GT(p.share(24, 60, 50, 78, [](const Rgb& c) { return c.r > 170 && c.g > 170 && c.b > 170; }), 0.8)
        << "white face patch left of the centre";
}

TEST(LoukoumPicture, ShowsTheDescribedFeatures)
{
    const Picture p = decodePicture(kLoukoum);
    ASSERT_EQ(p.px.size(), 98u * 104u);
    EXPECT_GT(p.share(40, 40, 60, 70, green), 0.95) << "cube in the middle";
    EXPECT_GT(p.share(0, 103, 97, 103, raspberry), 0.95) << "bottom row";
    EXPECT_GT(p.share(0, 0, 4, 103, raspberry), 0.95) << "left margin";
    EXPECT_GT(p.share(91, 0, 97, 103, raspberry), 0.95) << "right margin";
    // Darkest along the bottom: the bottom rows are darker than mid-height.
    auto sum = [&](unsigned y) {
        Rgb c = p.at(2, y);
        return c.r + c.g + c.b;
    };
    EXPECT_LT(sum(102), sum(52));
}

// ---------------------------------------------------------------------------
// ICO

// clang-format off
const std::array<Rgb, 16> kStandard16 { {
    { 0, 0, 0 }, { 128, 0, 0 }, { 0, 128, 0 }, { 128, 128, 0 },
    { 0, 0, 128 }, { 128, 0, 128 }, { 0, 128, 128 }, { 128, 128, 128 },
    { 192, 192, 192 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 },
    { 0, 0, 255 }, { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 },
} };
// clang-format on

enum class Cell { Clear, Black, Yellow, Other };

class Icon : public ::testing::Test {
protected:
    static constexpr std::size_t kInfo = 22, kPalette = kInfo + 40, kXor = kPalette + 64, kAnd = kXor + 512;
    Bytes b = readFile("app/FMorvaline.ico");

    // Row and column count from the top-left; the bitmap rows are stored bottom-up.
    int index(int row, int col) const
    {
        const std::uint8_t v = b.at(kXor + (31 - row) * 16 + col / 2);
        return col % 2 ? v & 0x0F : v >> 4;
    }
    bool transparent(int row, int col) const { return b.at(kAnd + (31 - row) * 4 + col / 8) >> (7 - col % 8) & 1; }
    Cell cell(int row, int col) const
    {
        if (transparent(row, col))
            return Cell::Clear;
        return index(row, col) == 0 ? Cell::Black : index(row, col) == 11 ? Cell::Yellow : Cell::Other;
    }
    void SetUp() override { ASSERT_EQ(b.size(), 766u); }
};

TEST_F(Icon, HeaderDirectoryAndBitmapHeaderHaveTheFixedFields)
{
    EXPECT_EQ(le16(b, 0), 0u);
    EXPECT_EQ(le16(b, 2), 1u);
    EXPECT_EQ(le16(b, 4), 1u);
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(b[8], 16);
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(le16(b, 10), 0u) << "planes";
    EXPECT_EQ(le16(b, 12), 0u) << "bit count";
    EXPECT_EQ(le32(b, 14), 744u);
    EXPECT_EQ(le32(b, 18), 22u);

    EXPECT_EQ(le32(b, kInfo), 40u);
    EXPECT_EQ(le32(b, kInfo + 4), 32u);
    EXPECT_EQ(le32(b, kInfo + 8), 64u);
    EXPECT_EQ(le16(b, kInfo + 12), 1u);
    EXPECT_EQ(le16(b, kInfo + 14), 4u);
    EXPECT_EQ(le32(b, kInfo + 16), 0u) << "compression";
    EXPECT_EQ(le32(b, kInfo + 20), 640u);
    for (std::size_t at = kInfo + 24; at < kInfo + 40; at += 4)
        EXPECT_EQ(le32(b, at), 0u) << "field at " << at;
}

TEST_F(Icon, PaletteIsTheStandardSixteenColours)
{
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t at = kPalette + 4 * i;
        EXPECT_EQ((Rgb { b[at + 2], b[at + 1], b[at] }), kStandard16[i]) << "entry " << i;
        EXPECT_EQ(b[at + 3], 0) << "entry " << i;
    }
}

TEST_F(Icon, UsesBlackAndYellowWithTheExactCounts)
{
    int yellow = 0, black = 0, clear = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            if (transparent(r, c)) {
                EXPECT_EQ(index(r, c), 0) << "under the mask at " << r << "," << c;
            }
            switch (cell(r, c)) {
            case Cell::Clear:
                ++clear;
                break;
            case Cell::Black:
                ++black;
                break;
            case Cell::Yellow:
                ++yellow;
                break;
            case Cell::Other:
                ADD_FAILURE() << "index " << index(r, c) << " at " << r << "," << c;
            }
        }
    EXPECT_EQ(yellow, 145);
    EXPECT_EQ(black, 141);
    EXPECT_EQ(clear, 738);
    for (int r : { 0, 1, 2, 3, 4, 5, 27, 28, 29, 30, 31 })
        for (int c = 0; c < 32; ++c)
            EXPECT_EQ(cell(r, c), Cell::Clear) << r << "," << c;
}

TEST_F(Icon, FeaturesSpanTheirRowsAndColumns)
{
    struct Box {
        int r0, c0, r1, c1;
    };
    // Bounding box of the cells of one kind inside a search area.
    auto bounds = [&](Box area, auto pred) {
        Box found { 99, 99, -1, -1 };
        for (int r = area.r0; r <= area.r1; ++r)
            for (int c = area.c0; c <= area.c1; ++c)
                if (pred(cell(r, c))) {
                    found = { std::min(found.r0, r), std::min(found.c0, c), std::max(found.r1, r),
                        std::max(found.c1, c) };
                }
        return std::array<int, 4> { found.r0, found.c0, found.r1, found.c1 };
    };
    auto opaque = [](Cell k) { return k != Cell::Clear; };
    auto isYellow = [](Cell k) { return k == Cell::Yellow; };
    using A = std::array<int, 4>;
    EXPECT_EQ(bounds({ 6, 0, 18, 31 }, opaque), (A { 6, 4, 18, 28 })) << "outline of both eyes";
    EXPECT_EQ(bounds({ 0, 0, 31, 17 }, isYellow), (A { 7, 5, 16, 16 })) << "left eye";
    EXPECT_EQ(bounds({ 0, 18, 31, 31 }, isYellow), (A { 8, 19, 17, 27 })) << "right eye";
    EXPECT_EQ(bounds({ 19, 0, 23, 31 }, opaque), (A { 19, 15, 23, 20 })) << "nose";
    EXPECT_EQ(bounds({ 24, 0, 26, 31 }, opaque), (A { 24, 14, 26, 24 })) << "smile";
    EXPECT_EQ(bounds({ 26, 0, 26, 31 }, opaque), (A { 26, 15, 26, 21 })) << "lowest run of the smile";
    EXPECT_EQ(bounds({ 9, 7, 15, 15 }, [](Cell k) { return k == Cell::Black; }), (A { 11, 10, 14, 14 }))
        << "left pupil";
    EXPECT_EQ(bounds({ 10, 20, 16, 26 }, [](Cell k) { return k == Cell::Black; }), (A { 11, 20, 15, 23 }))
        << "right pupil";
}

TEST_F(Icon, FeatureCellsHaveTheirColours)
{
    struct Case {
        int row, col;
        Cell want;
        const char* what;
    };
    const Case cases[] = {
        { 12, 12, Cell::Black, "left pupil centre" },
        { 12, 10, Cell::Black, "left pupil, edge towards the nose side" },
        { 13, 14, Cell::Black, "left pupil, edge towards the other eye" },
        { 13, 21, Cell::Black, "right pupil centre" },
        { 13, 20, Cell::Black, "right pupil, edge towards the other eye" },
        { 15, 22, Cell::Black, "right pupil bottom" },
        { 12, 7, Cell::Yellow, "left eye interior" },
        { 9, 10, Cell::Yellow, "left eye, above the pupil" },
        { 15, 12, Cell::Yellow, "left eye, below the pupil" },
        { 12, 19, Cell::Yellow, "right eye, between outline and pupil" },
        { 12, 26, Cell::Yellow, "right eye interior" },
        { 16, 23, Cell::Yellow, "right eye, below the pupil" },
        { 12, 17, Cell::Black, "left eye outline where the eyes touch" },
        { 12, 18, Cell::Black, "right eye outline where the eyes touch" },
        { 12, 4, Cell::Black, "left edge of the outline" },
        { 12, 28, Cell::Black, "right edge of the outline" },
        { 6, 10, Cell::Black, "top of the left eye outline" },
        { 18, 23, Cell::Black, "bottom of the right eye outline" },
        { 21, 15, Cell::Black, "nose, left" },
        { 21, 20, Cell::Black, "nose, right" },
        { 19, 17, Cell::Black, "nose, top" },
        { 23, 18, Cell::Black, "nose, bottom" },
        { 19, 15, Cell::Clear, "nose is round: corner clear" },
        { 23, 20, Cell::Clear, "nose is round: corner clear" },
        { 26, 15, Cell::Black, "smile, lowest run start" },
        { 26, 21, Cell::Black, "smile, lowest run end" },
        { 26, 14, Cell::Clear, "smile, left of the lowest run" },
        { 26, 22, Cell::Clear, "smile, right of the lowest run" },
        { 25, 14, Cell::Black, "smile, left end turned up" },
        { 24, 14, Cell::Clear, "smile, left end rises one row only" },
        { 24, 23, Cell::Black, "smile, right end" },
        { 24, 24, Cell::Black, "smile, right end" },
        { 25, 18, Cell::Clear, "smile is thin" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.row, c.col), c.want) << c.what << " at " << c.row << "," << c.col;
}

} // namespace
