/*
 * Decodes an image file or an embedded resource with WIC into a 32-bit top-down DIB section. Both
 * entry points create a fresh imaging factory, open a decoder and share ToDib. ToDib converts the
 * first frame to premultiplied BGRA, checks its size and copies the pixels into the section's
 * memory. Each failure throws with the step that failed.
 */
#include "win32/picture.h"

#include <wincodec.h>

#include <cstdint>
#include <limits>

#include "win32/win32_error.h"

namespace quillbox::win32 {

namespace {

ComPtr<IWICImagingFactory> MakeFactory() {
  ComPtr<IWICImagingFactory> factory;
  ThrowIfFailed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICImagingFactory, factory.OutVoid()),
                "start the picture decoder (WIC)");
  return factory;
}

Picture ToDib(IWICImagingFactory& factory, IWICBitmapDecoder& decoder) {
  ComPtr<IWICBitmapFrameDecode> frame;
  // Only the first frame is read; any further frames of a multi-frame image are ignored.
  ThrowIfFailed(decoder.GetFrame(0, frame.Out()), "read the picture");
  ComPtr<IWICFormatConverter> converter;
  ThrowIfFailed(factory.CreateFormatConverter(converter.Out()), "convert the picture");
  ThrowIfFailed(
      converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                            nullptr, 0.0, WICBitmapPaletteTypeCustom),
      "convert the picture");
  UINT width = 0;
  UINT height = 0;
  ThrowIfFailed(converter->GetSize(&width, &height), "read the picture's size");
  constexpr UINT kLargest = 1 << 14;  // 16384 × 16384 × 4 bytes stays far below UINT's range
  // A zero or oversized dimension is reported as invalid data before any bitmap is created.
  if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
    throw Win32Error("read the picture's size", ERROR_INVALID_DATA);
  }

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC copies rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  Picture picture;
  // CreateDIBSection returns the section's pixel memory in bits, and CopyPixels fills that memory
  // directly.
  picture.bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!picture.bitmap) throw Win32Error("hold the picture");
  // Rows are packed with no padding: a 200-px-wide picture has an 800-byte stride and needs 800 ×
  // height bytes.
  const UINT stride = width * 4;
  ThrowIfFailed(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)),
                "read the picture's pixels");
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return picture;
}

}  // namespace

Picture DecodePictureFile(const std::wstring& path) {
  ComPtr<IWICImagingFactory> factory = MakeFactory();
  ComPtr<IWICBitmapDecoder> decoder;
  ThrowIfFailed(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, decoder.Out()),
                "read the picture file");
  return ToDib(*factory.Get(), *decoder.Get());
}

Picture DecodePictureResource(int resourceId) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found =
      FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) throw Win32Error("find the picture resource");
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  auto* data = static_cast<BYTE*>(LockResource(loaded));  // resources need no unlocking
  // A failed lock and an empty resource are both reported as a load failure.
  if (data == nullptr || size == 0) throw Win32Error("load the picture resource");

  ComPtr<IWICImagingFactory> factory = MakeFactory();
  ComPtr<IWICStream> stream;
  ThrowIfFailed(factory->CreateStream(stream.Out()), "read the picture resource");
  // The stream reads the resource bytes in place; resource data stays mapped while the module is
  // loaded.
  ThrowIfFailed(stream->InitializeFromMemory(data, size), "read the picture resource");
  ComPtr<IWICBitmapDecoder> decoder;
  ThrowIfFailed(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                 WICDecodeMetadataCacheOnDemand, decoder.Out()),
                "read the picture resource");
  return ToDib(*factory.Get(), *decoder.Get());
}

}  // namespace quillbox::win32
