// Any picture file a front end is given, read into the one-bit image of an import: BMP
// files of every kind through the core reader, exactly as it reads them; PNG, GIF, JPEG
// and whatever else Qt's image plugins read through QImageReader, as 24-bit rows for the
// same threshold. Transparent parts count as white (no lit dot). Fitting scales a picture
// to 64 x 16, keeping its shape, centred on white.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "picture/picture_fault.h"
#include "picture/picture_options.h"
#include "picture/picture_slots.h"

namespace screensetup {

// A picture file read once, to be imported as often as the options change.
class PictureSource {
  public:
    // Reads file, at most 256 MB of it whatever size it reports. A picture too large to
    // decode (more than kMaxDecodedPixels, such as a PNG claiming 50,000 x 50,000, or
    // more than 128 MB decoded) is refused from its header, without decoding it. When
    // mayFit is false the picture is only ever imported as it is, so one larger than
    // 64 x 16 is refused from its header too.
    static PictureSource Load(const QString& file, bool mayFit = true);

    // Set when the file cannot be imported at all (missing, not a picture, damaged).
    const PictureFault& Fault() const { return fault_; }
    // The picture's size in pixels.
    QSize Size() const { return size_; }
    // Whether it fits in 128 bytes as it is, without fitting.
    bool FitsAsItIs() const;
    // The picture as decoded, transparent parts white; null when it cannot be decoded.
    QImage Picture() const;

    // The one-bit image with options; the rows of a small picture not covered keep
    // kImageFillByte.
    PictureImport Import(const PictureOptions& options) const;

  private:
    PictureFault fault_;
    QSize size_;
    QByteArray bmp_;  // the file's bytes, for a BMP
    QImage image_;    // the decoded picture, for any other format
};

// PictureSource::Load(file).Import(options).
PictureImport ImportPictureFile(const QString& file, const PictureOptions& options);

// The picture scaled to 64 x 16 keeping its aspect ratio, smoothly, centred on white.
QImage FitPicture(const QImage& picture);

// Rows of a picture for the threshold: bottom row first, as a BMP stores them.
BgrRows RowsOfImage(const QImage& picture);

// File dialog filter: every readable kind under picturesLabel, then each kind, then all
// files under allFilesLabel ("Pictures (*.bmp *.gif *.jpg ...);;BMP (*.bmp);;...;;All files (*)").
QString PictureFileFilter(const QString& picturesLabel, const QString& allFilesLabel);

}  // namespace screensetup
