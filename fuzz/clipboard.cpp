// The designer's clipboard: any text after the clipboard marker pasted onto a page holding a band
// and a text object, with that text selected.
//
// Oracle: a paste that raises changes nothing; one that succeeds leaves every object of the report
// with a name of its own, and makes no report, and no page but the one each pasted subreport shows
// (each new page is shown by exactly one subreport).

#include "designer/controls/pgnDesgnCtrls.h"
#include "fuzz/FuzzSupport.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnFMX.h"
#include "objects/pgnObjectsInit.h"
#include "rtl/Exception.h"
#include "tests/model/DesignerStandIn.h"

#include <QApplication>
#include <QSet>

#include <algorithm>

namespace {

// The designer members the clipboard uses, without a window.
class PasteTarget : public modeltest::TQuietDesigner
{
public:
    PasteTarget(TpgnReport* R, TpgnPage* P, TpgnComponent* Selected) : TQuietDesigner(nullptr, R, false)
    {
        FPage = P;
        FObjects = P->AllObjects();
        FSelectedObjects = {Selected};
    }
    rtl::StringList* GetCode() override { return nullptr; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString&) override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QApplication>();
    pgnModelInitialize();
    pgnObjectsInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    TpgnReport report(nullptr);
    auto* page = new TpgnReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 180, 700, 60);
    auto* memo = new TpgnMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(120, 20, 80, 18);
    PasteTarget designer(&report, page, memo);

    SetClipboard(TpgnClipboard::Marker + QStringLiteral("\n\r") +
                 QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    const std::vector<TpgnComponent*> before = report.AllObjects();
    TpgnClipboard clipboard(&designer);
    try {
        clipboard.Paste();
    } catch (const rtl::Exception&) {
        fuzzsupport::check(report.AllObjects() == before, "a paste that raised changed the report");
        return 0;
    }
    QSet<QString> names;
    const std::vector<TpgnComponent*> after = report.AllObjects();
    for (TpgnComponent* c : after) {
        fuzzsupport::check(!dynamic_cast<TpgnReport*>(c), "a paste made a report", c->Name());
        if (dynamic_cast<TpgnPage*>(c) && c != page) {
            const auto shown = std::count_if(after.begin(), after.end(), [c](TpgnComponent* S) {
                auto* sub = dynamic_cast<TpgnSubreport*>(S);
                return sub && sub->Page() == c;
            });
            fuzzsupport::check(dynamic_cast<TpgnReportPage*>(c) && shown == 1,
                               "a paste made a page no pasted subreport alone shows", c->Name());
        }
        fuzzsupport::check(!c->Name().isEmpty() && !names.contains(c->Name().toUpper()),
                           "a paste left a name empty or used twice", c->Name());
        names.insert(c->Name().toUpper());
    }
    return 0;
}
