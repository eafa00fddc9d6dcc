// The designer's undo history (whole snapshots with pictures kept in the shared cache) and its
// object clipboard (copy, paste, and pasting damaged or foreign text).

#include "designer/controls/pgnDesgnCtrls.h"

#include "engine/pgnPictureCache.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnObjectsInit.h"
#include "platform/Canvas.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QImage>

using testsupport::raised;

namespace {

// A 4×3 opaque image whose pixels differ by position (red grows by 10 per column, green by 20 per
// row). Comparing it after a round trip therefore checks every pixel's place.
QImage testImage()
{
    QImage img(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, qRgba(10 * x, 20 * y, 30, 255));
    return img;
}

QStringList names(const std::vector<TpgnComponent*>& List)
{
    QStringList result;
    for (TpgnComponent* c : List)
        result << c->Name();
    return result;
}

// The designer members the clipboard uses, without a window.
class StubDesigner : public modeltest::TQuietDesigner
{
public:
    // Preview is false unless given.
    StubDesigner(TpgnReport* R, bool Preview = false) : TQuietDesigner(nullptr, R, Preview) {}
    rtl::StringList* GetCode() override { return nullptr; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString&) override { return {}; }
    // Sets what the clipboard reads from a designer: the current page, the page's objects, and a
    // selection holding only the page.
    void show(TpgnPage* P)
    {
        FPage = P;
        FObjects = P->AllObjects();
        FSelectedObjects = {P};
    }
};

// The band sits at top 180 on Page1 and holds Memo1 (at 120,20, text "Hello"). Picture1 sits on
// the page itself and holds the test image.
struct ReportFixture
{
    ReportFixture()
    {
        pgnModelInitialize();
        pgnObjectsInitialize();
        page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 180, 700, 60);
        memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(120, 20, 80, 18);
        memo->SetText(QStringLiteral("Hello"));
        picture = new TpgnPictureView(page);
        picture->SetName(QStringLiteral("Picture1"));
        picture->SetBounds(10, 400, 40, 30);
        picture->Picture()->Assign(testImage());
    }
    TpgnReport report{nullptr};
    TpgnReportPage* page;
    TpgnMasterData* band;
    TpgnMemoView* memo;
    TpgnPictureView* picture;
};

} // namespace

// ---- undo ----

TEST(UndoBuffer, UndoRestoresTheEarlierStatePicturesIncludedAndRedoTheLater)
{
    ReportFixture f;
    TpgnPictureCache cache;
    // The picture enters the cache before any snapshot, so snapshots can refer to it instead of
    // holding its bytes.
    cache.AddPicture(f.picture);
    TpgnUndoBuffer undo;
    undo.SetPictureCache(&cache);
    undo.AddUndo(&f.report);
    EXPECT_FALSE(undo.UndoSnapshot(0).contains("Bitmap")) << "snapshots hold no picture bytes";
    EXPECT_TRUE(f.picture->IsPictureStored()) << "flags back to normal after the snapshot";

    f.memo->SetLeft(300);
    // A second snapshot, taken after moving the memo to 300. The undo list now holds [Left 120,
    // Left 300].
    undo.AddUndo(&f.report);
    undo.ClearRedo();
    ASSERT_EQ(undo.UndoCount(), 2);

    // AddRedo saves the current state (Left 300). GetUndo then drops the newest undo entry and
    // loads the one before it, so the count goes from 2 to 1 and Left goes back to 120.
    undo.AddRedo(&f.report);
    undo.GetUndo(&f.report);
    EXPECT_EQ(undo.UndoCount(), 1);
    EXPECT_EQ(undo.RedoCount(), 1);
    // The objects are looked up again by name rather than through f.memo and f.picture.
    auto* memo = dynamic_cast<TpgnMemoView*>(f.report.FindObject(QStringLiteral("Memo1")));
    auto* picture = dynamic_cast<TpgnPictureView*>(f.report.FindObject(QStringLiteral("Picture1")));
    ASSERT_TRUE(memo && picture);
    EXPECT_EQ(memo->Left(), 120);
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("MasterData1"));
    EXPECT_EQ(picture->Picture()->Image().convertToFormat(QImage::Format_ARGB32), testImage());

    // GetRedo brings back Left 300. The AddUndo that follows leaves two undo entries and an empty
    // redo list.
    undo.GetRedo(&f.report);
    undo.AddUndo(&f.report);
    EXPECT_EQ(undo.UndoCount(), 2);
    EXPECT_EQ(undo.RedoCount(), 0);
    EXPECT_EQ(dynamic_cast<TpgnMemoView*>(f.report.FindObject(QStringLiteral("Memo1")))->Left(), 300);
}

