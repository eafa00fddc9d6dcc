#pragma once
// Grabs of windows and controls for a person to look at: PNGs in screenshots/ of the build folder,
// or in the folder PGN_GRAB_DIR names.

#include <QDir>
#include <QString>
#include <QWidget>

namespace testsupport {

inline QString screenshotPath(const QString& Name)
{
    QString Dir = qEnvironmentVariable("PGN_GRAB_DIR");
    if (Dir.isEmpty())
        Dir = QStringLiteral(PGN_SCREENSHOT_DIR);
    QDir().mkpath(Dir);
    return QDir(Dir).filePath(Name);
}

inline void saveGrab(QWidget& Widget, const char* Name)
{
    Widget.grab().save(screenshotPath(QLatin1String(Name)));
}

} // namespace testsupport
