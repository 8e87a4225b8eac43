/*
 * Turns picture files into one-bit imports on Windows. Load reads a file whole and sorts it by
 * content: a BMP keeps its raw bytes and only has its header parsed, while any other kind is
 * decoded at once, through WIC, into rows over white. Import and Picture then work from whichever
 * of the two was filled, so neither needs the file or COM again, and a fault set by Load stops
 * both. PictureFileFilter stands apart and asks WIC only for file extensions. Wherever COM is
 * used, a ComScope must outlive the interface pointers, since they have to be released before COM
 * is closed.
 */
#include "picture/wic/picture_file.h"

#include <io.h>
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/regular_file.h"
#include "files/windows_text.h"
#include "picture/bitmap_reader.h"
#include "picture/bmp_decode.h"
#include "picture/picture_fit.h"
#include "picture/picture_header.h"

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
    // Hands the bare slot to a call that fills it. Whatever the slot already holds is not
    // released, so each pointer is filled once, while still null.
    T** out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

// COM for this thread while an import runs; left as it was when the thread already has it.
class ComScope {
  public:
    // On a thread that already has COM in the same mode this returns S_FALSE, which counts as
    // success and must be balanced by CoUninitialize. On a thread set up in the other mode it
    // fails; the import then uses COM as it stands, and the destructor leaves it alone.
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

// Fills bytes and returns an empty fault, which tests as false, on success. The path is examined
// only after the open has failed, to choose the wording of the fault.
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
    // Tested before any memory is taken for the contents. A file of exactly 268,435,456 bytes is
    // still read.
    if (size > kMaxFileSize) {
        _close(fd);
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "a file of " + std::to_string(size) + " bytes");
    }
    bytes.resize(static_cast<std::size_t>(size));
    bool failed = false;
    // Cuts the buffer to what was really read: if 1000 bytes were reported and 600 arrive, 600
    // remain, with no tail of zeros to be taken for picture data.
    bytes.resize(ReadFileAt(fd, 0, bytes, &failed));
    _close(fd);
    if (failed) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "cannot be opened");
    }
    return {};
}

// Bits a pixel of the frame's own format takes; 32 when WIC does not say.
int DecodedBits(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    WICPixelFormatGUID format{};
    ComPtr<IWICComponentInfo> component;
    ComPtr<IWICPixelFormatInfo> info;
    UINT bits = 0;
    // The calls run left to right and stop at the first failure, so component and info are used
    // only once the call that fills them has succeeded.
    if (FAILED(frame->GetPixelFormat(&format)) ||
        FAILED(factory->CreateComponentInfo(format, component.out())) ||
        FAILED(component->QueryInterface(IID_IWICPixelFormatInfo,
                                         reinterpret_cast<void**>(info.out()))) ||
        FAILED(info->GetBitsPerPixel(&bits)) || bits == 0) {
        return 32;
    }
    return static_cast<int>(bits);
}

