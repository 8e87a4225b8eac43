#include "picture/wic/picture_file.h"

#include <io.h>
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "files/regular_file.h"
#include "picture/bitmap_reader.h"
#include "picture/bmp_decode.h"
#include "picture/picture_dots.h"
#include "picture/picture_threshold.h"

namespace screensetup {
namespace {

// Files larger than this are not read at all: no picture the screen can take needs it.
constexpr std::int64_t kMaxFileSize = std::int64_t{256} << 20;

// A COM interface pointer released on every way out.
template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return pointer_; }
    T* get() const { return pointer_; }
    T** out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

// COM for this thread while an import runs; left as it was when the thread already has it.
class ComScope {
  public:
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

// 32-bit blue, green, red, alpha pixels, top row first.
struct BgraPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

PictureFault ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
    std::string why;
    std::int64_t size = 0;
    const int fd = OpenRegularFileDescriptor(file, &why, &size);
    if (fd < 0) {
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
            return FaultWithDetail(PictureFaultKind::Unreadable, "no such file");
        }
        if (std::filesystem::is_directory(file, error)) {
            return FaultWithDetail(PictureFaultKind::Unreadable, "a folder");
        }
        if (!std::filesystem::is_regular_file(file, error)) {
            return FaultWithDetail(PictureFaultKind::Unreadable, "not a regular file");
        }
        return FaultWithDetail(PictureFaultKind::Unreadable, "cannot be opened");
    }
    if (size > kMaxFileSize) {
        _close(fd);
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "a file of " + std::to_string(size) + " bytes");
    }
    bytes.resize(static_cast<std::size_t>(size));
    bool failed = false;
    bytes.resize(ReadFileAt(fd, 0, bytes, &failed));
    _close(fd);
    if (failed) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "cannot be opened");
    }
    return {};
}

// Decodes the first frame of a picture in memory; the transparent parts over white.
PictureFault Decode(std::span<const std::uint8_t> bytes, BgraPicture& picture) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())))) {
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "Windows' picture decoders are missing");
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                            static_cast<DWORD>(bytes.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.out()))) {
        PictureFault fault;
        fault.kind = PictureFaultKind::NotPicture;
        return fault;
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height))) {
        return FaultWithDetail(PictureFaultKind::Corrupt, "the picture cannot be decoded");
    }
    // The header's size, checked before anything is decoded.
    if (std::int64_t{width} * height > kMaxDecodedPixels) {
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "a picture of " + std::to_string(width) + " × " +
                                   std::to_string(height) + " pixels, more than " +
                                   std::to_string(kMaxDecodedPixels) + " to decode");
    }
    ComPtr<IWICFormatConverter> converter;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(std::size_t{width} * height * 4);
    if (width == 0 || height == 0 || FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.pixels.size()),
                                     picture.pixels.data()))) {
        return FaultWithDetail(PictureFaultKind::Corrupt, "the picture cannot be decoded");
    }
    for (std::size_t at = 0; at < picture.pixels.size(); at += 4) {
        const int alpha = picture.pixels[at + 3];
        for (int channel = 0; channel < 3; ++channel) {
            const int level = picture.pixels[at + channel];
            picture.pixels[at + channel] =
                static_cast<std::uint8_t>((level * alpha + 255 * (255 - alpha) + 127) / 255);
        }
        picture.pixels[at + 3] = 255;
    }
    return {};
}

// The picture scaled to 64 x 16 keeping its aspect ratio, centred on white.
PictureFault Fit(const BgraPicture& picture, BgraPicture& fitted) {
    // The size Qt's KeepAspectRatio gives, so the Linux and Windows fits agree in shape.
    int width = static_cast<int>(std::int64_t{kPictureRows} * picture.width / picture.height);
    int height = kPictureRows;
    if (width > kPictureColumns) {
        width = kPictureColumns;
        height = static_cast<int>(std::int64_t{kPictureColumns} * picture.height / picture.width);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmap> source;
    ComPtr<IWICBitmapScaler> scaler;
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height * 4);
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()))) ||
        FAILED(factory->CreateBitmapFromMemory(
            static_cast<UINT>(picture.width), static_cast<UINT>(picture.height),
            GUID_WICPixelFormat32bppBGRA, static_cast<UINT>(picture.width) * 4,
            static_cast<UINT>(picture.pixels.size()), const_cast<BYTE*>(picture.pixels.data()),
            source.out())) ||
        FAILED(factory->CreateBitmapScaler(scaler.out())) ||
        FAILED(scaler->Initialize(source.get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(scaler->CopyPixels(nullptr, static_cast<UINT>(width) * 4,
                                  static_cast<UINT>(scaled.size()), scaled.data()))) {
        return FaultWithDetail(PictureFaultKind::Corrupt, "the picture cannot be scaled");
    }
    fitted.width = kPictureColumns;
    fitted.height = kPictureRows;
    fitted.pixels.assign(std::size_t{kPictureColumns} * kPictureRows * 4, 255);
    const int left = (kPictureColumns - width) / 2;
    const int top = (kPictureRows - height) / 2;
    for (int y = 0; y < height; ++y) {
        std::copy_n(scaled.begin() + static_cast<std::ptrdiff_t>(y) * width * 4, width * 4,
                    fitted.pixels.begin() +
                        (static_cast<std::ptrdiff_t>(top + y) * kPictureColumns + left) * 4);
    }
    return {};
}

