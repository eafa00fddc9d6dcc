#pragma once

// Files the tests write into a temporary folder of their own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Writes Bytes to the file Name in Dir and answers its path; a file that cannot be made fails the test.
inline QString writeFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString path = Dir.filePath(Name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return path;
}

} // namespace testsupport