// Decodes the first frame of a picture in memory into rows over white. A picture is
// judged by the limits before it is decoded: from the header of a PNG, GIF or JPEG before
// WIC sees it at all (some of its decoders decode a whole picture when they are given it),
// and from the frame's size and pixel format for any other kind.
PictureFault Decode(std::span<const std::uint8_t> bytes, BgrRows& rows, bool mayFit) {
    // Passing here is not final: the frame's own size and format are held to the same limits
    // further down.
    if (const std::optional<PictureHeader> header = ReadPictureHeader(bytes)) {
        if (PictureFault fault =
                DecodeLimitFault(header->width, header->height, header->decodedBits, mayFit)) {
            return fault;
        }
    }
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())))) {
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "Windows' picture decoders are missing");
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    // The stream refers to the bytes without copying them, so the caller's buffer must stay alive
    // and unchanged until Decode returns. The 256 MiB limit on files keeps the size within a
    // DWORD.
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
    // Only the first frame is taken, so an animated GIF gives its opening picture. A failure from
    // here on is Corrupt rather than NotPicture, because a decoder has already accepted the data.
    if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height))) {
        return FaultWithDetail(PictureFaultKind::Corrupt, "the picture cannot be decoded");
    }
    if (PictureFault fault =
            DecodeLimitFault(width, height, DecodedBits(factory.get(), frame.get()), mayFit)) {
        return fault;
    }
    ComPtr<IWICFormatConverter> converter;
    // An empty picture must be turned away here, as the stride is a divisor below. Converting to
    // 32-bit BGRA gives one byte order for every source format and keeps the alpha that laying
    // over white needs.
    if (width == 0 || height == 0 || FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return FaultWithDetail(PictureFaultKind::Corrupt, "the picture cannot be decoded");
    }
    // A band of lines at a time, so the picture is held once, as rows.
    rows = WhiteRows(static_cast<int>(width), static_cast<int>(height));
    const UINT stride = width * 4;
    // As many whole lines as fit in 4 MiB, and at least one however wide the picture. At 1000
    // pixels wide the stride is 4000 and a band has 1048 lines, so 3000 lines are copied as 1048,
    // 1048 and 904.
    const UINT bandLines = std::max<UINT>(1, (UINT{4} << 20) / stride);
    std::vector<std::uint8_t> band(std::size_t{stride} * std::min(bandLines, height));
    for (UINT top = 0; top < height; top += bandLines) {
        const UINT lines = std::min(bandLines, height - top);
        const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(width),
                           static_cast<INT>(lines)};
        if (FAILED(converter->CopyPixels(&rect, stride, stride * lines, band.data()))) {
            // Bands already copied are dropped, so a failure halfway never leaves a partly filled
            // picture in rows.
            rows = {};
            return FaultWithDetail(PictureFaultKind::Corrupt, "the picture cannot be decoded");
        }
        PutLinesOverWhite(rows, static_cast<int>(top),
                          {band, stride, static_cast<int>(lines), ChannelOrder::Bgra});
    }
    return {};
}

