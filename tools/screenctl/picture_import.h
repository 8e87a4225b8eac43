// A picture file named on the command line (UTF-8), imported as the panel imports it:
// through Qt's image readers on Linux, through WIC on Windows; BMP files through the
// core reader on both.
#pragma once

#include <string>

#include "picture/picture_options.h"
#include "picture/picture_slots.h"

namespace screensetup::screenctl {

PictureImport ImportPicture(const std::string& file, const PictureOptions& options);

}  // namespace screensetup::screenctl
