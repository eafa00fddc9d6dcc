#pragma once

// Reading a file through a stream reader, and writing one through a stream writer so that a failed
// save leaves the old file as it was. Both raise rtl::EFileError with the system's reason.

#include "rtl/Exception.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <utility>

// Opens FileName for reading and hands it to Read; raises when it cannot be opened.
template <class Reader> void pgnReadFile(const QString& FileName, Reader&& Read)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        rtl::raiseFileError("open", FileName, file.errorString());
    std::forward<Reader>(Read)(file);
}

// Hands Write a temporary file that replaces FileName only once all of it is written; raises when
// it cannot be created or committed.
template <class Writer> void pgnWriteFile(const QString& FileName, Writer&& Write)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        rtl::raiseFileError("create", FileName, file.errorString());
    std::forward<Writer>(Write)(file);
    if (!file.commit())
        rtl::raiseFileError("write", FileName, file.errorString());
}
