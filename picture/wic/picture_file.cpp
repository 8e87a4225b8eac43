#include "picture/wic/picture_file.h"

#include <io.h>
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "files/regular_file.h"
#include "files/windows_text.h"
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

// Decodes the first frame of a picture in memory; the transparent parts over white. A
// picture larger than 64 x 16 is refused from its header unless it may be fitted.
PictureFault Decode(std::span<const std::uint8_t> bytes, BgraPixels& picture, bool mayFit) {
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
    if (!mayFit && !FitsPictureImage(width, height)) {
        return TooLargeFault(static_cast<int>(width), static_cast<int>(height));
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
PictureFault Fit(const BgraPixels& picture, BgraPixels& fitted) {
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
BgrRows RowsOf(const BgraPixels& picture) {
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

BgraPixels PictureOfRows(const BgrRows& rows) {
    BgraPixels picture;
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

}  // namespace

PictureSource PictureSource::Load(const std::filesystem::path& file, bool mayFit) {
    PictureSource source;
    std::vector<std::uint8_t> bytes;
    if (PictureFault fault = ReadFile(file, bytes)) {
        source.fault_ = std::move(fault);
        return source;
    }
    if (LooksLikeBmp(bytes)) {
        if (bytes.size() < kBmpHeaderSize) {
            source.fault_ = CutShortFault(bytes.size(), kBmpHeaderSize);
            return source;
        }
        const BmpLayout layout = ReadBmpLayout(std::span(bytes).first(kBmpHeaderSize));
        source.fault_ = layout.fault;
        source.width_ = layout.width;
        source.height_ = layout.height;
        source.bmp_ = std::move(bytes);
        return source;
    }
    const ComScope com;
    if (PictureFault fault = Decode(bytes, source.decoded_, mayFit)) {
        source.fault_ = std::move(fault);
        source.decoded_ = {};
        return source;
    }
    source.width_ = source.decoded_.width;
    source.height_ = source.decoded_.height;
    return source;
}

bool PictureSource::FitsAsItIs() const {
    return !fault_ && FitsPictureImage(width_, height_);
}

BgraPixels PictureSource::Picture() const {
    if (fault_) {
        return {};
    }
    if (!bmp_.empty()) {
        BgrRows rows;
        if (DecodeBitmapBytes(bmp_, rows)) {
            return {};
        }
        return PictureOfRows(rows);
    }
    return decoded_;
}

PictureImport PictureSource::Import(const PictureOptions& options) const {
    PictureImport import;
    import.image.fill(kImageFillByte);
    if (fault_) {
        import.result =
            fault_.kind == PictureFaultKind::TooLarge ? PICTURE_TOO_LARGE : PICTURE_READ_FAILED;
        import.fault = fault_;
        return import;
    }
    int width = width_;
    int height = height_;
    if (!bmp_.empty() && !options.fit) {
        // A BMP as it is goes through the core reader alone, byte for byte as on Linux.
        BitmapReadOutcome outcome =
            ReadBitmapPictureFromBytes(bmp_, import.image, options.contrast, options.fineness);
        import.result = outcome.result;
        import.bytesWritten = outcome.bytesWritten;
        import.fault = std::move(outcome.fault);
    } else {
        BgraPixels picture = Picture();
        if (picture.pixels.empty()) {
            BgrRows rows;
            import.fault = DecodeBitmapBytes(bmp_, rows);
            return import;
        }
        if (options.fit) {
            const ComScope com;
            BgraPixels fitted;
            if (PictureFault fault = Fit(picture, fitted)) {
                import.fault = std::move(fault);
                return import;
            }
            picture = std::move(fitted);
        }
        width = picture.width;
        height = picture.height;
        import = ImportRows(RowsOf(picture), options.contrast, options.fineness);
    }
    if (import.result == PICTURE_READ_OK && options.invert) {
        InvertImportDots(import, width, height);
    }
    return import;
}

PictureImport ImportPictureFile(const std::filesystem::path& file, const PictureOptions& options) {
    return PictureSource::Load(file, options.fit).Import(options);
}

std::wstring PictureFileFilter(std::string_view picturesLabel, std::string_view allFilesLabel) {
    // Every extension of every decoder Windows has, BMP first: the core reads BMP itself.
    std::vector<std::wstring> kinds{L"bmp"};
    {
        const ComScope com;
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IEnumUnknown> decoders;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(factory.out()))) &&
            SUCCEEDED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                         decoders.out()))) {
            for (;;) {
                ComPtr<IUnknown> component;
                ULONG fetched = 0;
                if (decoders->Next(1, component.out(), &fetched) != S_OK || fetched == 0) {
                    break;
                }
                ComPtr<IWICBitmapCodecInfo> info;
                UINT length = 0;
                if (FAILED(component->QueryInterface(IID_IWICBitmapCodecInfo,
                                                     reinterpret_cast<void**>(info.out()))) ||
                    FAILED(info->GetFileExtensions(0, nullptr, &length)) || length == 0) {
                    continue;
                }
                std::wstring extensions(length, L'\0');
                if (FAILED(info->GetFileExtensions(length, extensions.data(), &length))) {
                    continue;
                }
                extensions.resize(wcslen(extensions.c_str()));
                // ".png,.PNG" or ".jpeg,.jpe,.jpg": each once, in lower case.
                std::size_t at = 0;
                while (at <= extensions.size()) {
                    std::size_t end = extensions.find(L',', at);
                    if (end == std::wstring::npos) {
                        end = extensions.size();
                    }
                    std::wstring kind = extensions.substr(at, end - at);
                    at = end + 1;
                    if (!kind.empty() && kind.front() == L'.') {
                        kind.erase(0, 1);
                    }
                    for (wchar_t& c : kind) {
                        c = static_cast<wchar_t>(towlower(c));
                    }
                    if (!kind.empty() &&
                        std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                        kinds.push_back(std::move(kind));
                    }
                }
            }
        }
    }
    std::wstring patterns;
    for (const std::wstring& kind : kinds) {
        patterns += (patterns.empty() ? L"*." : L";*.") + kind;
    }
    std::wstring filter = WideFromUtf8(picturesLabel) + L" (" + patterns + L")";
    filter += L'\0' + patterns + L'\0';
    for (const std::wstring& kind : kinds) {
        std::wstring upper = kind;
        for (wchar_t& c : upper) {
            c = static_cast<wchar_t>(towupper(c));
        }
        filter += upper + L" (*." + kind + L")" + L'\0' + L"*." + kind + L'\0';
    }
    filter += WideFromUtf8(allFilesLabel) + L" (*.*)" + L'\0' + L"*.*" + L'\0';
    return filter;
}

}  // namespace screensetup
