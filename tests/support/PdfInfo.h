#pragma once

// Reads back what a PDF written by a test says of itself, through poppler's pdfinfo: a program
// nobody here wrote. A missing or failing pdfinfo fails the test and names its package.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testsupport {

// pdfinfo's report with Arguments (the file last); empty after a failure.
inline QString pdfinfo(const QStringList& Arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "pdfinfo is missing: tools/setup.sh installs it (poppler-utils)";
        return QString();
    }
    QProcess process;
    process.start(program, Arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The value of a "Key: value" line of pdfinfo's report.
inline QString pdfInfoValue(const QString& Info, const QString& Key)
{
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(Key)),
                                  QRegularExpression::MultilineOption);
    return line.match(Info).captured(1).trimmed();
}

} // namespace testsupport