TEST(UndoBuffer, APictureIndexOutsideTheCacheComesBackEmpty)
{
    ReportFixture f;
    TpgnPictureCache cache;
    // Index 5 points past the end of an empty cache.
    f.picture->SetImageIndex(5);
    TpgnUndoBuffer undo;
    undo.SetPictureCache(&cache);
    // Two snapshots are needed, because GetUndo loads the one before the newest.
    undo.AddUndo(&f.report);
    undo.AddUndo(&f.report);
    undo.GetUndo(&f.report);
    auto* picture = dynamic_cast<TpgnPictureView*>(f.report.FindObject(QStringLiteral("Picture1")));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->Picture()->IsEmpty());
}

namespace {

// A page whose saving fails half-way.
class FailingPage : public TpgnReportPage
{
public:
    using TpgnReportPage::TpgnReportPage;
    // Writes part of an element before raising, to check that a half-written snapshot is not
    // stored.
    void SaveToStream(QIODevice& Stream, bool, bool, bool) override
    {
        Stream.write("<partial");
        throw rtl::Exception(QStringLiteral("disk full"));
    }
};

} // namespace

TEST(UndoBuffer, ASnapshotWhoseSavingRaisesIsNotKept)
{
    TpgnReport report(nullptr);
    auto* page = new FailingPage(&report);
    auto* picture = new TpgnPictureView(page);
    TpgnUndoBuffer undo;
    EXPECT_EQ(raised([&] { undo.AddUndo(page); }), QStringLiteral("Exception: disk full"));
    EXPECT_EQ(raised([&] { undo.AddRedo(page); }), QStringLiteral("Exception: disk full"));
    // Neither list keeps the failed entry. The picture's stored flags are back to normal even
    // though saving raised.
    EXPECT_EQ(undo.UndoCount(), 0);
    EXPECT_EQ(undo.RedoCount(), 0);
    EXPECT_TRUE(picture->IsPictureStored());
    EXPECT_FALSE(picture->IsImageIndexStored());
}

TEST(UndoBuffer, TooFewEntriesRaiseAndChangeNothing)
{
    ReportFixture f;
    TpgnUndoBuffer undo;
    undo.AddUndo(&f.report);
    // With a single entry there is no earlier state to load, so both calls raise EListError. The
    // count stays 1 and the report keeps the very same Memo1 object.
    EXPECT_TRUE(raised([&] { undo.GetUndo(&f.report); }).startsWith(QStringLiteral("EListError")));
    EXPECT_TRUE(raised([&] { undo.GetRedo(&f.report); }).startsWith(QStringLiteral("EListError")));
    EXPECT_EQ(undo.UndoCount(), 1);
    EXPECT_EQ(f.report.FindObject(QStringLiteral("Memo1")), f.memo);
}

TEST(UndoBuffer, APageSnapshotLoadsIntoAFreshPageOfTheSameClass)
{
    pgnModelInitialize();
    pgnObjectsInitialize();
    TpgnReport report(nullptr);
    auto* page = new TpgnDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TpgnMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    TpgnUndoBuffer undo;
    undo.AddUndo(page);
    // Band top 77 is only in the newer snapshot. GetUndo below loads the older one into a new page
    // of the same class that has no owner.
    band->SetTop(77);
    undo.AddUndo(page);
    auto fresh = std::make_unique<TpgnDMPPage>(nullptr);
    undo.AddRedo(page);
    undo.GetUndo(fresh.get());
    ASSERT_EQ(fresh->Objects().size(), 1u);
    EXPECT_EQ(fresh->Objects()[0]->Name(), QStringLiteral("MasterData1"));
    EXPECT_NE(fresh->Objects()[0]->Top(), 77);
}

