#pragma once

// Printers for model suites that must not depend on the machine's printers: a list that holds
// what the test hands it, a Qt printer that writes PDF instead of reaching a device, and a scope
// that puts such a list in place of the process-wide one.

#include "model/pgnPrinter.h"
#include "model/pgnPrinterQt.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace modeltest {

// A printer list whose enumeration runs Enumerate, which adds printers with Add (or raises), and
// whose default printer is DefaultName.
class TStandInPrinters : public TpgnCustomPrinters
{
public:
    using Enumeration = std::function<void(TStandInPrinters&)>;
    explicit TStandInPrinters(Enumeration Enumerate = {}, QString DefaultName = {})
        : FEnumerate(std::move(Enumerate)), FDefaultName(std::move(DefaultName))
    {}
    void Add(std::unique_ptr<TpgnCustomPrinter> Printer) { AddPrinter(std::move(Printer)); }
    QString GetDefaultPrinter() override { return FDefaultName; }
    void FillPrinters() override
    {
        if (FEnumerate)
            FEnumerate(*this);
    }

private:
    Enumeration FEnumerate;
    QString FDefaultName;
};

// The Qt printer list over devices of the test's choice, DefaultName its default printer; the
// machine's printers are never asked. A device without a port writes PDF.
class TStandInDevices : public TpgnPrinters
{
public:
    explicit TStandInDevices(QList<TpgnPrinterDevice> Devices, QString DefaultName = {})
        : FDevices(std::move(Devices)), FDefaultName(std::move(DefaultName))
    {}
    QString GetDefaultPrinter() override { return FDefaultName; }

protected:
    QList<TpgnPrinterDevice> Devices() const override { return FDevices; }

private:
    QList<TpgnPrinterDevice> FDevices;
    QString FDefaultName;
};

// Papers of a device that gives them as Qt does: Qt's size is the device's.
inline QList<TpgnDevicePaper> qtPapers(const QList<QPageSize>& Sizes)
{
    QList<TpgnDevicePaper> papers;
    for (const QPageSize& size : Sizes)
        papers.append({size, QSizeF(), false});
    return papers;
}

// A Qt printer without a port: it writes PDF to FileName. Its page starts as Size with Margins
// (millimetres, left, top, right, bottom), portrait.
inline std::unique_ptr<TpgnPrinter> pdfPrinter(const QString& Name, const QString& FileName,
                                               const QMarginsF& Margins = QMarginsF(10, 12, 14, 16),
                                               QPageSize::PageSizeId Size = QPageSize::A4)
{
    auto printer = std::make_unique<TpgnPrinter>(Name, QString());
    printer->Printer().setOutputFileName(FileName);
    printer->Printer().setPageLayout(
        QPageLayout(QPageSize(Size), QPageLayout::Portrait, Margins, QPageLayout::Millimeter));
    return printer;
}

// Makes List the process-wide printer list for the scope; the list in place before comes back.
class ScopedPrinters
{
public:
    explicit ScopedPrinters(std::unique_ptr<TpgnCustomPrinters> List)
        : FOld(pgnReplacePrinters(std::move(List)))
    {}
    ~ScopedPrinters() { pgnReplacePrinters(std::move(FOld)); }
    ScopedPrinters(const ScopedPrinters&) = delete;
    ScopedPrinters& operator=(const ScopedPrinters&) = delete;

private:
    std::unique_ptr<TpgnCustomPrinters> FOld;
};

// The process-wide list holding one PDF printer named "PDF stand-in" writing to FileName, A4
// portrait with the given margins, selected and initialised.
inline std::unique_ptr<ScopedPrinters> pdfPrinterInPlace(const QString& FileName,
                                                         const QMarginsF& Margins = QMarginsF(10, 12, 14, 16))
{
    auto list = pgnCreatePrinters<TStandInPrinters>([FileName, Margins](TStandInPrinters& l) {
        l.Add(pdfPrinter(QStringLiteral("PDF stand-in"), FileName, Margins));
    });
    return std::make_unique<ScopedPrinters>(std::move(list));
}

// The process-wide list holding one device, "Office", that takes A4 and Letter, selected and
// initialised.
inline std::unique_ptr<ScopedPrinters> aFourAndLetterPrinterInPlace()
{
    const QList<TpgnDevicePaper> papers = qtPapers({QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)});
    return std::make_unique<ScopedPrinters>(
        pgnCreatePrinters<TStandInDevices>(QList<TpgnPrinterDevice>{{QStringLiteral("Office"), QString(), papers}}));
}

// The process-wide list holding only the virtual printer (A4 portrait, 5 mm margins), as on a
// machine without printers.
inline std::unique_ptr<ScopedPrinters> virtualPrinterInPlace()
{
    return std::make_unique<ScopedPrinters>(pgnCreatePrinters<TStandInPrinters>());
}

} // namespace modeltest
