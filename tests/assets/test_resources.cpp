// Checks the Windows resources of the executable, as compiled from
// app/morvaline.rc into a .res file and, when one is given, as linked into a
// Windows executable (read from its .rsrc section): the icon group, its image,
// the manifest, the pictures and the French version resource, field by field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef MORVALINE_RES_FILE
#error "MORVALINE_RES_FILE must name the compiled .res file"
#endif
#ifndef MORVALINE_ICON_FILE
#error "MORVALINE_ICON_FILE must name app/FMorvaline.ico"
#endif
#ifndef MORVALINE_SOURCE_DIR
#error "MORVALINE_SOURCE_DIR must name the top of the sources"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtRcData = 10;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;
constexpr std::uint16_t kRtManifest = 24;
constexpr std::uint16_t kLangNeutral = 0x0000;
constexpr std::uint16_t kLangFrench = 0x040C;

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t align4(std::size_t n)
{
    return (n + 3) & ~std::size_t { 3 };
}

// Bounds-checked little-endian reader over [begin, end) of a buffer.
class Reader {
public:
    Reader(const Bytes& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes)
        , pos_(begin)
        , end_(end)
    {
        if (end > bytes.size() || begin > end)
            throw std::runtime_error("range out of the buffer");
    }

    std::size_t pos() const { return pos_; }
    std::size_t end() const { return end_; }

    void seek(std::size_t pos)
    {
        if (pos > end_)
            throw std::runtime_error("seek past the end at " + std::to_string(pos));
        pos_ = pos;
    }

    std::uint8_t u8()
    {
        need(1);
        return bytes_[pos_++];
    }
    std::uint16_t u16()
    {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    Bytes take(std::size_t n)
    {
        need(n);
        Bytes out(
            bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }
    // A NUL-terminated UTF-16 string, the terminator consumed.
    std::u16string utf16z()
    {
        std::u16string s;
        for (char16_t c = static_cast<char16_t>(u16()); c != 0; c = static_cast<char16_t>(u16()))
            s += c;
        return s;
    }

private:
    void need(std::size_t n) const
    {
        if (n > end_ - pos_)
            throw std::runtime_error("truncated data at offset " + std::to_string(pos_));
    }

    const Bytes& bytes_;
    std::size_t pos_;
    std::size_t end_;
};

// ASCII as is, anything else escaped, so that a mismatch stays visible.
std::string narrow(const std::u16string& s)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
    return out;
}

// A resource type or name: an ordinal (0xFFFF marker) or a UTF-16 string.
struct ResId {
    bool ordinal = false;
    std::uint16_t number = 0;
    std::u16string name;
};

ResId readResId(Reader& r)
{
    const std::size_t start = r.pos();
    ResId id;
    if (r.u16() == 0xFFFF) {
        id.ordinal = true;
        id.number = r.u16();
    } else {
        r.seek(start);
        id.name = r.utf16z();
    }
    return id;
}

struct Resource {
    std::uint32_t headerSize = 0;
    ResId type;
    ResId name;
    std::uint32_t dataVersion = 0;
    std::uint16_t memoryFlags = 0;
    std::uint16_t language = 0;
    std::uint32_t version = 0;
    std::uint32_t characteristics = 0;
    Bytes data;
};

// A .res file is a sequence of RESOURCEHEADER + data entries, each starting
// on a DWORD boundary.
std::vector<Resource> parseRes(const Bytes& file)
{
    std::vector<Resource> out;
    std::size_t pos = 0;
    while (pos < file.size()) {
        Reader r(file, pos, file.size());
        const std::uint32_t dataSize = r.u32();
        Resource res;
        res.headerSize = r.u32();
        res.type = readResId(r);
        res.name = readResId(r);
        r.seek(align4(r.pos()));
        res.dataVersion = r.u32();
        res.memoryFlags = r.u16();
        res.language = r.u16();
        res.version = r.u32();
        res.characteristics = r.u32();
        if (r.pos() - pos != res.headerSize)
            throw std::runtime_error("header size " + std::to_string(res.headerSize) + " at offset "
                + std::to_string(pos) + " does not match its fields");
        res.data = r.take(dataSize);
        out.push_back(std::move(res));
        pos = align4(r.pos());
    }
    return out;
}

// A PE image's resources: the tree of the .rsrc section (type, name, language),
// flattened into the same records as a .res file's, in the tree's order.
class PeResources {
public:
    explicit PeResources(const Bytes& file)
        : file_(file)
    {
        Reader dos(file, 0, file.size());
        if (dos.u16() != 0x5A4D)
            throw std::runtime_error("no MZ signature");
        dos.seek(0x3C);
        const std::size_t pe = dos.u32();
        Reader header(file, pe, file.size());
        if (header.u32() != 0x00004550)
            throw std::runtime_error("no PE signature");
        header.u16(); // machine
        const std::uint16_t sections = header.u16();
        header.seek(pe + 20);
        const std::uint16_t optionalSize = header.u16();
        const std::size_t optional = pe + 24;
        Reader opt(file, optional, optional + optionalSize);
        const std::uint16_t magic = opt.u16();
        if (magic != 0x20B && magic != 0x10B)
            throw std::runtime_error("unknown optional header");
        // The data directories follow the fields of PE32+ (112 bytes) or PE32 (96).
        const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
        opt.seek(directories - 4);
        if (opt.u32() < 3)
            throw std::runtime_error("no resource directory entry");
        opt.seek(directories + 2 * 8);
        rsrcRva_ = opt.u32();
        opt.u32(); // size
        if (rsrcRva_ == 0)
            throw std::runtime_error("no resources");
        Reader table(file, optional + optionalSize, file.size());
        for (std::uint16_t i = 0; i < sections; ++i) {
            Section s;
            const std::size_t at = table.pos();
            table.seek(at + 8);
            s.virtualSize = table.u32();
            s.rva = table.u32();
            s.rawSize = table.u32();
            s.rawOffset = table.u32();
            table.seek(at + 40);
            sections_.push_back(s);
        }
        rsrc_ = offsetOf(rsrcRva_);
    }

