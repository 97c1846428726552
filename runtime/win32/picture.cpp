#include "picture.h"

#include <windows.h>
#include <wincodec.h>

#include <cstring>

namespace rt::win32 {

namespace {

// Releases a COM pointer at the end of its scope.
template<class T>
struct Com {
    T* p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
    T** out() { return &p; }
};

// An unsigned field of the frame's metadata, or -1.
int metadataNumber(IWICMetadataQueryReader* reader, const wchar_t* name)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    int out = -1;
    if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
        if (value.vt == VT_UI2)
            out = value.uiVal;
        else if (value.vt == VT_UI4)
            out = int(value.ulVal);
    }
    PropVariantClear(&value);
    return out;
}

}

Picture decodePicture(const void* data, std::size_t size)
{
    Picture picture;
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
            reinterpret_cast<void**>(factory.out()))))
        return picture;
    Com<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.out()))
        || FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), DWORD(size))))
        return picture;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())))
        return picture;
    Com<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) || !width || !height)
        return picture;

    // The frame's own rectangle, from the GIF's image descriptor. A decoder that gives
    // the frame at its own size needs no offset; one that gives the logical screen
    // holds the image at its place in it.
    WICRect rect { 0, 0, INT(width), INT(height) };
    Com<IWICMetadataQueryReader> metadata;
    if (SUCCEEDED(frame->GetMetadataQueryReader(metadata.out()))) {
        int left = metadataNumber(metadata.p, L"/imgdesc/Left");
        int top = metadataNumber(metadata.p, L"/imgdesc/Top");
        int w = metadataNumber(metadata.p, L"/imgdesc/Width");
        int h = metadataNumber(metadata.p, L"/imgdesc/Height");
        if (w > 0 && h > 0 && left >= 0 && top >= 0) {
            if (UINT(w) == width && UINT(h) == height)
                rect = { 0, 0, w, h };
            else if (UINT(left + w) <= width && UINT(top + h) <= height)
                rect = { left, top, w, h };
        }
    }

    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out()))
        || FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
            WICBitmapPaletteTypeCustom)))
        return picture;
    std::vector<uint32_t> pixels(std::size_t(rect.Width) * std::size_t(rect.Height));
    UINT stride = UINT(rect.Width) * 4;
    if (FAILED(converter->CopyPixels(&rect, stride, UINT(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data()))))
        return picture;
    // 32bppBGR leaves the fourth byte undefined.
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFFu;
    picture.width = rect.Width;
    picture.height = rect.Height;
    picture.pixels = std::move(pixels);
    return picture;
}

Picture loadPictureResource(const char* id)
{
    std::wstring name;
    for (const char* p = id; p && *p; ++p)
        name += wchar_t(static_cast<unsigned char>(*p));
    if (name.empty())
        return {};
    HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(nullptr, found);
    if (!data || !size)
        return {};
    return decodePicture(data, size);
}

}
