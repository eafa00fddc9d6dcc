// Hit-testing of prepared pages for the preview: which object lies under the mouse, its cursor,
// link, hint and click, and drill-down groups.

#include "engine/pgnPreviewPages.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassView.h"
#include "platform/UrlOpener.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"

#include <QRectF>

#include <memory>

namespace {

// A report whose pages were loaded from a file has no report pages to build them again from.
bool HasReportPages(TpgnReport& Report)
{
    for (int i = 0; i < Report.PagesCount(); ++i)
        if (dynamic_cast<TpgnReportPage*>(Report.Pages(i)))
            return true;
    return false;
}

TpgnGroupHeader* DrillDownGroup(TpgnComponent* Obj)
{
    auto* group = dynamic_cast<TpgnGroupHeader*>(Obj);
    return group && group->DrillDown() ? group : nullptr;
}

// The hint's short part is the text before the first "|", its long part the text after it;
// without "|" both are the whole text.
void SplitHint(const QString& Hint, QString& Short, QString& Long)
{
    const qsizetype bar = Hint.indexOf(u'|');
    if (bar < 0) {
        Short = Hint;
        Long = Hint;
    } else {
        Short = Hint.left(bar);
        Long = Hint.mid(bar + 1);
    }
}

int intAttribute(const TpgnXMLItem* Item, const QString& Name)
{
    return rtl::StrToIntDef(Item->GetProp(Name), 0);
}

} // namespace

std::shared_ptr<TpgnReportPage> TpgnPreviewPages::HitPage(int Index)
{
    if (!FHitPage || FHitIndex != Index) {
        FHitPage = BuildPage(Index);
        FHitIndex = FHitPage ? Index : -1;
    }
    return FHitPage;
}

bool TpgnPreviewPages::ObjectOver(int Index, double X, double Y, Qt::MouseButton Button, uint32_t Shift, double Scale,
                                  double OffsetX, double OffsetY, bool Click, int& Cursor, bool DBClick)
{
    if (Index < 0 || Index >= GetCount() || EngineRunning() || !FReportRoot)
        return false;
    TpgnReport& report = *FReportRoot;
    const std::shared_ptr<TpgnReportPage> page = HitPage(Index);
    if (!page)
        return false;
    const double leftMargin = page->MirrorMargins() && Index % 2 == 1 ? page->RightMargin() : page->LeftMargin();
    OffsetX += leftMargin * pg01cm * Scale;
    OffsetY += page->TopMargin() * pg01cm * Scale;

    report.SetProgressMessage(QString(), false);
    report.SetProgressMessage(QString(), true);

    TpgnCustomPreview* preview = report.Preview();
    const bool reportHints = preview && preview->UseReportHints();
    bool hintShown = false;
    bool found = false;
    TpgnGroupHeader* drill = nullptr;

    // Copied: following a link or a click may change the page's lists.
    const std::vector<TpgnComponent*> objects = page->AllObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TpgnComponent* obj = *it;
        auto* component = dynamic_cast<TpgnReportComponent*>(obj);
        if (!component)
            continue;
        const QRectF rect(rtl::roundHalfEven(component->AbsLeft() * Scale) + OffsetX,
                          rtl::roundHalfEven(component->AbsTop() * Scale) + OffsetY,
                          rtl::roundHalfEven(component->Width() * Scale),
                          rtl::roundHalfEven(component->Height() * Scale));
        const bool under = rect.contains(X, Y);
        if (under && DrillDownGroup(obj))
            drill = DrillDownGroup(obj);
        auto* view = dynamic_cast<TpgnView*>(obj);
        if (!view || !under)
            continue;

        found = true;
        if (TpgnGroupHeader* group = DrillDownGroup(view->Parent()))
            drill = group;
        if (view->Cursor() != crDefault)
            Cursor = view->Cursor();
        const QString url = view->URL();
        if (!url.isEmpty()) {
            report.SetProgressMessage(url, false);
            if (view->Cursor() == crDefault)
                Cursor = crHandPoint;
        }
        if (reportHints && view->ShowHint() && !view->Hint().isEmpty()) {
            QString shortHint;
            QString longHint;
            SplitHint(view->Hint(), shortHint, longHint);
            report.SetProgressMessage(longHint, true);
            if ((preview = report.Preview()))
                preview->ShowHint(rect, shortHint);
            hintShown = true;
        }

        if (Click && !drill) {
            preview = report.Preview();
            if (url.startsWith(u'@')) {
                // A page number; text that is no number raises before anything changes.
                const int pageNo = rtl::StrToInt(url.mid(1));
                if (preview)
                    preview->SetPageNo(pageNo);
            } else if (url.startsWith(u'#')) {
                if (TpgnXMLItem* anchor = FindAnchor(url.mid(1)); anchor && preview)
                    preview->SetPosition(intAttribute(anchor, QStringLiteral("page")) + 1,
                                         intAttribute(anchor, QStringLiteral("top")));
            } else if (!url.isEmpty()) {
                // Only web and mail links are opened; the opener refuses paths and other schemes.
                platform::openUrl(url);
            }
            bool modified = false;
            report.DoPreviewClick(view, Button, Shift, modified, DBClick);
            // The click's events may have changed the page's objects without storing them.
            if (FHitPage == page) {
                FHitPage.reset();
                FHitIndex = -1;
            }
            if (modified && Index < GetCount()) {
                ModifyPage(Index, page.get());
                if ((preview = report.Preview()))
                    preview->UpdatePages();
            }
        } else if (report.OnMouseOverObject()) {
            report.OnMouseOverObject()(view);
        }
        break;
    }

    if (reportHints && !hintShown)
        if ((preview = report.Preview()))
            preview->HideHint();

    if (drill) {
        Cursor = crHandPoint;
        // Loaded pages cannot be built again: their groups stay as they are.
        if (Click && Button == Qt::LeftButton && HasReportPages(report)) {
            rtl::StringList& state = report.DrillState();
            const int i = state.IndexOf(drill->DrillName());
            if (i < 0)
                state.Add(drill->DrillName());
            else
                state.Delete(i);
            if ((preview = report.Preview()))
                preview->RefreshReport();
        }
    }
    return found;
}
