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
#include "picture/picture_fit.h"
#include "picture/picture_header.h"

namespace screensetup {
namespace {

// Files larger than this are not read at all: no picture the screen can take needs it.
constexpr qint64 kMaxFileSize = qint64{256} << 20;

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

// The decoded picture's pixels over white, as rows for the core. The picture is converted
// in its own pixels where Qt can, so a large picture is not held twice.
BgrRows RowsOfDecoded(QImage picture) {
    const QImage rgba = std::move(picture).convertToFormat(QImage::Format_RGBA8888);
    BgrRows rows = WhiteRows(rgba.width(), rgba.height());
    PutLinesOverWhite(
        rows, 0,
        {std::span(rgba.constBits(), static_cast<std::size_t>(rgba.sizeInBytes())),
         static_cast<std::size_t>(rgba.bytesPerLine()), rgba.height(), ChannelOrder::Rgba});
    return rows;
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
        const int depth = reader.imageFormat() != QImage::Format_Invalid
                              ? QImage(1, 1, reader.imageFormat()).depth()
                              : 32;
        source.fault_ = DecodeLimitFault(claimed.width(), claimed.height(), depth, mayFit);
        if (source.fault_) {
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
    source.size_ = image.size();
    if (!mayFit && !FitsPictureImage(source.size_.width(), source.size_.height())) {
        source.fault_ = TooLargeFault(source.size_.width(), source.size_.height());
        return source;
    }
    source.rows_ = RowsOfDecoded(std::move(image));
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
    return ImageOfRows(rows_);
}

PictureImport PictureSource::Import(const PictureOptions& options) const {
    if (fault_) {
        PictureImport import;
        import.image.fill(kImageFillByte);
        import.result =
            fault_.kind == PictureFaultKind::TooLarge ? PICTURE_TOO_LARGE : PICTURE_READ_FAILED;
        import.fault = fault_;
        return import;
    }
    if (!bmp_.isEmpty()) {
        return ImportBmpBytes(Bytes(bmp_), options);
    }
    return ImportDecodedRows(rows_, options);
}

PictureImport ImportPictureFile(const QString& file, const PictureOptions& options) {
    return PictureSource::Load(file, options.fit).Import(options);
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
