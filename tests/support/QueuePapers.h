#pragma once

// Papers of a print server's queue as Qt's print device for it gives them, without a print server:
// a stand-in device whose papers are made by the routine Qt's print devices make a queue's papers
// with (from the key, the size in whole points and the name the queue's PPD gives): the standard
// paper Qt knows by that key, with the standard's size; for a key it does not know, the standard
// paper of that size or of a size within 3 points, which then has that paper's size; else a custom
// size. Key and name stay the queue's. Behind them the device holds the PPD's own sizes, as Qt's
// device for a queue does. QPageSize's public constructors give every paper Qt's own key, and
// cannot make a queue's "RA4" as Qt reports it.

#include "model/pgnPrinterQt.h"

#include <QList>
#include <QPageSize>
#include <QSize>
#include <QString>
#include <QVariant>

#include <QtPrintSupport/private/qcups_p.h>
#include <QtPrintSupport/private/qprintdevice_p.h>
#include <qpa/qplatformprintdevice.h>
#include <qpa/qplatformprintersupport.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace testsupport {

// A paper of a queue's PPD: "*PageSize Key/Name: ... [Width Height]", in points.
struct QueuePaper
{
    const char* Key;
    double Width;
    double Height;
    const char* Name;
};

// A queue's print device: its papers in the PPD's order, and the PPD they come from; the paper of
// the key DefaultKey is its default (*DefaultPageSize).
class QueuePrintDevice : public QPlatformPrintDevice
{
public:
    explicit QueuePrintDevice(std::vector<QueuePaper> Papers, const char* DefaultKey = nullptr)
        : FPapers(std::move(Papers)), FDefaultKey(DefaultKey)
    {
        for (const QueuePaper& p : FPapers) {
            ppd_size_t size{};
            std::strncpy(size.name, p.Key, sizeof size.name - 1);
            size.width = static_cast<float>(p.Width);
            size.length = static_cast<float>(p.Height);
            FSizes.push_back(size);
        }
        FPpd.num_sizes = static_cast<int>(FSizes.size());
        FPpd.sizes = FSizes.data();
    }
    bool isValid() const override { return true; }
    QVariant property(QPrintDevice::PrintDevicePropertyKey Key) const override
    {
        if (Key == PDPK_PpdFile)
            return QVariant::fromValue(const_cast<ppd_file_t*>(&FPpd));
        return QPlatformPrintDevice::property(Key);
    }
    QPageSize defaultPageSize() const override
    {
        for (const QueuePaper& p : FPapers)
            if (FDefaultKey && std::strcmp(p.Key, FDefaultKey) == 0)
                return pageSize(p);
        // A PPD without a default paper: Qt's device has none.
        return QPageSize();
    }

protected:
    void loadPageSizes() const override
    {
        m_pageSizes.clear();
        for (const QueuePaper& p : FPapers)
            m_pageSizes.append(pageSize(p));
        m_havePageSizes = true;
    }

private:
    // Qt's page size for a paper of the PPD: its key and name, its size in whole points.
    static QPageSize pageSize(const QueuePaper& P)
    {
        return createPageSize(
            QLatin1String(P.Key),
            QSize(static_cast<int>(std::lround(P.Width)), static_cast<int>(std::lround(P.Height))),
            QLatin1String(P.Name));
    }

    std::vector<QueuePaper> FPapers;
    const char* FDefaultKey;
    std::vector<ppd_size_t> FSizes;
    ppd_file_t FPpd{};
};

// Qt's print device over a queue of these papers; only a platform's printer support makes one.
class QueuePrinterSupport : public QPlatformPrinterSupport
{
public:
    static QPrintDevice device(std::vector<QueuePaper> Papers, const char* DefaultKey = nullptr)
    {
        return createPrintDevice(new QueuePrintDevice(std::move(Papers), DefaultKey));
    }
};

// The papers of a queue as the printer list takes them from Qt's print device, the paper of the
// key DefaultKey its default.
inline QList<TpgnDevicePaper> queuePapers(std::vector<QueuePaper> Papers, const char* DefaultKey = nullptr)
{
    return pgnDevicePapers(QueuePrinterSupport::device(std::move(Papers), DefaultKey));
}

// Papers of the CUPS-PDF queue (Debian's printer-driver-cups-pdf) as its PPD gives them, then
// envelopes and a fanfold of the same sizes as some of them, as other queues' PPDs give them; the
// paper of the key DefaultKey is the queue's default (the PPD's is A4).
inline QList<TpgnDevicePaper> cupsPdfQueuePapers(const char* DefaultKey = "A4")
{
    return queuePapers({
        {"A4", 595, 842, "A4"},
        {"ISOB4", 708, 1000, "B4 (ISO)"},
        {"ISOB5", 498, 708, "B5 (ISO)"},
        {"RA4", 609, 864, "RA4"},
        {"Letter", 612, 792, "US Letter"},
        {"AnsiA", 612, 792, "ANSI A"},
        {"EnvISOB4", 708, 1001, "Envelope B4"},
        {"EnvISOB5", 499, 709, "Envelope B5"},
        {"FanFoldGerman", 612, 864, "German Std Fanfold"},
    }, DefaultKey);
}

} // namespace testsupport
