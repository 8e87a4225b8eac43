// The panel's entry point. Until the panel lands this shows a placeholder window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Screen Settings 2.0 — the panel is being built."));
    placeholder.setMinimumSize(480, 120);
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.show();
    return app.exec();
}
