// Texts and paths between the panel model's UTF-8 and Qt.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <string_view>

#include "panel/ui_texts.h"

namespace screensetup {

inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text of the command line (panel/ui_texts.h); fill its %1 ... with QString::arg.
inline QString FromTable(CommandLineText text) {
    return FromUtf8(CommandLineTextOf(text));
}

inline std::filesystem::path ToPath(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

inline QString FileName(const QString& file) {
    return QFileInfo(file).fileName();
}

}  // namespace screensetup
