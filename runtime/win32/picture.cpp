// The pictures of the executable's resources, decoded with WIC.

#include "runtime/win32/picture.h"

#include "runtime/core/gif.h"

#include <wincodec.h>
#include <windows.h>

#include <cstring>

namespace rt::win32 {

namespace {

// Releases a COM pointer at the end of its scope.
template <class T>
struct Com {
    // Locals are destroyed in reverse order, so the converter is released before the frame, and
    // the factory last.
    T* p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
    T** out() { return &p; }
};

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

    // The image, whether the decoder gave it at its own size or its logical screen.
    const Rect own = detail::gifImageCrop(data, size, int(width), int(height));
    WICRect rect { own.x, own.y, own.width, own.height };

    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out()))
        || FAILED(converter->Initialize(
            frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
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
    // A null id gives an empty name, refused below. The cast to unsigned keeps bytes above 0x7F
    // from sign-extending.
    for (const char* p = id; p && *p; ++p)
        name += wchar_t(static_cast<unsigned char>(*p));
    if (name.empty())
        return {};
    HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return {};
    // The locked pointer refers to the loaded module's own memory, so there is nothing to free.
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(nullptr, found);
    if (!data || !size)
        return {};
    return decodePicture(data, size);
}

}