    std::vector<Resource> all() const
    {
        std::vector<Resource> out;
        for (const auto& [type, typeDir] : directory(0)) {
            if (!typeDir.second)
                throw std::runtime_error("a type that is not a directory");
            for (const auto& [name, nameDir] : directory(typeDir.first)) {
                if (!nameDir.second)
                    throw std::runtime_error("a name that is not a directory");
                for (const auto& [language, leaf] : directory(nameDir.first)) {
                    if (leaf.second)
                        throw std::runtime_error("a language that is a directory");
                    Reader entry(file_, rsrc_ + leaf.first, file_.size());
                    const std::uint32_t rva = entry.u32();
                    const std::uint32_t size = entry.u32();
                    Resource res;
                    res.type = type;
                    res.name = name;
                    if (!language.ordinal)
                        throw std::runtime_error("a named language");
                    res.language = language.number;
                    Reader data(file_, offsetOf(rva), file_.size());
                    res.data = data.take(size);
                    out.push_back(std::move(res));
                }
            }
        }
        return out;
    }

private:
    struct Section {
        std::uint32_t virtualSize = 0, rva = 0, rawSize = 0, rawOffset = 0;
    };
    // Entry id, then (offset in .rsrc, is a subdirectory).
    using Entries = std::vector<std::pair<ResId, std::pair<std::uint32_t, bool>>>;

    std::size_t offsetOf(std::uint32_t rva) const
    {
        for (const Section& s : sections_)
            if (rva >= s.rva && rva < s.rva + std::max(s.virtualSize, s.rawSize) && rva - s.rva < s.rawSize)
                return s.rawOffset + (rva - s.rva);
        throw std::runtime_error("address " + std::to_string(rva) + " in no section's data");
    }

    Entries directory(std::uint32_t at) const
    {
        Reader r(file_, rsrc_ + at, file_.size());
        r.seek(rsrc_ + at + 12);
        const unsigned count = r.u16() + unsigned { r.u16() };
        Entries out;
        for (unsigned i = 0; i < count; ++i) {
            const std::uint32_t name = r.u32();
            const std::uint32_t target = r.u32();
            ResId id;
            if (name & 0x80000000u) {
                Reader text(file_, rsrc_ + (name & 0x7FFFFFFFu), file_.size());
                const std::uint16_t length = text.u16();
                for (std::uint16_t c = 0; c < length; ++c)
                    id.name += static_cast<char16_t>(text.u16());
            } else {
                id.ordinal = true;
                id.number = static_cast<std::uint16_t>(name);
            }
            out.push_back({ id, { target & 0x7FFFFFFFu, (target & 0x80000000u) != 0 } });
        }
        return out;
    }

