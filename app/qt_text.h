// Texts and paths between the panel model's UTF-8 and Qt.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <string_view>

namespace screensetup {

inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::filesystem::path ToPath(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

inline QString FileName(const QString& file) {
    return QFileInfo(file).fileName();
}

}  // namespace screensetup