BgraPixels PictureOfRows(const BgrRows& rows) {
    BgraPixels picture;
    picture.width = rows.width;
    picture.height = rows.height;
    picture.pixels.resize(static_cast<std::size_t>(rows.width) * rows.height * 4);
    for (int y = 0; y < rows.height; ++y) {
        // The cast comes before the multiplications so that they run in size_t rather than int.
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

// The kind is judged by the bytes, so a wrong extension does no harm. A file that cannot be used
// still gives a source, with fault_ set, which the other methods test before touching any pixels.
PictureSource PictureSource::Load(const std::filesystem::path& file, bool mayFit) {
    PictureSource source;
    std::vector<std::uint8_t> bytes;
    if (PictureFault fault = ReadFile(file, bytes)) {
        source.fault_ = std::move(fault);
        return source;
    }
    if (LooksLikeBmp(bytes)) {
        // Has to precede the parsing below: taking the first kBmpHeaderSize bytes of a shorter
        // span is undefined.
        if (bytes.size() < kBmpHeaderSize) {
            source.fault_ = CutShortFault(bytes.size(), kBmpHeaderSize);
            return source;
        }
        const BmpLayout layout = ReadBmpLayout(std::span(bytes).first(kBmpHeaderSize));
        // Only the header has been judged at this point. Damage in the pixel data shows up later,
        // in Import or Picture, and not in Fault().
        source.fault_ = layout.fault;
        source.width_ = layout.width;
        source.height_ = layout.height;
        source.bmp_ = std::move(bytes);
        return source;
    }
    const ComScope com;
    if (PictureFault fault = Decode(bytes, source.rows_, mayFit)) {
        source.fault_ = std::move(fault);
        source.rows_ = {};
        return source;
    }
    // Taken from the decoded rows, so the size stays 0 x 0 when decoding was refused or failed.
    source.width_ = source.rows_.width;
    source.height_ = source.rows_.height;
    return source;
}

// False for a source with a fault, even if its header gave a small size.
bool PictureSource::FitsAsItIs() const {
    return !fault_ && FitsPictureImage(width_, height_);
}

// A BMP is decoded afresh on each call. If that fails the result is empty although fault_ is not
// set, so callers have to check the picture itself.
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
    return PictureOfRows(rows_);
}

// Changes nothing in the source, so it can be repeated with other options. After a fault the image
// is all kImageFillByte; only TooLarge has a result code of its own, and the fault that goes with
// it tells the other causes apart.
PictureImport PictureSource::Import(const PictureOptions& options) const {
    if (fault_) {
        PictureImport import;
        import.image.fill(kImageFillByte);
        import.result =
            fault_.kind == PictureFaultKind::TooLarge ? PICTURE_TOO_LARGE : PICTURE_READ_FAILED;
        import.fault = fault_;
        return import;
    }
    if (!bmp_.empty()) {
        return ImportBmpBytes(bmp_, options);
    }
    return ImportDecodedRows(rows_, options);
}

// Passing options.fit as mayFit lets a picture that would not be fitted be refused before it is
// decoded. The file is read again on every call; to try several options, keep a PictureSource.
PictureImport ImportPictureFile(const std::filesystem::path& file, const PictureOptions& options) {
    return PictureSource::Load(file, options.fit).Import(options);
}

std::wstring PictureFileFilter(std::string_view picturesLabel, std::string_view allFilesLabel) {
    // Every extension of every decoder Windows has, BMP first: the core reads BMP itself.
    std::vector<std::wstring> kinds{L"bmp"};
    {
        // Declared first so that it is destroyed last, after the factory and the enumerator are
        // released. If COM or WIC fails, the list stays at BMP alone and the filter is still well
        // formed.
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
                // Compared with S_OK because the end of the list is reported as S_FALSE, which
                // SUCCEEDED would accept.
                if (decoders->Next(1, component.out(), &fetched) != S_OK || fetched == 0) {
                    break;
                }
                ComPtr<IWICBitmapCodecInfo> info;
                UINT length = 0;
                // The first call, with no buffer, only asks for the length; the second one fills a
                // string of that size. A codec that fails either call is left out and the rest
                // still count.
                if (FAILED(component->QueryInterface(IID_IWICBitmapCodecInfo,
                                                     reinterpret_cast<void**>(info.out()))) ||
                    FAILED(info->GetFileExtensions(0, nullptr, &length)) || length == 0) {
                    continue;
                }
                std::wstring extensions(length, L'\0');
                if (FAILED(info->GetFileExtensions(length, extensions.data(), &length))) {
                    continue;
                }
                // The length includes the closing NUL, which would otherwise stay on the last
                // extension and keep it from matching a duplicate.
                extensions.resize(wcslen(extensions.c_str()));
                // ".png,.PNG" or ".jpeg,.jpe,.jpg": each once, in lower case.
                std::size_t at = 0;
                // For ".png,.PNG", of 9 characters, the first piece ends at 4 and adds "png"; the
                // second starts at 5, ends at 9 and is dropped as a duplicate. The position is
                // then 10, which ends the loop.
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
    // The NULs are added as single characters, since a string literal appended here would stop at
    // its first NUL.
    filter += L'\0' + patterns + L'\0';
    for (const std::wstring& kind : kinds) {
        std::wstring upper = kind;
        for (wchar_t& c : upper) {
            c = static_cast<wchar_t>(towupper(c));
        }
        // For "png" this adds the pair "PNG (*.png)" and "*.png", each closed by its NUL.
        filter += upper + L" (*." + kind + L")" + L'\0' + L"*." + kind + L'\0';
    }
    // The extra NUL that ends the whole list is the string's own terminator: it is there through
    // c_str(), but size() does not count it.
    filter += WideFromUtf8(allFilesLabel) + L" (*.*)" + L'\0' + L"*.*" + L'\0';
    return filter;
}

}  // namespace screensetup
