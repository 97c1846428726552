#pragma once

// A plain GIF reader and LZW decoder for tests, independent of the program that wrote
// the pictures and of the decoders that show them.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace gifref {

using Bytes = std::vector<std::uint8_t>;

inline unsigned le16(const Bytes& b, std::size_t at)
{
    return b.at(at) | b.at(at + 1) << 8;
}
inline std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct LzwResult {
    Bytes pixels;
    bool startsWithClear = false;
    bool endsWithEoi = false;
    int clears = 0;
    std::string error;
};

// A plain GIF LZW decoder, independent of the one that wrote the files.
inline LzwResult lzwDecode(const Bytes& data, int minCodeSize)
{
    LzwResult out;
    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    std::vector<Bytes> dict;
    auto reset = [&] {
        dict.assign(eoi + 1, {});
        for (int i = 0; i < clear; ++i)
            dict[i] = { std::uint8_t(i) };
    };
    reset();
    int width = minCodeSize + 1;
    int prev = -1;
    std::size_t bitPos = 0;
    bool first = true;
    while (true) {
        if (bitPos + width > data.size() * 8) {
            out.error = "data ends before the end-of-information code";
            return out;
        }
        int code = 0;
        for (int i = 0; i < width; ++i, ++bitPos)
            code |= ((data[bitPos / 8] >> (bitPos % 8)) & 1) << i;
        if (first) {
            out.startsWithClear = code == clear;
            first = false;
        }
        if (code == clear) {
            ++out.clears;
            reset();
            width = minCodeSize + 1;
            prev = -1;
            continue;
        }
        if (code == eoi) {
            out.endsWithEoi = true;
            return out;
        }
        Bytes entry;
        if (code < int(dict.size()) && code != clear && code != eoi) {
            entry = dict[code];
        } else if (code == int(dict.size()) && prev >= 0) {
            entry = dict[prev];
            entry.push_back(dict[prev][0]);
        } else {
            out.error = "code " + std::to_string(code) + " not in the table";
            return out;
        }
        if (prev >= 0 && dict.size() < 4096) {
            Bytes added = dict[prev];
            added.push_back(entry[0]);
            dict.push_back(added);
        }
        if (int(dict.size()) == (1 << width) && width < 12)
            ++width;
        out.pixels.insert(out.pixels.end(), entry.begin(), entry.end());
        prev = code;
    }
}

struct GifImage {
    unsigned left, top, width, height, packed;
    int minCodeSize;
    Bytes data;
};

struct Gif {
    std::string signature;
    unsigned screenWidth = 0, screenHeight = 0, packed = 0, background = 0, aspect = 0;
    std::vector<Rgb> table;
    std::vector<GifImage> images;
    int extensions = 0;
    bool trailerAtEnd = false;
    std::string error;
};

inline Gif parseGif(const Bytes& b)
{
    Gif g;
    if (b.size() < 13) {
        g.error = "file too short";
        return g;
    }
    g.signature.assign(b.begin(), b.begin() + 6);
    g.screenWidth = le16(b, 6);
    g.screenHeight = le16(b, 8);
    g.packed = b[10];
    g.background = b[11];
    g.aspect = b[12];
    std::size_t at = 13;
    auto subBlocks = [&](Bytes* sink) {
        while (true) {
            const std::size_t n = b.at(at++);
            if (n == 0)
                return;
            if (sink)
                sink->insert(sink->end(), b.begin() + at, b.begin() + at + n);
            at += n;
        }
    };
    try {
        if (g.packed & 0x80) {
            const std::size_t entries = std::size_t(2) << (g.packed & 7);
            for (std::size_t i = 0; i < entries; ++i, at += 3)
                g.table.push_back({ b.at(at), b.at(at + 1), b.at(at + 2) });
        }
        while (true) {
            const std::uint8_t kind = b.at(at++);
            if (kind == 0x3B) {
                g.trailerAtEnd = at == b.size();
                return g;
            }
            if (kind == 0x21) {
                ++g.extensions;
                ++at; // label
                subBlocks(nullptr);
            } else if (kind == 0x2C) {
                GifImage img { le16(b, at), le16(b, at + 2), le16(b, at + 4), le16(b, at + 6), b.at(at + 8), 0, {} };
                at += 9;
                if (img.packed & 0x80)
                    at += 3 * (std::size_t(2) << (img.packed & 7));
                img.minCodeSize = b.at(at++);
                subBlocks(&img.data);
                g.images.push_back(img);
            } else {
                g.error = "unknown block " + std::to_string(kind);
                return g;
            }
        }
    } catch (const std::out_of_range&) {
        g.error = "file ends inside a block";
    }
    return g;
}

}
