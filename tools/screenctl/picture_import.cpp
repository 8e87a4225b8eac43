/*
 * Converts the command line's UTF-8 file name for the platform's picture importer: a filesystem
 * path for WIC on Windows, a QString for Qt elsewhere.
 */
#include "tools/screenctl/picture_import.h"

#if defined(_WIN32)
#include "files/path_text.h"
#include "picture/wic/picture_file.h"
#else
#include <QString>

#include "picture/qt/picture_file.h"
#endif

namespace screensetup::screenctl {

PictureImport ImportPicture(const std::string& file, const PictureOptions& options) {
#if defined(_WIN32)
    return ImportPictureFile(PathFromUtf8(file), options);
#else
    return ImportPictureFile(QString::fromStdString(file), options);
#endif
}

}  // namespace screensetup::screenctl
