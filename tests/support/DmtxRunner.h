#pragma once

// Reads DataMatrix symbols back with dmtxread, one process per image (its output names no file),
// a few at a time.
//
//   testsupport::DecoderHarness harness;  ... harness.add(name, image) ...
//   const QMap<QString, QByteArray> data = testsupport::dmtxReadAll(harness);            // the bytes
//   const QMap<QString, QByteArray> listing = testsupport::dmtxReadAll(harness, {"-c"}); // codewords
//   testsupport::dmtxCodewords(listing.value(name)) gives the listed codewords as numbers.

#include "tests/support/DecoderHarness.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace testsupport {

// dmtxread over every image of Harness: its standard output per image name. Extra arguments go
// before the file; at most Parallel processes run at once.
inline QMap<QString, QByteArray> dmtxReadAll(const DecoderHarness& Harness, const QStringList& Extra = {},
                                             int Parallel = 3)
{
    QMap<QString, QByteArray> results;
    if (Harness.names().isEmpty() || !requireTool(QStringLiteral("dmtxread"), QStringLiteral("dmtx-utils")))
        return results;
    struct Running
    {
        QString name;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Running> running;
    const auto finish = [&](Running& r) {
        if (!r.process->waitForFinished(120000)) {
            r.process->kill();
            r.process->waitForFinished();
            ADD_FAILURE() << "dmtxread did not finish on " << r.name.toStdString();
        }
        results.insert(r.name, r.process->readAllStandardOutput());
    };
    for (const QString& name : Harness.names()) {
        if (static_cast<int>(running.size()) >= Parallel) {
            finish(running.front());
            running.erase(running.begin());
        }
        Running r{name, std::make_unique<QProcess>()};
        r.process->setWorkingDirectory(Harness.path());
        QStringList arguments = Extra;
        // One symbol per image; stop after it.
        arguments << QStringLiteral("-N1") << DecoderHarness::fileName(name);
        r.process->start(QStringLiteral("dmtxread"), arguments);
        if (!r.process->waitForStarted(30000)) {
            ADD_FAILURE() << "cannot start dmtxread";
            return results;
        }
        r.process->closeWriteChannel();
        running.push_back(std::move(r));
    }
    for (Running& r : running)
        finish(r);
    return results;
}

} // namespace testsupport

namespace testsupport {

// The codewords of a "dmtxread -c" listing ("d:073", "e:106", one per line), in order.
inline std::vector<int> dmtxCodewords(const QByteArray& Listing)
{
    std::vector<int> codewords;
    for (const QByteArray& line : Listing.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon == 1)
            codewords.push_back(line.mid(2).trimmed().toInt());
    }
    return codewords;
}

} // namespace testsupport
