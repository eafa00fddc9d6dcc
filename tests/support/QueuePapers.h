#pragma once

// Papers of a print server's queue as Qt reports them, without a print server: made by the routine
// Qt's print devices make a queue's papers with (from the key, the size in points and the name the
// queue's PPD gives): the standard paper Qt knows by that key; for a key it does not know, the
// standard paper of that size or of a size within 3 points, which then has that paper's size; else a
// custom size. Key and name stay the queue's. QPageSize's public constructors give every paper Qt's
// own key, and cannot make a queue's "RA4" as Qt reports it.

#include <QList>
#include <QPageSize>
#include <QSize>
#include <QString>

#include <qpa/qplatformprintdevice.h>

namespace testsupport {

// A paper of a queue's PPD: "*PageSize Key/Name: ... [Width Height]", in points.
inline QPageSize queuePaper(const char* Key, int Width, int Height, const char* Name)
{
    return QPlatformPrintDevice::createPageSize(QLatin1String(Key), QSize(Width, Height), QLatin1String(Name));
}

// Papers of the CUPS-PDF queue (Debian's printer-driver-cups-pdf) as its PPD gives them, then
// envelopes and a fanfold of the same sizes as some of them, as other queues' PPDs give them.
inline QList<QPageSize> cupsPdfQueuePapers()
{
    return {
        queuePaper("A4", 595, 842, "A4"),
        queuePaper("ISOB4", 708, 1000, "B4 (ISO)"),
        queuePaper("ISOB5", 498, 708, "B5 (ISO)"),
        queuePaper("RA4", 609, 864, "RA4"),
        queuePaper("Letter", 612, 792, "US Letter"),
        queuePaper("AnsiA", 612, 792, "ANSI A"),
        queuePaper("EnvISOB4", 708, 1001, "Envelope B4"),
        queuePaper("EnvISOB5", 499, 709, "Envelope B5"),
        queuePaper("FanFoldGerman", 612, 864, "German Std Fanfold"),
    };
}

} // namespace testsupport
