/*
 * Creates a new, uniquely named empty file in the system temporary folder and returns its path,
 * leaving it on disk.
 */
#include "rtl/TempFile.h"

#include "rtl/Exception.h"

#include <QDir>
#include <QTemporaryFile>

namespace rtl {

QString createTempFile()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pgnXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        throw EFileError(QStringLiteral("Cannot create a temporary file in ") + QDir::tempPath());
    return file.fileName();
}

} // namespace rtl
