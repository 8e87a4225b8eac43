// The import window, opened for a picture that does not fit as it is: the picture, the
// dots the screen will light, and the choices that change them (Fit, Invert, contrast,
// fineness). Every change redraws the dots at once.
#pragma once

#include <QDialog>

#include "panel/ui_texts.h"
#include "picture/qt/picture_file.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace screensetup {

class DotMatrix;

class CPictureImportDlg : public QDialog {
    Q_OBJECT

  public:
    // options: the group's contrast and fineness, and whether to fit at first. source
    // outlives the window.
    CPictureImportDlg(const PictureSource& source, const PictureOptions& options,
                      const UiTextTable& texts, QWidget* parent = nullptr);

    PictureOptions Options() const;
    // The import with the options as they stand.
    const PictureImport& Import() const { return import_; }

  private:
    void Redraw();

    const PictureSource& source_;
    PictureImport import_;
    QLabel* picture_;
    DotMatrix* dots_;
    QCheckBox* fit_;
    QCheckBox* invert_;
    QSpinBox* contrast_;
    QSpinBox* fineness_;
    QDialogButtonBox* buttons_;
};

}  // namespace screensetup