// Rows for the threshold: bottom row first, as a BMP stores them.
BgrRows RowsOf(const BgraPicture& picture) {
    BgrRows rows;
    rows.width = picture.width;
    rows.height = picture.height;
    rows.bytes.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::uint8_t* in =
            picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x, in += 4) {
            rows.bytes.insert(rows.bytes.end(), in, in + 3);
        }
    }
    return rows;
}

BgraPicture PictureOfRows(const BgrRows& rows) {
    BgraPicture picture;
    picture.width = rows.width;
    picture.height = rows.height;
    picture.pixels.resize(static_cast<std::size_t>(rows.width) * rows.height * 4);
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* in = rows.bytes.data() + static_cast<std::size_t>(y) * rows.width * 3;
        std::uint8_t* out =
            picture.pixels.data() + static_cast<std::size_t>(rows.height - 1 - y) * rows.width * 4;
        for (int x = 0; x < rows.width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    return picture;
}

// Swaps the bits of the picture's own dots, leaving row padding and uncovered rows.
void InvertDots(PictureImport& import, int width, int height) {
    const std::size_t rowSize = OutputRowSize(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            import.image[static_cast<std::size_t>(y) * rowSize + x / 8] ^=
                static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
}

}  // namespace

PictureImport ImportPictureFile(const std::filesystem::path& file, const PictureOptions& options) {
    PictureImport import;
    import.image.fill(kImageFillByte);
    std::vector<std::uint8_t> bytes;
    if (PictureFault fault = ReadFile(file, bytes)) {
        import.fault = std::move(fault);
        return import;
    }
    int width = 0;
    int height = 0;
    BgraPicture picture;
    if (LooksLikeBmp(bytes)) {
        if (bytes.size() < kBmpHeaderSize) {
            import.fault = CutShortFault(bytes.size(), kBmpHeaderSize);
            return import;
        }
        const BmpLayout layout = ReadBmpLayout(std::span(bytes).first(kBmpHeaderSize));
        if (layout.fault) {
            import.fault = layout.fault;
            return import;
        }
        width = layout.width;
        height = layout.height;
        if (!options.fit) {
            // A BMP as it is goes through the core reader alone, byte for byte as on Linux.
            BitmapReadOutcome outcome =
                ReadBitmapPictureFromBytes(bytes, import.image, options.contrast, options.fineness);
            import.result = outcome.result;
            import.bytesWritten = outcome.bytesWritten;
            import.fault = std::move(outcome.fault);
            if (import.result == PICTURE_READ_OK && options.invert) {
                InvertDots(import, width, height);
            }
            return import;
        }
        BgrRows rows;
        if (PictureFault fault = DecodeBitmapBytes(bytes, rows)) {
            import.fault = std::move(fault);
            return import;
        }
        picture = PictureOfRows(rows);
    } else {
        const ComScope com;
        if (PictureFault fault = Decode(bytes, picture)) {
            import.fault = std::move(fault);
            return import;
        }
    }
    if (options.fit) {
        const ComScope com;
        BgraPicture fitted;
        if (PictureFault fault = Fit(picture, fitted)) {
            import.fault = std::move(fault);
            return import;
        }
        picture = std::move(fitted);
    }
    width = picture.width;
    height = picture.height;
    import = ImportRows(RowsOf(picture), options.contrast, options.fineness);
    if (import.result == PICTURE_READ_OK && options.invert) {
        InvertDots(import, width, height);
    }
    return import;
}

}  // namespace screensetup