// ---- clipboard ----

TEST(Clipboard, CopyWritesTheMarkerAndPositionsRelativeToTheSelection)
{
    ReportFixture f;
    f.band->SetTop(180);
    StubDesigner d(&f.report);
    d.show(f.page);
    d.SelectedObjects() = {f.memo};
    // The clipboard works through the designer's page, objects and selection.
    TpgnClipboard clip(&d);
    clip.Copy();
    const QString text = GetClipboard();
    // The copied text is the marker, then "\n\r", then one element for each copied object.
    EXPECT_TRUE(text.startsWith(QStringLiteral("#QTM clipboard#\n\r<TpgnMemoView Name=\"Memo1\""))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("/>")));
    EXPECT_TRUE(clip.PasteAvailable());

    // Pasted: at the page's top-left corner, with a new name since Memo1 exists.
    clip.Paste();
    // With one object copied, its own corner is the origin, so it lands at (0,0) on the page. It
    // is renamed Memo2 because Memo1 already exists, and it is added at the end of the designer's
    // objects and made the selection.
    ASSERT_EQ(d.SelectedObjects().size(), 1u);
    TpgnComponent* pasted = d.SelectedObjects()[0];
    EXPECT_EQ(pasted->Parent(), f.page);
    EXPECT_EQ(pasted->Left(), 0);
    EXPECT_EQ(pasted->Top(), 0);
    EXPECT_EQ(pasted->Name(), QStringLiteral("Memo2"));
    EXPECT_EQ(dynamic_cast<TpgnMemoView*>(pasted)->Text(), f.memo->Text());
    EXPECT_EQ(d.Objects().back(), pasted);
}

TEST(Clipboard, ABandAloneBringsItsChildrenAndPastesThemBackInside)
{
    ReportFixture f;
    auto* second = new TpgnMemoView(f.band);
    second->SetName(QStringLiteral("Memo9"));
    second->SetBounds(5, 30, 10, 10);
    StubDesigner d(&f.report);
    d.show(f.page);
    d.SelectedObjects() = {f.band};
    TpgnClipboard clip(&d);
    clip.Copy();

    // The paste goes into a second report that has no Memo1 or MasterData1, so every object keeps
    // its copied name.
    TpgnReport other(nullptr);
    auto* otherPage = new TpgnReportPage(&other);
    StubDesigner d2(&other);
    d2.show(otherPage);
    TpgnClipboard(&d2).Paste();
    ASSERT_EQ(otherPage->Objects().size(), 1u);
    TpgnComponent* band = otherPage->Objects()[0];
    EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
    EXPECT_EQ(band->Top(), 0);
    EXPECT_EQ(names(band->Objects()), (QStringList{QStringLiteral("Memo1"), QStringLiteral("Memo9")}));
    // The children keep their tops of 20 and 30 inside the band, while the band itself moves to
    // the page's top.
    EXPECT_EQ(band->Objects()[0]->Top(), 20);
    EXPECT_EQ(band->Objects()[1]->Top(), 30);
    EXPECT_EQ(names(d2.SelectedObjects()), QStringList{QStringLiteral("MasterData1")}) << "children are not selected";
}

