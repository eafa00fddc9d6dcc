/*
 * Stores and restores a window's placement in the settings file, with one section per window
 * class. Saving writes its geometry and state flags; restoring reads them back, using the current
 * geometry as the default.
 */
#include "model/pgnUtils.h"

#include <QDir>
#include <QMetaObject>
#include <QWidget>

QString pgnSettingsFileName(const QString& IniFile)
{
    if (!IniFile.isEmpty())
        return IniFile;
    // QDir::homePath uses '/' separators on every platform, so the appended name joins correctly.
    return QDir::homePath() + QStringLiteral("/PaginorFMX.config");
}

static QString formSection(const QWidget& Form)
{
    // className is the most derived class declared with Q_OBJECT, so a subclass without that macro
    // shares its base's section, and every window of one class shares one section.
    return QStringLiteral("Form.") + QString::fromLatin1(Form.metaObject()->className());
}

// Positions are the window's geometry (without the frame) both ways, so a saved window comes back
// where it was.
void pgnSaveFormPosition(rtl::IniFile& Ini, QWidget& Form)
{
    const QString section = formSection(Form);
    const QRect r = Form.geometry();
    Ini.WriteInteger(section, QStringLiteral("Left"), r.x());
    Ini.WriteInteger(section, QStringLiteral("Top"), r.y());
    Ini.WriteInteger(section, QStringLiteral("Width"), r.width());
    Ini.WriteInteger(section, QStringLiteral("Height"), r.height());
    Ini.WriteBool(section, QStringLiteral("Maximized"), Form.isMaximized());
    Ini.WriteBool(section, QStringLiteral("Visible"), Form.isVisible());
}

void pgnRestoreFormPosition(rtl::IniFile& Ini, QWidget& Form)
{
    const QString section = formSection(Form);
    if (Ini.ReadBool(section, QStringLiteral("Maximized"), false)) {
        // Keeps only the active flag and adds maximized, so a minimized or full-screen state is
        // dropped, and the saved normal geometry is not applied in this case.
        Form.setWindowState((Form.windowState() & Qt::WindowActive) | Qt::WindowMaximized);
        return;
    }
    const QRect r = Form.geometry();
    // A missing key falls back to the current value, so a window never saved keeps its geometry.
    Form.setGeometry(Ini.ReadInteger(section, QStringLiteral("Left"), r.x()),
                     Ini.ReadInteger(section, QStringLiteral("Top"), r.y()),
                     Ini.ReadInteger(section, QStringLiteral("Width"), r.width()),
                     Ini.ReadInteger(section, QStringLiteral("Height"), r.height()));
}