    const Bytes& file_;
    std::uint32_t rsrcRva_ = 0;
    std::size_t rsrc_ = 0;
    std::vector<Section> sections_;
};

const Bytes& iconFile()
{
    static const Bytes bytes = readFile(MORVALINE_ICON_FILE);
    return bytes;
}

bool isPe(const Bytes& file)
{
    return file.size() > 2 && file[0] == 'M' && file[1] == 'Z';
}

// The resources of a .res file or of an executable, read once per file.
const std::vector<Resource>& resourcesOf(const std::string& path)
{
    static std::map<std::string, std::vector<Resource>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        const Bytes file = readFile(path);
        it = cache.emplace(path, isPe(file) ? PeResources(file).all() : parseRes(file)).first;
    }
    return it->second;
}

std::string idText(const ResId& id)
{
    if (!id.ordinal)
        return narrow(id.name);
    std::string text = "#";
    text += std::to_string(id.number);
    return text;
}

// The files the tests read: the .res file always, the executable when the build has one.
std::vector<std::string> compiledFiles()
{
    std::vector<std::string> files { MORVALINE_RES_FILE };
#ifdef MORVALINE_EXE_FILE
    files.push_back(MORVALINE_EXE_FILE);
#endif
    return files;
}

class CompiledResources : public ::testing::TestWithParam<std::string> {
protected:
    const std::vector<Resource>& resources() const { return resourcesOf(GetParam()); }

    // The one resource of the given ordinal type and name; fails the test otherwise.
    const Resource* findResource(std::uint16_t type, const ResId& name) const
    {
        const Resource* found = nullptr;
        int count = 0;
        for (const Resource& res : resources()) {
            if (res.type.ordinal && res.type.number == type && idText(res.name) == idText(name)) {
                found = &res;
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "resources of type " << type << " and id " << idText(name);
        return count == 1 ? found : nullptr;
    }
    const Resource* findResource(std::uint16_t type, std::uint16_t number) const
    {
        ResId id;
        id.ordinal = true;
        id.number = number;
        return findResource(type, id);
    }
};

std::string fileLabel(const ::testing::TestParamInfo<std::string>& info)
{
    return isPe(readFile(info.param)) ? "Executable" : "ResFile";
}

INSTANTIATE_TEST_SUITE_P(Files, CompiledResources, ::testing::ValuesIn(compiledFiles()), fileLabel);

// One node of the VS_VERSIONINFO tree.
struct VersionNode {
    std::uint16_t length = 0;
    std::u16string key;
    std::uint16_t type = 0; // 1: text value, 0: binary value
    Bytes value;
    std::vector<VersionNode> children;
};

// Parses the node at `start`, which must end by `limit`. Offsets are
// relative to the resource data, where the tree's DWORD alignment counts from.
VersionNode parseVersionNode(const Bytes& data, std::size_t start, std::size_t limit)
{
    VersionNode node;
    node.length = Reader(data, start, limit).u16();
    if (node.length < 6 || node.length > limit - start)
        throw std::runtime_error("bad wLength at offset " + std::to_string(start));
    const std::size_t end = start + node.length;
    Reader r(data, start + 2, end);
    const std::uint16_t valueLength = r.u16();
    node.type = r.u16();
    if (node.type > 1)
        throw std::runtime_error("bad wType at offset " + std::to_string(start));
    node.key = r.utf16z();
    // wValueLength counts characters for text values and bytes for binary ones.
    const std::size_t valueBytes = node.type == 1 ? std::size_t { valueLength } * 2 : valueLength;
    if (valueBytes > 0) {
        r.seek(align4(r.pos()));
        node.value = r.take(valueBytes);
    }
    while (align4(r.pos()) < end) {
        const std::size_t childStart = align4(r.pos());
        node.children.push_back(parseVersionNode(data, childStart, end));
        r.seek(childStart + node.children.back().length);
    }
    return node;
}

std::u16string textValue(const VersionNode& node)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < node.value.size(); i += 2)
        s += static_cast<char16_t>(node.value[i] | (node.value[i + 1] << 8));
    if (!s.empty() && s.back() == u'\0')
        s.pop_back();
    return s;
}

const VersionNode* child(const VersionNode& parent, const std::u16string& key)
{
    const VersionNode* found = nullptr;
    int count = 0;
    for (const VersionNode& c : parent.children) {
        if (c.key == key) {
            found = &c;
            ++count;
        }
    }
    EXPECT_EQ(count, 1) << "children named \"" << narrow(key) << "\" under \"" << narrow(parent.key) << "\"";
    return count == 1 ? found : nullptr;
}

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8
        | static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

