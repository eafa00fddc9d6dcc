#pragma once

// Readable failure messages for Qt's texts and lists of texts.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}

inline void PrintTo(const QByteArray& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}

inline void PrintTo(const QStringList& L, std::ostream* Os)
{
    *Os << '{';
    for (const QString& s : L)
        *Os << "\n  \"" << s.toStdString() << '"';
    *Os << " }";
}