// A cache index means nothing in another window's cache: the bitmap travels, and the pasting
// window's cache takes it in.
TEST(Clipboard, APictureTravelsAsItsBitmapAndJoinsThePastingWindowsCache)
{
    ReportFixture f;
    TpgnPictureCache cache;
    cache.AddPicture(f.picture);
    StubDesigner d(&f.report);
    d.show(f.page);
    d.SelectedObjects() = {f.picture};
    TpgnClipboard clip(&d);
    clip.SetPictureCache(&cache);
    clip.Copy();
    const QString text = GetClipboard();
    // The picture goes into the text as its bitmap record instead of its cache index.
    EXPECT_TRUE(text.contains(QStringLiteral(" Picture.PropData=\"0642"))) << "the bitmap's record";
    EXPECT_FALSE(text.contains(QStringLiteral("ImageIndex")));
    EXPECT_TRUE(f.picture->IsPictureStored());

    // Another window, whose cache holds another picture at the copied one's index.
    TpgnReport other(nullptr);
    auto* otherPage = new TpgnReportPage(&other);
    auto* own = new TpgnPictureView(otherPage);
    own->SetName(QStringLiteral("Own"));
    QImage green(4, 4, QImage::Format_ARGB32);
    green.fill(0xFF00FF00u);
    own->Picture()->Assign(green);
    TpgnPictureCache otherCache;
    // The other cache already holds Own's picture before the paste.
    otherCache.AddPicture(own);
    StubDesigner d2(&other);
    d2.show(otherPage);
    TpgnClipboard clip2(&d2);
    clip2.SetPictureCache(&otherCache);
    clip2.Paste();
    auto* pasted = dynamic_cast<TpgnPictureView*>(d2.SelectedObjects().at(0));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->Picture()->Image().convertToFormat(QImage::Format_ARGB32), testImage());
    // Index 2 of otherCache, next to Own's entry there.
    EXPECT_EQ(pasted->ImageIndex(), 2) << "the picture joined that window's cache";

    // An index named by the text alone brings no picture of the cache's.
    SetClipboard(TpgnClipboard::Marker + QStringLiteral("\n\r<TpgnPictureView Name=\"Stray\" ImageIndex=\"1\"/>"));
    clip2.Paste();
    auto* stray = dynamic_cast<TpgnPictureView*>(other.FindObject(QStringLiteral("Stray")));
    ASSERT_TRUE(stray);
    EXPECT_TRUE(stray->Picture()->IsEmpty());
    EXPECT_EQ(stray->ImageIndex(), 0);
}

// Which pasted objects the page keeps, and their names.
TEST(Clipboard, PastePlacementAndNamingTable)
{
    const QString m = QStringLiteral("#QTM clipboard#\n\r");
    struct Case
    {
        const char* what;
        QString text;
        bool dmpPage;
        // Each report page starts with PageHeader1, so a second page header in the text has no
        // place and is dropped.
        QStringList pageChildren; // after the paste, the page's direct children
    };
    const Case cases[] = {
        {"second page header dropped, its child lands on the page",
         m + R"(<TpgnPageHeader Name="PageHeader2" Top="0" Height="40"/><TpgnMemoView Name="X" Top="10" Height="5"/>)",
         false, {QStringLiteral("PageHeader1"), QStringLiteral("X")}},
        {"a name that is no identifier is replaced",
         m + R"(<TpgnMemoView Name="1 bad" Top="0"/>)", false,
         {QStringLiteral("PageHeader1"), QStringLiteral("Memo1")}},
        {"an empty name is replaced", m + R"(<TpgnMemoView Top="0"/>)", false,
         {QStringLiteral("PageHeader1"), QStringLiteral("Memo1")}},
        {"dot-matrix text on a report page dropped", m + R"(<TpgnDMPMemoView Name="D1"/>)", false,
         {QStringLiteral("PageHeader1")}},
        {"text on a dot-matrix page dropped, band kept",
         m + R"(<TpgnMemoView Name="T1"/><TpgnMasterData Name="MD1" Top="100" Height="20"/>)", true,
         {QStringLiteral("PageHeader1"), QStringLiteral("MD1")}},
        {"line breaks between elements are fine", m + "\r\n" + R"(<TpgnMemoView Name="A"/>)" + "\r\n", false,
         {QStringLiteral("PageHeader1"), QStringLiteral("A")}},
    };
    pgnModelInitialize();
    pgnObjectsInitialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TpgnReport report(nullptr);
        // The case decides whether the paste goes to a dot-matrix page or to an ordinary report
        // page.
        TpgnReportPage* page = c.dmpPage ? new TpgnDMPPage(&report) : new TpgnReportPage(&report);
        auto* header = new TpgnPageHeader(page);
        header->SetName(QStringLiteral("PageHeader1"));
        StubDesigner d(&report);
        d.show(page);
        SetClipboard(c.text);
        TpgnClipboard(&d).Paste();
        EXPECT_EQ(names(page->Objects()), c.pageChildren);
        // No case adds a page to the report.
        EXPECT_EQ(report.PagesCount(), 1);
    }
}

