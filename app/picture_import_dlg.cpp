/*
 * Shows a picture beside the dots it would become, and repeats the import whenever a choice
 * changes. The widgets hold the choices: Options reads them, Redraw passes them to the source and
 * keeps the outcome in import_, and Import hands that outcome to the caller. The constructor ends
 * with a Redraw, so import_ matches the controls before the window is first shown.
 */
#include "app/picture_import_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

#include "picture/picture_dots.h"
#include "widgets/dot_matrix.h"

namespace screensetup {
namespace {

constexpr int kPicturePreviewWidth = 384;  // the picture is shown at most this wide
constexpr int kPicturePreviewHeight = 160;
constexpr int kDotPitch = 6;

// index must lie within the table, as the lookup does not check it.
QString Text(const UiTextTable& texts, int index) {
    const std::string_view text = texts[static_cast<std::size_t>(index)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CPictureImportDlg::CPictureImportDlg(const PictureSource& source, const PictureOptions& options,
                                     const UiTextTable& texts, QWidget* parent)
    : QDialog(parent),
      source_(source),
      picture_(new QLabel(this)),
      dots_(new DotMatrix(kPictureColumns, this)),
      fit_(new QCheckBox(Text(texts, 94), this)),
      invert_(new QCheckBox(Text(texts, 95), this)),
      contrast_(new QSpinBox(this)),
      fineness_(new QSpinBox(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setObjectName(QStringLiteral("picture-import"));
    setWindowTitle(Text(texts, 93));
    fit_->setObjectName(QStringLiteral("fit"));
    invert_->setObjectName(QStringLiteral("invert"));
    contrast_->setObjectName(QStringLiteral("contrast"));
    fineness_->setObjectName(QStringLiteral("fineness"));
    dots_->setObjectName(QStringLiteral("dots"));
    dots_->SetPitch(kDotPitch);

    const QImage image = source_.Picture();
    // A null image leaves the label empty. Otherwise the picture is scaled to the box in either
    // direction: 768 by 200 shrinks smoothly to 384 by 100, while 32 by 32 grows to 160 by 160
    // with the fast method, which keeps its pixels sharp-edged.
    if (!image.isNull()) {
        picture_->setPixmap(QPixmap::fromImage(
            image.scaled(kPicturePreviewWidth, kPicturePreviewHeight, Qt::KeepAspectRatio,
                         image.width() > kPicturePreviewWidth ? Qt::SmoothTransformation
                                                              : Qt::FastTransformation)));
    }
    picture_->setAlignment(Qt::AlignCenter);
    fit_->setChecked(options.fit);
    invert_->setChecked(options.invert);
    // The range has to come before the value: a spin box starts with 0 to 99 and clamps, so a
    // contrast of 100 set first would become 99.
    contrast_->setRange(1, 250);
    contrast_->setValue(options.contrast);
    fineness_->setRange(1, 5);
    fineness_->setValue(options.fineness);

    auto* form = new QFormLayout;
    form->addRow(fit_);
    form->addRow(invert_);
    form->addRow(Text(texts, 23), contrast_);
    form->addRow(Text(texts, 24), fineness_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_);
    layout->addWidget(dots_);
    layout->addLayout(form);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only after the starting values are set, so those do not each cause an import; the
    // single Redraw below covers them.
    for (QCheckBox* box : {fit_, invert_}) {
        connect(box, &QCheckBox::toggled, this, [this] { Redraw(); });
    }
    for (QSpinBox* box : {contrast_, fineness_}) {
        connect(box, &QSpinBox::valueChanged, this, [this] { Redraw(); });
    }
    Redraw();
}

PictureOptions CPictureImportDlg::Options() const {
    PictureOptions options;
    options.contrast = contrast_->value();
    options.fineness = fineness_->value();
    options.fit = fit_->isChecked();
    options.invert = invert_->isChecked();
    return options;
}

// A failed import shows its fault in place of the dots and disables OK, so the button can accept
// the window only while import_ holds a picture that was read. A later change that succeeds
// enables it again.
void CPictureImportDlg::Redraw() {
    import_ = source_.Import(Options());
    const bool ok = import_.result == PICTURE_READ_OK;
    if (ok) {
        dots_->ShowPicture(PackPicture(import_.image));
    } else {
        dots_->ShowText(QString::fromStdString(DescribePictureFault(import_.fault)));
    }
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

}  // namespace screensetup
