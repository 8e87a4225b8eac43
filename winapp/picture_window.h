// The import window, opened for a picture that does not fit as it is: the picture, the
// dots the screen will light, and the choices that change them (Fit, Invert, contrast,
// fineness). Every change redraws the dots at once; OK takes the import as it stands.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "picture/picture_options.h"
#include "picture/picture_slots.h"
#include "picture/wic/picture_file.h"
#include "winapp/dot_matrix_view.h"

namespace screensetup {

class PictureWindow {
  public:
    // options: the group's contrast and fineness, and whether to fit at first.
    PictureWindow(const PictureSource& source, const PictureOptions& options, int language,
                  HFONT font);
    ~PictureWindow();
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    // Shows the window over owner until it closes; true for OK.
    bool Run(HWND owner);

    const PictureOptions& Options() const { return options_; }
    // The import with the options as they stand.
    const PictureImport& Import() const { return import_; }

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void ReadOptions();
    void Redraw();
    void DrawPicture(const DRAWITEMSTRUCT& item) const;

    const PictureSource& source_;
    BgraPixels picture_;
    PictureOptions options_;
    PictureImport import_;
    int language_;
    HFONT font_;
    HWND window_ = nullptr;
    std::unique_ptr<DotMatrixView> dots_;
    bool ready_ = false;  // the controls hold the options; their changes redraw
};

}  // namespace screensetup