TEST(Clipboard, DamagedOrForeignTextPastesNothing)
{
    const QString m = QStringLiteral("#QTM clipboard#\n\r");
    const QString good = QStringLiteral(R"(<TpgnMemoView Name="Good"/>)");
    struct Case
    {
        QString text;
        QString error; // "" when nothing is raised
    };
    // Each damaged case has a valid "Good" element in front of the fault. The paste must therefore
    // undo Good as well, not leave a partial result.
    const Case cases[] = {
        {m + R"(<TpgnReportPage Name="P"/>)", QStringLiteral("EReadError: TpgnReportPage cannot be pasted")},
        {m + good + R"(<TpgnReport Name="R"/>)", QStringLiteral("EReadError: TpgnReport cannot be pasted")},
        {m + good + R"(<TpgnMemoView Name="M" Left="1")", QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + R"(<TpgnMemoView Name="M" Left="1/>)", QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + R"(<TpgnMemoView Name="M"></TpgnMemoView>)", QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + "text", QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + R"(<TpgnNoSuchView Name="N"/>)", QStringLiteral("EClassNotFound: Class TpgnNoSuchView not found")},
        {QStringLiteral("Some text #QTM clipboard#\n\r") + good, QString()},
        // A subreport's element holds its page only, the page its objects.
        {m + good + R"(<TpgnSubreport Name="S"><TpgnMemoView Name="M"/></TpgnSubreport>)",
         QStringLiteral("EReadError: TpgnMemoView cannot be pasted")},
        {m + good + R"(<TpgnSubreport Name="S"><TpgnDataPage Name="D"/></TpgnSubreport>)",
         QStringLiteral("EReadError: TpgnDataPage cannot be pasted")},
        {m + good + R"(<TpgnSubreport Name="S"><TpgnReportPage Name="P"><TpgnReportPage Name="Q"/></TpgnReportPage></TpgnSubreport>)",
         QStringLiteral("EReadError: TpgnReportPage cannot be pasted")},
        {m + good + R"(<TpgnSubreport Name="S"><TpgnReportPage Name="P"/><TpgnReportPage Name="Q"/></TpgnSubreport>)",
         QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + R"(<TpgnSubreport Name="S"><TpgnReportPage Name="P">)",
         QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + R"(<TpgnSubreport Name="S"><TpgnReportPage Name="P"></TpgnSubreport></TpgnReportPage>)",
         QStringLiteral("EReadError: Damaged clipboard text")},
        {m + good + R"(</TpgnSubreport>)", QStringLiteral("EReadError: Damaged clipboard text")},
    };
    ReportFixture f;
    StubDesigner d(&f.report);
    d.show(f.page);
    d.SelectedObjects() = {f.memo};
    // Snapshots of the designer's objects and the report's objects, compared after each case to
    // show that nothing was added or freed.
    const std::vector<TpgnComponent*> objects = d.Objects();
    const std::vector<TpgnComponent*> all = f.report.AllObjects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SetClipboard(c.text);
        TpgnClipboard clip(&d);
        // Pasting is offered only when the text starts with the marker. The text with the marker
        // in its middle is not offered and raises nothing.
        EXPECT_EQ(clip.PasteAvailable(), c.text.startsWith(m));
        EXPECT_EQ(raised([&] { clip.Paste(); }), c.error);
        EXPECT_EQ(d.Objects(), objects);
        EXPECT_EQ(d.SelectedObjects(), std::vector<TpgnComponent*>{f.memo});
        EXPECT_EQ(f.report.AllObjects(), all);
    }
}

