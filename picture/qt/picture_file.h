// Any picture file a front end is given, read into the one-bit image of an import: BMP
// files of every kind through the core reader, exactly as it reads them; PNG, GIF, JPEG
// and whatever else Qt's image plugins read through QImageReader, whose pixels go to the
// core (picture_fit.h) for everything after decoding: laying them over white (no lit dot
// where transparent), fitting and the threshold, exactly as on Windows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "picture/picture_fault.h"
#include "picture/picture_options.h"
#include "picture/picture_slots.h"
#include "picture/picture_threshold.h"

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
    BgrRows rows_;    // the decoded picture over white, for any other format
};

// PictureSource::Load(file).Import(options).
PictureImport ImportPictureFile(const QString& file, const PictureOptions& options);

// File dialog filter: every readable kind under picturesLabel, then each kind, then all
// files under allFilesLabel ("Pictures (*.bmp *.gif *.jpg ...);;BMP (*.bmp);;...;;All files (*)").
QString PictureFileFilter(const QString& picturesLabel, const QString& allFilesLabel);

}  // namespace screensetup
