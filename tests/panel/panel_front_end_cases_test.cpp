// The table of Set presses both front ends run (tests/panel_model/front_end_cases.json),
// here through the Qt panel's controls: the same frames and the same status lines as the
// Windows panel's desktop test sees under wine.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>

#include "tests/panel/panel_fixture.h"

namespace screensetup::testing {
namespace {

// Gives a control the text or state a case names, as the operator would.
void SetControl(PanelTest& test, int id, const QJsonValue& value) {
    QWidget* control = test.panel().findChild<QWidget*>(ControlName(id));
    ASSERT_NE(control, nullptr) << "no control " << id;
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        ASSERT_TRUE(value.isBool()) << id;
        box->setChecked(value.toBool());
        return;
    }
    const QString text = value.toString();
    if (auto* selector = qobject_cast<QComboBox*>(control)) {
        const int item = selector->findText(text, Qt::MatchExactly);
        if (item >= 0) {
            selector->setCurrentIndex(item);
        } else {
            selector->setEditText(text);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* message = qobject_cast<QPlainTextEdit*>(control)) {
        message->setPlainText(text);
    } else {
        FAIL() << "control " << id << " takes no text";
    }
}

TEST_F(PanelTest, TheTableOfBothFrontEndsSendsItsFramesInOrder) {
    QFile file(QStringLiteral(FRONT_END_CASES));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object()["cases"].toArray();
    ASSERT_GE(cases.size(), 10);
    for (const QJsonValue& entry : cases) {
        const QJsonObject c = entry.toObject();
        const std::string name = c["name"].toString().toStdString();
        const QJsonObject set = c["set"].toObject();
        for (auto it = set.begin(); it != set.end(); ++it) {
            SetControl(*this, it.key().toInt(), it.value());
        }
        const std::size_t before = Sessions().size();

        Click(c["press"].toInt());

        // One session for each press; a refused frame opens and closes the port only.
        ASSERT_EQ(Sessions().size(), before + 1) << name;
        EXPECT_EQ(Sessions().back(), c["frame"].toString().toStdString()) << name;
        EXPECT_THAT(panel().StatusText().toStdString(),
                    ::testing::StartsWith(c["status"].toString().toStdString()))
            << name;
    }
}

}  // namespace
}  // namespace screensetup::testing