TEST(ResFile, StartsWithTheEmptyEntry)
{
    const std::vector<Resource>& all = resourcesOf(MORVALINE_RES_FILE);
    ASSERT_FALSE(all.empty());
    const Resource& first = all.front();
    EXPECT_EQ(first.headerSize, 32u);
    EXPECT_TRUE(first.data.empty());
    EXPECT_TRUE(first.type.ordinal);
    EXPECT_EQ(first.type.number, 0);
    EXPECT_TRUE(first.name.ordinal);
    EXPECT_EQ(first.name.number, 0);
    EXPECT_EQ(first.dataVersion, 0u);
    EXPECT_EQ(first.memoryFlags, 0);
    EXPECT_EQ(first.language, 0);
    EXPECT_EQ(first.version, 0u);
    EXPECT_EQ(first.characteristics, 0u);
}

TEST_P(CompiledResources, HoldOnlyIconGroupIconManifestPicturesAndVersion)
{
    std::multimap<std::uint16_t, std::string> ids;
    for (const Resource& res : resources()) {
        if (res.type.ordinal && res.type.number == 0)
            continue; // a .res file's empty first entry
        ASSERT_TRUE(res.type.ordinal) << "named type " << narrow(res.type.name);
        ids.emplace(res.type.number, idText(res.name));
    }
    const std::multimap<std::uint16_t, std::string> expected { { kRtIcon, "#30001" }, { kRtRcData, "FIMAGE" },
        { kRtRcData, "FIMAGE2" }, { kRtGroupIcon, "#1" }, { kRtVersion, "#1" }, { kRtManifest, "#1" } };
    EXPECT_EQ(ids, expected);
}

// The manifest and the pictures are their files, byte for byte, language neutral.
TEST_P(CompiledResources, ManifestAndPicturesAreTheirFiles)
{
    struct Case {
        std::uint16_t type;
        const char* name; // nullptr: ordinal 1
        const char* file;
    };
    const Case cases[] = {
        { kRtManifest, nullptr, MORVALINE_MANIFEST_FILE },
        { kRtRcData, "FIMAGE", MORVALINE_SOURCE_DIR "/sprites/FImage.gif" },
        { kRtRcData, "FIMAGE2", MORVALINE_SOURCE_DIR "/sprites/FImage2.gif" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ResId id;
        if (c.name) {
            for (const char* p = c.name; *p; ++p)
                id.name += static_cast<char16_t>(*p);
        } else {
            id.ordinal = true;
            id.number = 1;
        }
        const Resource* res = findResource(c.type, id);
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->language, kLangNeutral);
        EXPECT_TRUE(res->data == readFile(c.file)) << res->data.size() << " bytes differ from the file";
    }
}

// Unless the manifest says that the program runs with the rights of whoever starts it,
// Windows takes a program dressed as an installation wizard for one that wants to be
// elevated, and asks for an administrator's consent before it starts.
TEST_P(CompiledResources, ManifestRunsTheProgramAsInvoker)
{
    const Resource* res = findResource(kRtManifest, 1);
    ASSERT_NE(res, nullptr);
    const std::string manifest(res->data.begin(), res->data.end());
    const std::size_t begin = manifest.find("<trustInfo");
    const std::size_t end = manifest.find("</trustInfo>");
    ASSERT_NE(begin, std::string::npos) << "no trustInfo in the manifest";
    ASSERT_NE(end, std::string::npos) << "trustInfo is not closed";
    EXPECT_EQ(manifest.find("<trustInfo", begin + 1), std::string::npos) << "trustInfo twice";
    // The element as it is written, with the white space between its tags left out.
    std::string trustInfo;
    bool betweenTags = false;
    for (char c : manifest.substr(begin, end + 12 - begin)) {
        if (c == '>')
            betweenTags = true;
        else if (c == '<')
            betweenTags = false;
        else if (betweenTags && (c == ' ' || c == '\n' || c == '\r' || c == '\t'))
            continue;
        trustInfo += c;
    }
    EXPECT_EQ(trustInfo,
        "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>"
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
        "</requestedPrivileges></security></trustInfo>");
}

