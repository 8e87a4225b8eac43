// How a picture file is imported: the threshold's settings and the front end's choices.
#pragma once

namespace screensetup {

struct PictureOptions {
    int contrast = 100;   // 1-250, checked by the caller
    int fineness = 3;     // 1-5, checked by the caller
    bool fit = false;     // scale to 64 x 16 first
    bool invert = false;  // swap the lit and dark dots of the picture
};

}  // namespace screensetup