// The references an outside text names: resolved once every pasted object has its name, to a
// pasted object by the name it brought, else to the report's object of that name and class.
TEST(Clipboard, ReferencesNamedByTheTextTable)
{
    const QString m = QStringLiteral("#QTM clipboard#\n\r");
    struct Case
    {
        const char* what;
        QString text;
        const char* source; // the pasted object whose link is read, by the name it takes
        const char* target; // what the link names ("nil" for nothing)
        const char* error;  // the string-table entry the report's errors end with ("" for none)
    };
    const Case cases[] = {
        {"the report's object", m + R"(<TpgnMemoView Name="A" FlowTo="Memo1"/>)", "A", "Memo1", ""},
        {"an object of another class", m + R"(<TpgnMemoView Name="A" FlowTo="MasterData1"/>)", "A", "nil",
         ""},
        {"an object pasted after it, renamed away from the report's",
         m + R"(<TpgnMemoView Name="A" FlowTo="Memo1"/><TpgnMemoView Name="Memo1"/>)", "A", "Memo2", ""},
        {"an object dropped from the paste",
         m + R"(<TpgnMemoView Name="A" FlowTo="D"/><TpgnDMPMemoView Name="D"/>)", "A", "nil", ""},
        {"the name a pasted object took without bringing it",
         m + R"(<TpgnMemoView Name="A" FlowTo="Memo2"/><TpgnMemoView Name="Memo1"/>)", "A", "nil", ""},
        {"a band its own child", m + R"(<TpgnChild Name="C" Child="C"/>)", "C", "nil", "clCirRefNotAllow"},
        // A pasted subreport shows a page of its own, never the one its text names.
        {"a subreport's page named by the text", m + R"(<TpgnSubreport Name="S" Page="Page1"/>)", "S", "Page2", ""},
        {"a subreport's page carried by the text",
         m + R"(<TpgnSubreport Name="S" Page="Page1"><TpgnReportPage Name="Page1"/></TpgnSubreport>)", "S", "Page2", ""},
        {"a text on the carried page, to a text beside it",
         m + R"(<TpgnSubreport Name="S"><TpgnReportPage Name="P"><TpgnMasterData Name="B" Height="40">)"
             R"(<TpgnMemoView Name="X" FlowTo="Memo1"/><TpgnMemoView Name="Memo1" Top="20"/>)"
             R"(</TpgnMasterData></TpgnReportPage></TpgnSubreport>)",
         "X", "Memo2", ""},
    };
    // Each case gets a new fixture, so Memo1 and MasterData1 exist and no name is left taken by an
    // earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportFixture f;
        StubDesigner d(&f.report);
        d.show(f.page);
        SetClipboard(c.text);
        TpgnClipboard(&d).Paste();
        TpgnComponent* source = f.report.FindObject(QString::fromLatin1(c.source));
        ASSERT_TRUE(source);
        // The link is read by the source's class: FlowTo for a text, Child for a band, Page for a
        // subreport.
        rtl::Component* target = nullptr;
        if (auto* text = dynamic_cast<TpgnCustomMemoView*>(source))
            target = text->FlowTo();
        else if (auto* band = dynamic_cast<TpgnBand*>(source))
            target = band->Child();
        else if (auto* subreport = dynamic_cast<TpgnSubreport*>(source))
            target = subreport->Page();
        // For the renamed case, the report already has Memo1, so the pasted Memo1 becomes Memo2,
        // and A's FlowTo follows it to Memo2.
        EXPECT_EQ(target ? target->Name() : QStringLiteral("nil"), QString::fromLatin1(c.target));
        // The expected error text is looked up in the resources by its key and compared with the
        // report's last error, or with an empty string when the report has none.
        const QString error = *c.error ? pgnResources().Get(QString::fromLatin1(c.error)) : QString();
        EXPECT_EQ(f.report.Errors().Count() ? f.report.Errors().Strings(f.report.Errors().Count() - 1)
                                            : QString(),
                  error);
    }
}
