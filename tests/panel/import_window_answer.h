// Answers the picture import window, which runs modally inside the import handler: once
// it shows, answer(window) sets its choices and closes it.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/picture_import_dlg.h"

namespace screensetup::testing {

inline void AnswerImportWindow(std::function<void(CPictureImportDlg&)> answer, int tries = 500) {
    QTimer::singleShot(10, [answer = std::move(answer), tries]() mutable {
        auto* window = qobject_cast<CPictureImportDlg*>(QApplication::activeModalWidget());
        if (window == nullptr) {
            if (tries > 0) {
                AnswerImportWindow(std::move(answer), tries - 1);
            }
            return;
        }
        answer(*window);
    });
}

}  // namespace screensetup::testing