TEST_P(CompiledResources, IconGroupOneHoldsOneEntryForImage30001)
{
    const Resource* group = findResource(kRtGroupIcon, 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->language, kLangNeutral);
    ASSERT_EQ(group->data.size(), 6u + 14u) << "GRPICONDIR with exactly one GRPICONDIRENTRY";

    Reader r(group->data, 0, group->data.size());
    EXPECT_EQ(r.u16(), 0) << "reserved";
    EXPECT_EQ(r.u16(), 1) << "type: icon";
    EXPECT_EQ(r.u16(), 1) << "entry count";
    EXPECT_EQ(r.u8(), 32) << "width";
    EXPECT_EQ(r.u8(), 32) << "height";
    EXPECT_EQ(r.u8(), 16) << "colour count";
    EXPECT_EQ(r.u8(), 0) << "reserved";
    EXPECT_EQ(r.u16(), 1) << "planes";
    EXPECT_EQ(r.u16(), 4) << "bit count";
    EXPECT_EQ(r.u32(), 744u) << "bytes in resource";
    EXPECT_EQ(r.u16(), 30001) << "image id";
}

TEST_P(CompiledResources, Icon30001IsTheImageOfTheIconFile)
{
    const Bytes& ico = iconFile();
    ASSERT_EQ(ico.size(), 766u);
    ASSERT_EQ(le32(ico, 14), 744u) << "image size in the icon file's directory";
    ASSERT_EQ(le32(ico, 18), 22u) << "image offset in the icon file's directory";
    const Bytes image(ico.begin() + 22, ico.end());

    const Resource* icon = findResource(kRtIcon, 30001);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->language, kLangNeutral);
    ASSERT_EQ(icon->data.size(), image.size());
    for (std::size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(icon->data[i], image[i]) << "first difference at image byte " << i;
}

TEST_P(CompiledResources, VersionResourceIsFrenchVersion1_01)
{
    const Resource* res = findResource(kRtVersion, 1);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->language, kLangFrench);

    const VersionNode root = parseVersionNode(res->data, 0, res->data.size());
    EXPECT_EQ(root.length, res->data.size());
    EXPECT_EQ(narrow(root.key), "VS_VERSION_INFO");
    EXPECT_EQ(root.type, 0);

    ASSERT_EQ(root.value.size(), 52u) << "VS_FIXEDFILEINFO";
    const Bytes& fixed = root.value;
    EXPECT_EQ(le32(fixed, 0), 0xFEEF04BDu) << "signature";
    EXPECT_EQ(le32(fixed, 4), 0x00010000u) << "structure version";
    EXPECT_EQ(le32(fixed, 8), 0x00010001u) << "file version 1.1";
    EXPECT_EQ(le32(fixed, 12), 0x00000000u) << "file version .0.0";
    EXPECT_EQ(le32(fixed, 16), 0x00010001u) << "product version 1.1";
    EXPECT_EQ(le32(fixed, 20), 0x00000000u) << "product version .0.0";

    const VersionNode* stringInfo = child(root, u"StringFileInfo");
    ASSERT_NE(stringInfo, nullptr);
    ASSERT_EQ(stringInfo->children.size(), 1u) << "one string table";
    const VersionNode* table = child(*stringInfo, u"040C04B0");
    ASSERT_NE(table, nullptr);
    std::map<std::string, std::string> strings;
    for (const VersionNode& s : table->children) {
        EXPECT_EQ(s.type, 1) << narrow(s.key) << " is text";
        strings[narrow(s.key)] = narrow(textValue(s));
    }
    const std::map<std::string, std::string> expected {
        { "CompanyName", "Vastrel" },
        { "FileDescription", "Morvaline" },
        { "FileVersion", "1.01" },
        { "InternalName", "Morvaline" },
        { "LegalCopyright", "Copyright (C) 2026 The Morvaline developers" },
        { "OriginalFilename", "Morvaline.exe" },
        { "ProductName", "Morvaline" },
        { "ProductVersion", "1.01" },
    };
    EXPECT_EQ(strings, expected);

    const VersionNode* varInfo = child(root, u"VarFileInfo");
    ASSERT_NE(varInfo, nullptr);
    const VersionNode* translation = child(*varInfo, u"Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation->type, 0);
    ASSERT_EQ(translation->value.size(), 4u) << "one language and code page pair";
    Reader pair(translation->value, 0, 4);
    EXPECT_EQ(pair.u16(), 0x040C) << "language";
    EXPECT_EQ(pair.u16(), 0x04B0) << "code page";
}

} // namespace
