#include "picture/qt/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "files/regular_file.h"
#include "picture/bitmap_reader.h"
#include "picture/bmp_decode.h"
#include "picture/picture_dots.h"

namespace screensetup {
namespace {

// Files larger than this are not read at all: no picture the screen can take needs it.
constexpr qint64 kMaxFileSize = qint64{256} << 20;

// The most one decoded picture may take: the largest picture decoded, four bytes a pixel.
constexpr qint64 kMaxDecodedBytes = kMaxDecodedPixels * 4;

std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

PictureFault OpenFault(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists()) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "no such file");
    }
    if (info.isDir()) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "a folder");
    }
    if (!info.isFile()) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "not a regular file");
    }
    return FaultWithDetail(PictureFaultKind::Unreadable, "cannot be opened");
}

PictureFault FileTooLarge(const std::string& size) {
    return FaultWithDetail(PictureFaultKind::Unsupported, "a file of " + size + " bytes");
}

// The file's bytes, read from a regular file only and never more than kMaxFileSize
// whatever size the file reports: a file in /proc reports 0 and may never end.
QByteArray ReadCapped(const QString& file, PictureFault& fault) {
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    std::ifstream in;
    if (!OpenRegularFile(path, in)) {
        fault = OpenFault(file);
        return {};
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > static_cast<std::uintmax_t>(kMaxFileSize)) {
        fault = FileTooLarge(std::to_string(size));
        return {};
    }
    QByteArray bytes;
    const qint64 reported = error ? 0 : static_cast<qint64>(size);
    bytes.reserve(reported + 1);
    // Pieces of a megabyte (files in /proc take only whole records), within the room
    // reserved for the size the file reports while that lasts, so a large file is read
    // into one buffer of its size; the first byte past the limit tells a longer file.
    constexpr qint64 kPiece = qint64{1} << 20;
    while (in && bytes.size() <= kMaxFileSize) {
        const qint64 had = bytes.size();
        const qint64 piece = had < reported ? std::min(kPiece, reported + 1 - had) : kPiece;
        bytes.resize(had + piece);
        in.read(bytes.data() + had, static_cast<std::streamsize>(piece));
        bytes.resize(had + static_cast<qint64>(in.gcount()));
    }
    if (in.bad()) {
        fault = FaultWithDetail(PictureFaultKind::Unreadable, "cannot be read");
        return {};
    }
    if (bytes.size() > kMaxFileSize) {
        fault = FileTooLarge("more than " + std::to_string(kMaxFileSize));
        return {};
    }
    return bytes;
}

PictureFault TooManyPixels(qint64 width, qint64 height) {
    return FaultWithDetail(PictureFaultKind::Unsupported,
                           "a picture of " + std::to_string(width) + " × " +
                               std::to_string(height) + " pixels, more than " +
                               std::to_string(kMaxDecodedPixels) + " to decode");
}

// Each channel over white by its alpha: a transparent pixel becomes white. Done in the
// picture's own pixels, so a large picture is not held twice.
QImage OverWhite(QImage picture) {
    if (!picture.hasAlphaChannel()) {
        return std::move(picture).convertToFormat(QImage::Format_RGB32);
    }
    QImage argb = std::move(picture).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            const auto blend = [alpha](int level) {
                return (level * alpha + 255 * (255 - alpha) + 127) / 255;
            };
            line[x] = qRgb(blend(qRed(line[x])), blend(qGreen(line[x])), blend(qBlue(line[x])));
        }
    }
    argb.reinterpretAsFormat(QImage::Format_RGB32);
    return argb;
}

QImage ImageOfRows(const BgrRows& rows) {
    QImage image(rows.width, rows.height, QImage::Format_RGB32);
    for (int y = 0; y < rows.height; ++y) {
        // Stored row y is line height - 1 - y of the picture as seen.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(rows.height - 1 - y));
        const std::uint8_t* bgr = rows.bytes.data() + static_cast<std::size_t>(y) * rows.width * 3;
        for (int x = 0; x < rows.width; ++x, bgr += 3) {
            line[x] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
    }
    return image;
}

}  // namespace

