// Images of windows written by the tests into <build>/screenshots/, for
// looking at what the tests saw.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace ovl::test {

inline bool SaveScreenshot(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(OVALIN_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline bool SaveScreenshot(QWidget* window, const QString& name) {
    return SaveScreenshot(window->grab().toImage(), name);
}

}  // namespace ovl::test