PictureSource PictureSource::Load(const QString& file, bool mayFit) {
    PictureSource source;
    const QByteArray bytes = ReadCapped(file, source.fault_);
    if (source.fault_) {
        return source;
    }
    if (LooksLikeBmp(Bytes(bytes))) {
        if (bytes.size() < static_cast<qsizetype>(kBmpHeaderSize)) {
            source.fault_ = CutShortFault(static_cast<std::uint64_t>(bytes.size()), kBmpHeaderSize);
            return source;
        }
        const BmpLayout layout = ReadBmpLayout(Bytes(bytes).first(kBmpHeaderSize));
        source.fault_ = layout.fault;
        source.size_ = QSize(layout.width, layout.height);
        source.bmp_ = bytes;
        return source;
    }
    // Qt refuses to allocate more than this for one picture, for kinds whose header
    // gives no size to check first.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxDecodedBytes >> 20));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        source.fault_.kind = PictureFaultKind::NotPicture;
        return source;
    }
    // The header's size, checked before anything is decoded: a picture too large for the
    // screen is refused here when it will not be fitted, and one too large to decode at
    // all whatever is asked.
    const QSize claimed = reader.size();
    if (claimed.isValid()) {
        const qint64 pixels = qint64{claimed.width()} * claimed.height();
        if (pixels > kMaxDecodedPixels) {
            source.fault_ = TooManyPixels(claimed.width(), claimed.height());
            return source;
        }
        if (!mayFit && !FitsPictureImage(claimed.width(), claimed.height())) {
            source.fault_ = TooLargeFault(claimed.width(), claimed.height());
            return source;
        }
        // Sixteen bits a channel take twice the memory of eight: such a picture is
        // refused as too large to decode, not reported damaged when Qt will not
        // allocate it.
        const int depth = QImage(1, 1, reader.imageFormat()).depth();
        if (reader.imageFormat() != QImage::Format_Invalid && depth > 32 &&
            pixels * depth / 8 > kMaxDecodedBytes) {
            source.fault_ =
                FaultWithDetail(PictureFaultKind::Unsupported,
                                "a picture of " + std::to_string(claimed.width()) + " × " +
                                    std::to_string(claimed.height()) + " pixels at " +
                                    std::to_string(depth) + " bits a pixel, more than " +
                                    std::to_string(kMaxDecodedBytes >> 20) + " MB to decode");
            return source;
        }
    }
    const std::string format = reader.format().toUpper().toStdString();
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        const std::string why = reader.errorString().toStdString();
        source.fault_ =
            FaultWithDetail(PictureFaultKind::Corrupt, format.empty() ? why : format + ": " + why);
        return source;
    }
    source.image_ = OverWhite(std::move(image));
    source.size_ = source.image_.size();
    if (!mayFit && !FitsPictureImage(source.size_.width(), source.size_.height())) {
        source.fault_ = TooLargeFault(source.size_.width(), source.size_.height());
        source.image_ = QImage();
    }
    return source;
}

bool PictureSource::FitsAsItIs() const {
    return !fault_ && FitsPictureImage(size_.width(), size_.height());
}

QImage PictureSource::Picture() const {
    if (fault_) {
        return {};
    }
    if (!bmp_.isEmpty()) {
        BgrRows rows;
        if (DecodeBitmapBytes(Bytes(bmp_), rows)) {
            return {};
        }
        return ImageOfRows(rows);
    }
    return image_;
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
    int width = size_.width();
    int height = size_.height();
    if (!bmp_.isEmpty() && !options.fit) {
        // A BMP as it is goes through the core reader alone, byte for byte as ever.
        BitmapReadOutcome outcome = ReadBitmapPictureFromBytes(Bytes(bmp_), import.image,
                                                               options.contrast, options.fineness);
        import.result = outcome.result;
        import.bytesWritten = outcome.bytesWritten;
        import.fault = std::move(outcome.fault);
    } else {
        QImage picture = Picture();
        if (picture.isNull()) {
            BgrRows rows;
            import.fault = DecodeBitmapBytes(Bytes(bmp_), rows);
            return import;
        }
        if (options.fit) {
            picture = FitPicture(picture);
            width = picture.width();
            height = picture.height();
        }
        import = ImportRows(RowsOfImage(picture), options.contrast, options.fineness);
    }
    if (import.result == PICTURE_READ_OK && options.invert) {
        InvertImportDots(import, width, height);
    }
    return import;
}

PictureImport ImportPictureFile(const QString& file, const PictureOptions& options) {
    return PictureSource::Load(file, options.fit).Import(options);
}

QImage FitPicture(const QImage& picture) {
    const QImage scaled =
        picture.convertToFormat(QImage::Format_RGB32)
            .scaled(kPictureColumns, kPictureRows, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(kPictureColumns, kPictureRows, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const int left = (kPictureColumns - scaled.width()) / 2;
    const int top = (kPictureRows - scaled.height()) / 2;
    for (int y = 0; y < scaled.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(top + y));
        std::copy(in, in + scaled.width(), line + left);
    }
    return canvas;
}

BgrRows RowsOfImage(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    BgrRows rows;
    rows.width = image.width();
    rows.height = image.height();
    rows.bytes.resize(static_cast<std::size_t>(rows.width) * rows.height * 3);
    std::uint8_t* out = rows.bytes.data();
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            *out++ = static_cast<std::uint8_t>(qBlue(line[x]));
            *out++ = static_cast<std::uint8_t>(qGreen(line[x]));
            *out++ = static_cast<std::uint8_t>(qRed(line[x]));
        }
    }
    return rows;
}

QString PictureFileFilter(const QString& picturesLabel, const QString& allFilesLabel) {
    QStringList patterns;
    QStringList kinds;
    QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (!formats.contains("bmp")) {
        formats.prepend("bmp");  // the core reads BMP files itself
    }
    for (const QByteArray& format : formats) {
        const QString suffix = QString::fromLatin1(format).toLower();
        patterns << QStringLiteral("*.") + suffix;
        kinds << QStringLiteral("%1 (*.%2)").arg(suffix.toUpper(), suffix);
    }
    return QStringLiteral("%1 (%2);;%3;;%4 (*)")
        .arg(picturesLabel, patterns.join(u' '), kinds.join(QStringLiteral(";;")), allFilesLabel);
}

}  // namespace screensetup
