/*
 * Google Test checks of TpgnReport: its defaults, Clear, the XML template round trip, load errors
 * routed by the silent mode, password scrambling and encryption, compression, data-set links and
 * the data page, the settings file, preview unlinking, progress events, parent-template
 * inheritance and the name index. The Report fixture initialises the model and registers
 * TpgnUserDataSet before each test, and gives each test its own temporary folder for files. Most
 * tests build a report with addPage, save it to bytes or a file, load it into a fresh report from
 * newReport, and compare what came back. ParentTemplate adds writeParent, which writes parent.qtm
 * into that folder so child reports can name it relatively.
 */
#include "model/pgnClass.h"
#include "model/pgnInheritError.h"
#include "model/pgnPassw.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "platform/ModalDialog.h"
#include "rtl/IniFile.h"
#include "script/kt_iinterpreter.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineStandIns.h"
#include "tests/support/Raised.h"
#include "tests/support/TemplateFilterStandIns.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::raised;

// Each test gets its own QTemporaryDir, so files one test writes are never seen by another, and
// the folder goes away with the fixture.
class Report : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model is initialised before any class is registered or any report is made in a test
        // body.
        pgnModelInitialize();
        // Registering the data-set class lets loading create TpgnUserDataSet elements by class
        // name, as the round-trip and data-set tests need.
        rtl::registerClass(TpgnUserDataSet::staticClassInfo());
        // An assertion in SetUp stops the test before its body runs, so no test writes into a
        // folder that could not be made.
        ASSERT_TRUE(dir.isValid());
    }

    // A report whose collected errors come back as an exception.
    static std::unique_ptr<TpgnReport> newReport()
    {
        // With no owner the report belongs to the unique_ptr alone and is freed at the end of the
        // test.
        auto report = std::make_unique<TpgnReport>(nullptr);
        // simSilent leaves load errors in Errors() only; tests that want an exception or a message
        // box switch the mode themselves.
        report->EngineOptions()->SetNewSilentMode(simSilent);
        return report;
    }

    // Thin wrappers so the tests read as save and load of whole reports through the XML streaming
    // of the test support code.
    static QByteArray save(TpgnReport& r) { return testsupport::savedXml(r); }
    static void load(TpgnReport& r, const QByteArray& bytes) { testsupport::loadXml(r, bytes); }

    // Every file a test writes or loads is inside the fixture's temporary folder.
    QString path(const QString& name) const { return dir.filePath(name); }

    // An ASSERT in this void helper only returns from the helper; the calling test goes on and
    // fails at its own checks.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // For a QFile, WriteOnly also truncates, so rewriting a file such as good.qtm replaces all
        // of its earlier content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Wraps body in an XML prologue and a TpgnReport root; rootAttributes must start with a space,
    // as in " ParentReport=\"self.qtm\"", which yields <TpgnReport ParentReport="self.qtm">.
    static QByteArray template_(const QString& body, const QString& rootAttributes = QString())
    {
        return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><TpgnReport" + rootAttributes + ">" + body +
                "</TpgnReport>")
            .toUtf8();
    }

    // A page "Page1" holding a band "Band1" with a shape.
    static void addPage(TpgnReport& r, const QString& page, const QString& band, const QString& shape)
    {
        // The page is owned by the report and the band and shape by their parents, so all three go
        // with the report; nothing is returned, so tests find them again by name.
        auto* p = new TpgnReportPage(&r);
        p->SetName(page);
        auto* b = new TpgnMasterData(p);
        b->SetName(band);
        auto* s = new TpgnShapeView(b);
        s->SetName(shape);
    }

    QTemporaryDir dir;
};

TEST_F(Report, NewReportDefaults)
{
    auto r = newReport();
    // A new report's script is the empty Pascal program of three lines; Clear restores the same
    // lines.
    EXPECT_EQ(r->ScriptText()->toQStringList(), QStringList({"begin", "", "end."}));
    EXPECT_EQ(r->ScriptLanguage(), "PascalScript");
    EXPECT_EQ(r->SysVariables().toQStringList(), QStringList({"Date", "Time", "Page", "Page#", "TotalPages",
                                                              "TotalPages#", "Line", "Line#", "CopyName#"}));
    EXPECT_EQ(r->Version(), "2.0");
    // SetVersion has no effect on the value read back: the version stays "2.0".
    r->SetVersion("3.1");
    EXPECT_EQ(r->Version(), "2.0");
    EXPECT_TRUE(r->ShowProgress());
    EXPECT_TRUE(r->StoreInDFM());
    EXPECT_TRUE(r->OldStyleProgress());
    EXPECT_EQ(r->PagesCount(), 0);
    EXPECT_EQ(r->GetDescription(), pgnResources().Get("obReport"));
    ASSERT_NE(r->Timer(), nullptr);
    // The timer exists from construction with a 50 ms interval and is not running.
    EXPECT_EQ(r->Timer()->interval(), 50);
    EXPECT_FALSE(r->Timer()->isActive());
    ASSERT_NE(r->Script(), nullptr);
    EXPECT_TRUE(r->Script()->ExtendedCharset());
    EXPECT_TRUE(r->Errors().Sorted());

    // The slots were empty: neither engine nor prepared pages.
    EXPECT_EQ(r->Engine(), nullptr);
    EXPECT_EQ(r->PreviewPages(), nullptr);
    EXPECT_EQ(r->PictureStore(), nullptr);

    // A report made from its registered class is a report too.
    std::unique_ptr<rtl::Persistent> made(rtl::getClass("TpgnReport").Create(nullptr));
    EXPECT_NE(dynamic_cast<TpgnReport*>(made.get()), nullptr);
}

TEST_F(Report, EngineAndPreviewPagesComeFromTheSlotsAndKnowEachOther)
{
    // standIns is declared before r, so the report is destroyed first while the filled slots still
    // exist.
    testsupport::TScopedStandInSlots standIns;
    auto r = newReport();
    ASSERT_NE(r->Engine(), nullptr);
    ASSERT_NE(r->PreviewPages(), nullptr);
    // Engine and preview pages are linked both ways, and the engine's report is this report
    // through IpgnReport.
    EXPECT_EQ(r->Engine()->PreviewPages(), r->PreviewPages());
    EXPECT_EQ(r->PreviewPages()->Engine(), r->Engine());
    EXPECT_EQ(r->Engine()->Report(), static_cast<IpgnReport*>(r.get()));
    EXPECT_NE(r->PictureStore(), nullptr);
}

TEST_F(Report, ClearEmptiesEverythingAndResetsTheOptions)
{
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    // Each change below is one that Clear is expected to undo: pages, variables, styles, engine
    // options, the dot-matrix flag, script text and language, event name and data-set name.
    r->Variables()->SetVariable("A", 1);
    r->Styles()->Add()->SetName("Title");
    r->EngineOptions()->SetDoublePass(true);
    r->SetDotMatrixReport(true);
    r->ScriptText()->Add("// more");
    r->SetScriptLanguage("JScript");
    r->SetOnStartReport("Start");
    r->SetDataSetName("Orders");
    // Clear must bring every one of these back to what a new report has, not just empty the object
    // tree.
    r->Clear();
    EXPECT_EQ(r->PagesCount(), 0);
    EXPECT_EQ(r->Variables()->Count(), 0);
    EXPECT_EQ(r->Styles()->Count(), 0);
    EXPECT_FALSE(r->EngineOptions()->DoublePass());
    EXPECT_FALSE(r->DotMatrixReport());
    EXPECT_EQ(r->ScriptText()->toQStringList(), QStringList({"begin", "", "end."}));
    EXPECT_EQ(r->ScriptLanguage(), "PascalScript");
    EXPECT_EQ(r->OnStartReport(), "");
    EXPECT_EQ(r->DataSetName(), "");
}

TEST_F(Report, NewReportSavesThreeEmptyDataBlocks)
{
    auto r = newReport();
    const QString text = QString::fromUtf8(save(*r));
    // The PropData value is matched byte for byte, so any change in how the report writes its
    // empty lists changes this string and this test.
    EXPECT_TRUE(text.contains(" PropData=\"0844617461736574730100095661726961626C65730100055374796C650100\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" Version=\"2.0\"")) << text.toStdString();
    EXPECT_TRUE(text.contains(" ScriptLanguage=\"PascalScript\"")) << text.toStdString();
}

TEST_F(Report, TemplateRoundTripKeepsPagesDataBlocksAndOptions)
{
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    auto* ds = new TpgnUserDataSet(r.get());
    ds->SetName("Customers1");
    ds->SetUserName("Customers");
    r->DataSets()->Add(ds);
    r->Variables()->SetVariable("Region", "North");
    r->Styles()->Add()->SetName("Title");
    // The report's data set is set after it was added to DataSets, so both links must survive the
    // round trip.
    r->SetDataSet(ds);
    r->ReportOptions()->SetName("Sales");
    r->SetDotMatrixReport(true);
    const QByteArray bytes = save(*r);

    auto copy = newReport();
    load(*copy, bytes);
    // StreamLoaded tells that the template was read; Errors must stay empty for a clean round
    // trip.
    EXPECT_TRUE(copy->StreamLoaded());
    EXPECT_EQ(copy->Errors().Count(), 0) << copy->Errors().Text().toStdString();
    ASSERT_NE(copy->FindObject("Shape1"), nullptr);
    EXPECT_EQ(copy->FindObject("Shape1")->Parent(), copy->FindObject("Band1"));
    auto* ds2 = dynamic_cast<TpgnUserDataSet*>(copy->FindObject("Customers1"));
    ASSERT_NE(ds2, nullptr);
    ASSERT_EQ(copy->DataSets()->Count(), 1);
    EXPECT_EQ(copy->DataSets()->Items(0)->DataSet(), ds2);
    EXPECT_EQ(copy->DataSet(), ds2);
    // DataSetName comes from the data set's user name "Customers", not from its component name
    // "Customers1".
    EXPECT_EQ(copy->DataSetName(), "Customers");
    EXPECT_EQ(copy->Variables()->GetVariable("Region"), rtl::Variant("North"));
    ASSERT_EQ(copy->Styles()->Count(), 1);
    EXPECT_EQ(copy->Styles()->Items(0)->Name(), "Title");
    EXPECT_EQ(copy->ReportOptions()->Name(), "Sales");
    EXPECT_TRUE(copy->DotMatrixReport());
    // The data set went onto the data page that loading made.
    ASSERT_NE(copy->FindObject("Data"), nullptr);
    EXPECT_EQ(ds2->Parent(), copy->FindObject("Data"));
    // What was read is written again unchanged.
    auto again = newReport();
    load(*again, save(*copy));
    EXPECT_EQ(save(*again), save(*copy));
}

TEST_F(Report, AnOwnFontReadsBackAsWrittenUnderABandOfAnotherFont)
{
    auto r = newReport();
    // Loading gives a report a data page; making it here keeps the first save equal to the save of
    // the loaded copy compared at the end.
    r->CheckDataPage(); // as loading makes it
    addPage(*r, "Page1", "Band1", "Shape1");
    auto* band = dynamic_cast<TpgnBand*>(r->FindObject("Band1"));
    auto* own = new TpgnMemoView(band);
    own->SetName("Own");
    // Setting only the size is enough to make the memo keep a font of its own, which the assertion
    // below confirms.
    own->Font()->SetSize(12); // a font of its own, still black and plain
    auto* follower = new TpgnMemoView(band);
    follower->SetName("Follower");
    // The band's font changes after both memos exist: Follower, which follows its parent's font,
    // turns red and bold; Own stays black and plain.
    band->Font()->SetColor(0xFFFF0000);
    band->Font()->SetStyle({fsBold});
    ASSERT_FALSE(own->ParentFont());
    // 0xFF000000 is opaque black in ARGB; after loading, Own must still have it rather than the
    // band's red.
    ASSERT_EQ(own->Font()->Color(), 0xFF000000u);
    const QByteArray first = save(*r);

    auto loaded = newReport();
    load(*loaded, first);
    auto* own2 = loaded->FindObject("Own");
    auto* follower2 = loaded->FindObject("Follower");
    ASSERT_TRUE(own2 && follower2);
    EXPECT_FALSE(own2->ParentFont());
    EXPECT_EQ(own2->Font()->Color(), 0xFF000000u);
    EXPECT_EQ(own2->Font()->Style(), TFontStyles());
    EXPECT_EQ(own2->Font()->Size(), 12);
    EXPECT_TRUE(follower2->ParentFont());
    EXPECT_EQ(follower2->Font()->Color(), 0xFFFF0000u);
    EXPECT_EQ(follower2->Font()->Style(), TFontStyles({fsBold}));
    EXPECT_EQ(save(*loaded), first);

    // A file that holds the fields reads them as before, whatever the band's font.
    QByteArray older = first;
    // 0xFFFF0000 read as a signed 32-bit number is -65536, so this attribute names the band's red;
    // style "2" is expected to read back as {fsItalic}.
    older.replace("Name=\"Own\"", "Name=\"Own\" Font.Color=\"-65536\" Font.Style=\"2\"");
    ASSERT_NE(older, first);
    auto third = newReport();
    load(*third, older);
    EXPECT_EQ(third->FindObject("Own")->Font()->Color(), 0xFFFF0000u);
    EXPECT_EQ(third->FindObject("Own")->Font()->Style(), TFontStyles({fsItalic}));
}

TEST_F(Report, LoadingKeepsTheHostsSettingsAndTakesTheTemplatesPassOptions)
{
    auto source = newReport();
    source->SetIniFile("/tmp/from-file.ini");
    source->SetShowProgress(false);
    source->EngineOptions()->SetMaxMemSize(99);
    source->EngineOptions()->SetDoublePass(true);
    source->EngineOptions()->SetConvertNulls(false);
    source->EngineOptions()->SetIgnoreDevByZero(true);
    source->PreviewOptions()->SetOutlineVisible(true);
    source->PreviewOptions()->SetOutlineWidth(200);
    source->PreviewOptions()->SetZoom(2);
    const QByteArray bytes = save(*source);

    // The host's own settings set before loading (settings file, progress flag, memory size, zoom)
    // must survive the load, while the pass options below come from the template.
    auto r = newReport();
    r->SetIniFile("/tmp/host.ini");
    r->SetShowProgress(true);
    r->EngineOptions()->SetMaxMemSize(7);
    r->PreviewOptions()->SetZoom(1.5);
    load(*r, bytes);
    EXPECT_EQ(r->IniFile(), "/tmp/host.ini");
    EXPECT_TRUE(r->ShowProgress());
    EXPECT_EQ(r->EngineOptions()->MaxMemSize(), 7);
    // The silent mode set by newReport is not taken from the template either.
    EXPECT_EQ(r->EngineOptions()->NewSilentMode(), simSilent);
    EXPECT_EQ(r->PreviewOptions()->Zoom(), 1.5);
    EXPECT_TRUE(r->EngineOptions()->DoublePass());
    EXPECT_FALSE(r->EngineOptions()->ConvertNulls());
    EXPECT_TRUE(r->EngineOptions()->IgnoreDevByZero());
    EXPECT_TRUE(r->PreviewOptions()->OutlineVisible());
    EXPECT_EQ(r->PreviewOptions()->OutlineWidth(), 200);
}

TEST_F(Report, LoadErrorsAreReportedOnceSortedThroughTheHandler)
{
    auto r = newReport();
    // simReThrow makes the collected errors come out of the load as one exception.
    r->EngineOptions()->SetNewSilentMode(simReThrow);
    const QByteArray bytes = template_("<TpgnReportPage Name=\"Page1\"><TpgnFoo/><TpgnFoo/><TpgnBar/>"
                                       "</TpgnReportPage>");
    // The two TpgnFoo errors give one line and TpgnBar is listed first: the errors are sorted and
    // each distinct message is reported once.
    EXPECT_EQ(raised([&] { load(*r, bytes); }),
              "Exception: The following error(s) have occured:\r\nCannot find class TpgnBar\n"
              "Cannot find class TpgnFoo\n");
    EXPECT_EQ(r->Errors().toQStringList(), QStringList({"Cannot find class TpgnBar", "Cannot find class TpgnFoo"}));
    // Errors about single objects leave the template read.
    EXPECT_TRUE(r->StreamLoaded());
    EXPECT_NE(r->FindObject("Page1"), nullptr);

    // Through the message box by default.
    QStringList shown;
    // The hook takes the place of the message box for its scope, records the text and answers OK.
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& q) {
        shown << q.Text;
        return mrOk;
    });
    r->EngineOptions()->SetNewSilentMode(simMessageBoxes);
    // A second load on the same report shows only its own error, so errors from the earlier load
    // are not carried over.
    load(*r, template_("<TpgnFoo/>"));
    EXPECT_EQ(shown, QStringList({"The following error(s) have occured:\r\nCannot find class TpgnFoo\n"}));
}

TEST_F(Report, LoadFromFileTellsWhetherATemplateWasRead)
{
    auto r = newReport();
    write(path("good.qtm"), template_("<TpgnReportPage Name=\"Page1\"/>"));
    write(path("unknown.qtm"), template_("<TpgnReportPage Name=\"Page1\"/><TpgnFoo/>"));
    write(path("text.qtm"), "this is not a template");
    write(path("cut.qtm"), "<?xml version=\"1.0\"?><TpgnReport><TpgnReportPage Name=\"Pa");
    QDir().mkdir(path("folder.qtm"));
    // Each case gives the file, whether LoadFromFile should return true, and whether Page1 should
    // exist afterwards.
    struct Case
    {
        const char* File;
        bool Read;
        bool HasPage;
    };
    for (const Case& c : {Case{"good.qtm", true, true}, Case{"unknown.qtm", true, true},
                          Case{"text.qtm", false, false}, Case{"cut.qtm", false, false},
                          Case{"missing.qtm", false, false}, Case{"folder.qtm", false, false}}) {
        // An "Old" page is added before each case; it must be gone afterwards whether or not the
        // file read, so loading clears the report first.
        addPage(*r, "Old", "OldBand", "OldShape");
        // A template with an unknown class still reads (true); plain text, a truncated root, a
        // missing file and a folder do not.
        EXPECT_EQ(r->LoadFromFile(path(c.File)), c.Read) << c.File;
        EXPECT_EQ(r->FindObject("Old"), nullptr) << c.File;
        EXPECT_EQ(r->FindObject("Page1") != nullptr, c.HasPage) << c.File;
        // A file that did not read is not the report's: saving must not overwrite it.
        EXPECT_EQ(r->FileName(), c.Read ? path(c.File) : QString()) << c.File;
    }
    // The last case failed, so the file name is still empty after the loop.
    EXPECT_EQ(r->FileName(), "");
    EXPECT_TRUE(r->LoadFromFile(path("good.qtm")));
    EXPECT_EQ(r->FileName(), path("good.qtm"));
    // The file error only when asked for.
    EXPECT_TRUE(raised([&] { r->LoadFromFile(path("missing.qtm"), true); })
                    .contains(": Cannot open file \"" + path("missing.qtm") + "\"."));
}

// A template's root element is a report's: a report class or, when it inherits a template,
// "inherited". Any other file (a prepared report, a page, a style sheet) does not read: one error
// names its root element, none is told per child, and no file name is kept that saving would
// write a template over.
TEST_F(Report, AFileWhoseRootIsNoReportDoesNotRead)
{
    const QByteArray prologue = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";
    struct Case
    {
        const char* What;
        QByteArray File;
        const char* Error; // nullptr: the file reads
    };
    // Each case pairs a file with the one error expected, or nullptr when it should read; the root
    // name is matched without regard to letter case, and "inherited" is accepted too.
    const Case cases[] = {
        {"a prepared report",
         prologue + "<preparedreport><previewpages><page0/></previewpages><report><TpgnReport DotMatrixReport=\"0\" "
                    "PreviewOptions.OutlineVisible=\"1\" ReportOptions.Name=\"Sales\"/></report><sourcepages>"
                    "<TpgnReportPage Name=\"Page1\"/></sourcepages><dictionary/><anchors/></preparedreport>",
         "Not a report template: its root element is preparedreport"},
        {"a page", prologue + "<TpgnReportPage Name=\"Page1\"><TpgnMasterData Name=\"Band1\"/></TpgnReportPage>",
         "Not a report template: its root element is TpgnReportPage"},
        {"a style sheet", prologue + "<style Name=\"Page1\"><item Name=\"Title\"/></style>",
         "Not a report template: its root element is style"},
        {"a report", prologue + "<TpgnReport><TpgnReportPage Name=\"Page1\"/></TpgnReport>", nullptr},
        {"a report in other letters", prologue + "<tpgnreport><TpgnReportPage Name=\"Page1\"/></tpgnreport>", nullptr},
        {"an inheriting report", prologue + "<inherited><TpgnReportPage Name=\"Page1\"/></inherited>", nullptr},
    };
    // The message-box hook records what the user would see, so the test can check exactly one
    // message per failed load.
    QStringList shown;
    platform::ScopedMessageBoxHook hook([&](const platform::MessageBoxRequest& q) {
        shown << q.Text;
        return mrOk;
    });
    auto r = newReport();
    r->EngineOptions()->SetNewSilentMode(simMessageBoxes);
    write(path("good.qtm"), template_("<TpgnReportPage Name=\"Old\"/>"));
    for (const Case& c : cases) {
        // Reloading good.qtm each time sets a file name and an "Old" page, so each case shows
        // whether a failed load clears both.
        ASSERT_TRUE(r->LoadFromFile(path("good.qtm"))) << c.What;
        // The hook's list is cleared after the good load so only the case's own messages are
        // compared.
        shown.clear();
        write(path("file.qpg"), c.File);
        EXPECT_EQ(r->LoadFromFile(path("file.qpg")), c.Error == nullptr) << c.What;
        EXPECT_EQ(r->FindObject("Old"), nullptr) << c.What;
        EXPECT_EQ(r->FindObject("Page1") != nullptr, c.Error == nullptr) << c.What;
        if (!c.Error) {
            EXPECT_EQ(r->Errors().Count(), 0) << c.What;
            EXPECT_EQ(shown, QStringList()) << c.What;
            EXPECT_EQ(r->FileName(), path("file.qpg")) << c.What;
            continue;
        }
        EXPECT_EQ(r->Errors().toQStringList(), QStringList({c.Error})) << c.What;
        EXPECT_EQ(shown, QStringList({QStringLiteral("The following error(s) have occured:\r\n%1\n").arg(c.Error)}))
            << c.What;
        EXPECT_EQ(r->FileName(), "") << c.What;
        EXPECT_FALSE(r->StreamLoaded()) << c.What;
        // Nothing of the file is taken, not even the root element's attributes.
        EXPECT_EQ(r->ReportOptions()->Name(), "") << c.What;
        EXPECT_FALSE(r->PreviewOptions()->OutlineVisible()) << c.What;
    }
}

TEST_F(Report, ATemplateCutShortKeepsWhatWasReadAndSaysSo)
{
    auto r = newReport();
    const QByteArray whole = template_("<TpgnReportPage Name=\"Page1\"><TpgnMasterData Name=\"Band1\"/>"
                                       "<TpgnMasterData Name=\"Band2\"/></TpgnReportPage>");
    // Cut between two tags, and inside a comment: the open elements are closed where the data ends.
    const QByteArray betweenTags = whole.left(whole.indexOf("<TpgnMasterData Name=\"Band2\""));
    for (const QByteArray& cut : {betweenTags, betweenTags + "<!-- a comment"}) {
        write(path("cut.qtm"), cut);
        // A cut template still reads: one error says it is cut short, the file name is kept and
        // Band1 exists, while Band2, past the cut, does not.
        EXPECT_TRUE(r->LoadFromFile(path("cut.qtm")));
        EXPECT_EQ(r->Errors().toQStringList(), QStringList({"The file ends inside an element: it is cut short"}));
        EXPECT_EQ(r->FileName(), path("cut.qtm"));
        EXPECT_NE(r->FindObject("Band1"), nullptr);
        EXPECT_EQ(r->FindObject("Band2"), nullptr);
    }
    // The whole file then reads with no errors, showing the cut alone caused the error.
    write(path("whole.qtm"), whole);
    EXPECT_TRUE(r->LoadFromFile(path("whole.qtm")));
    EXPECT_EQ(r->Errors().Count(), 0);
    EXPECT_NE(r->FindObject("Band2"), nullptr);
}

// Cut before its root element (right after the prologue, the 55 bytes every template begins
// with), a template holds nothing: it does not read, says it is cut short as any other cut does,
// and leaves no file name that saving would write an empty report over.
TEST_F(Report, ATemplateCutBeforeItsRootDoesNotRead)
{
    const QByteArray prologue = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    // The prologue with its newline is 55 bytes; left(54) drops only the newline.
    ASSERT_EQ(prologue.size(), 55);
    auto r = newReport();
    for (const QByteArray& cut : {prologue, prologue.left(54), prologue + "<!-- a comment -->"}) {
        // good.qtm is written and loaded first in every pass, so Page1 and a file name exist and
        // must both be cleared by the failed load.
        write(path("good.qtm"), template_("<TpgnReportPage Name=\"Page1\"/>"));
        ASSERT_TRUE(r->LoadFromFile(path("good.qtm")));
        write(path("cut.qtm"), cut);
        EXPECT_FALSE(r->LoadFromFile(path("cut.qtm"))) << cut.constData();
        EXPECT_EQ(r->Errors().toQStringList(), QStringList({"The file ends inside an element: it is cut short"}))
            << cut.constData();
        EXPECT_EQ(r->FileName(), "") << cut.constData();
        EXPECT_EQ(r->FindObject("Page1"), nullptr) << cut.constData();
    }
}

// A style's font name reads back as it was written, the empty name too, as a text object's own
// does; a text object that takes the style has it after reading as well.
TEST_F(Report, StyleFontNamesReadBackAsWrittenInTemplatesAndStyleSheets)
{
    // The empty name is tried along with two real names, since an empty font name must round-trip
    // too.
    for (const QString& name : {QString(), QStringLiteral("Arial"), QStringLiteral("Courier New")}) {
        SCOPED_TRACE(name.toStdString());
        auto r = newReport();
        addPage(*r, "Page1", "Band1", "Shape1");
        TpgnStyleItem* style = r->Styles()->Add();
        style->SetName("Plain");
        style->Font()->SetName(name);
        TpgnComponent* band = r->FindObject("Band1");
        auto* styled = new TpgnMemoView(band);
        styled->SetName("Styled");
        styled->SetStyle("Plain");
        auto* own = new TpgnMemoView(band);
        own->SetName("Own");
        own->Font()->SetName(name);
        // A memo that takes the style has the style's font name before saving, which is what it
        // must have after loading.
        ASSERT_EQ(styled->Font()->Name(), name);

        auto copy = newReport();
        load(*copy, save(*r));
        EXPECT_EQ(copy->Errors().Count(), 0) << copy->Errors().Text().toStdString();
        ASSERT_NE(copy->Styles()->Find("Plain"), nullptr);
        EXPECT_EQ(copy->Styles()->Find("Plain")->Font()->Name(), name);
        // Both the styled memo and the memo with its own font must read back with the same name.
        for (const char* memo : {"Styled", "Own"}) {
            auto* read = dynamic_cast<TpgnMemoView*>(copy->FindObject(memo));
            ASSERT_NE(read, nullptr) << memo;
            EXPECT_EQ(read->Font()->Name(), name) << memo;
        }

        QBuffer sheet;
        sheet.open(QIODevice::ReadWrite);
        r->Styles()->SaveToStream(sheet);
        // Writing leaves the buffer at its end; seeking to 0 lets LoadFromStream read what was
        // just written.
        sheet.seek(0);
        TpgnStyles loaded;
        loaded.LoadFromStream(sheet);
        ASSERT_NE(loaded.Find("Plain"), nullptr);
        EXPECT_EQ(loaded.Find("Plain")->Font()->Name(), name);
    }
}

TEST_F(Report, PasswordIsStoredScrambled)
{
    struct Case
    {
        QString Plain;
        QString Stored;
    };
    // A single unit with value 3 scrambles to 0xFFF9; with "abc" to "WXY" and empty to empty, each
    // pair is checked in both directions.
    const QString low = QString(QChar(char16_t(3)));
    for (const Case& c : {Case{"abc", "WXY"}, Case{"", ""}, Case{low, QString(QChar(char16_t(0xFFF9)))}}) {
        EXPECT_EQ(TpgnReport::EncodePwd(c.Plain), c.Stored);
        EXPECT_EQ(TpgnReport::DecodePwd(c.Stored), c.Plain);
    }

    auto r = newReport();
    r->ReportOptions()->SetPassword("abc");
    const QString text = QString::fromUtf8(save(*r));
    // The saved attribute holds the scrambled form, while the report in memory keeps the plain
    // password and the same previous password.
    EXPECT_TRUE(text.contains(" ReportOptions.Password=\"WXY\"")) << text.toStdString();
    EXPECT_EQ(r->ReportOptions()->Password(), "abc");
    EXPECT_EQ(r->ReportOptions()->PrevPassword(), "abc");

    // Loading asks for it; the right answer opens the template.
    auto copy = newReport();
    // The hook fills the password dialog with the right answer and confirms it, for as long as it
    // is in scope.
    platform::ScopedModalDialogHook hook([](QDialog& d) {
        auto& form = dynamic_cast<TpgnPasswordForm&>(d);
        form.PasswordE->setText("abc");
        return mrOk;
    });
    // A page is added before the second save so the test can see that the template body was read
    // after the right password.
    addPage(*r, "Page1", "Band1", "Shape1");
    load(*copy, save(*r));
    EXPECT_TRUE(copy->StreamLoaded());
    EXPECT_EQ(copy->ReportOptions()->Password(), "abc");
    EXPECT_NE(copy->FindObject("Page1"), nullptr);
}

TEST_F(Report, WrongPasswordClearsTheReport)
{
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    r->ReportOptions()->SetPassword("secret");
    const QByteArray bytes = save(*r);
    write(path("locked.qtm"), bytes);

    auto copy = newReport();
    platform::ScopedModalDialogHook hook([](QDialog& d) {
        dynamic_cast<TpgnPasswordForm&>(d).PasswordE->setText("guess");
        return mrOk;
    });
    // A wrong answer fails the load, leaves no pages and gives the single error "Invalid
    // password".
    EXPECT_FALSE(copy->LoadFromFile(path("locked.qtm")));
    EXPECT_EQ(copy->PagesCount(), 0);
    EXPECT_EQ(copy->Errors().toQStringList(), QStringList({"Invalid password"}));

    // A password the host supplied opens it without asking; so does reloading.
    copy->ReportOptions()->SetHiddenPassword("secret");
    EXPECT_TRUE(copy->LoadFromFile(path("locked.qtm")));
    EXPECT_NE(copy->FindObject("Page1"), nullptr);
    auto other = newReport();
    // Reloading loads the locked bytes straight into a fresh report.
    other->SetReloading(true);
    load(*other, bytes);
    EXPECT_NE(other->FindObject("Page1"), nullptr);
}

TEST_F(Report, EveryPasswordComesBackUnitForUnit)
{
    // Scrambling a surrogate or a unit below 10 gives units UTF-8 cannot carry on their own.
    const QString lone = QString(QChar(char16_t(0xD800 + 10)));
    for (const QString& password :
         {QString("abc"), QString::fromUtf8("Grüße€"), lone, QString::fromUtf16(u"\U0001F600x"), QString("\t\n\x01")}) {
        auto r = newReport();
        r->ReportOptions()->SetPassword(password);
        auto copy = newReport();
        // Reloading lets each copy load without a password dialog, so only the stored value is
        // checked.
        copy->SetReloading(true);
        load(*copy, save(*r));
        EXPECT_TRUE(copy->StreamLoaded());
        EXPECT_EQ(copy->ReportOptions()->Password(), password) << password.toStdString();
    }
}

TEST_F(Report, CompressedTemplatesGoThroughTheCompressor)
{
    // The compressor installed for this scope is what saving and loading use; compressed output
    // starts with "CMP1".
    testsupport::ScopedCompressor installed;
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    const QByteArray plain = save(*r);
    EXPECT_TRUE(plain.startsWith("<?xml"));
    r->ReportOptions()->SetCompressed(true);
    const QByteArray packed = save(*r);
    ASSERT_TRUE(packed.startsWith("CMP1"));

    // Loading accepts both the compressed and the plain bytes.
    for (const QByteArray& bytes : {packed, plain}) {
        auto copy = newReport();
        load(*copy, bytes);
        EXPECT_TRUE(copy->StreamLoaded());
        EXPECT_NE(copy->FindObject("Shape1"), nullptr);
    }

    // A compressor that fails ends the load.
    testsupport::TReversingCompressor::Fail = true;
    auto copy = newReport();
    copy->EngineOptions()->SetNewSilentMode(simReThrow);
    EXPECT_EQ(raised([&] { load(*copy, packed); }),
              "Exception: The following error(s) have occured:\r\nStream decompress error\n");
    EXPECT_FALSE(copy->StreamLoaded());
    EXPECT_EQ(copy->FindObject("Shape1"), nullptr);
    write(path("packed.qtm"), packed);
    // Under simSilent the same failure makes LoadFromFile return false instead of raising.
    copy->EngineOptions()->SetNewSilentMode(simSilent);
    EXPECT_FALSE(copy->LoadFromFile(path("packed.qtm")));
}

TEST_F(Report, EncryptedTemplatesUseThePasswordsUtf8BothWays)
{
    testsupport::ScopedCrypter installed;
    const QString password = QString::fromUtf8("Schlüssel");
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    r->ReportOptions()->SetPassword(password);
    const QByteArray bytes = save(*r);
    ASSERT_TRUE(bytes.startsWith("ENC1"));
    // The crypter recorded the password's UTF-8 bytes as its only key when saving.
    EXPECT_EQ(testsupport::TXorCrypter::CryptKeys, QList<QByteArray>({password.toUtf8()}));
    // Written with the plain password inside: the crypter protects it.
    EXPECT_TRUE(testsupport::TXorCrypter::apply(bytes.mid(4), password.toUtf8())
                    .contains(QString(" ReportOptions.Password=\"" + password + "\"").toUtf8()));

    auto copy = newReport();
    // The hidden password is what loading decrypts with, and the decrypt key used is again its
    // UTF-8.
    copy->ReportOptions()->SetHiddenPassword(password);
    load(*copy, bytes);
    EXPECT_TRUE(copy->StreamLoaded());
    EXPECT_EQ(testsupport::TXorCrypter::DecryptKeys.last(), password.toUtf8());
    EXPECT_EQ(copy->ReportOptions()->Password(), password);
    EXPECT_NE(copy->FindObject("Shape1"), nullptr);

    // The wrong key gives no XML: "Invalid password".
    auto wrong = newReport();
    // A wrong key gives bytes that are no template: the load fails with "Invalid password" and
    // nothing is read.
    wrong->ReportOptions()->SetHiddenPassword("nope");
    load(*wrong, bytes);
    EXPECT_FALSE(wrong->StreamLoaded());
    EXPECT_EQ(wrong->Errors().toQStringList(), QStringList({"Invalid password"}));

    // A failing crypter ends the load with its key's text (no built-in text exists).
    testsupport::TXorCrypter::Fail = true;
    auto failing = newReport();
    load(*failing, bytes);
    EXPECT_FALSE(failing->StreamLoaded());
    EXPECT_EQ(failing->Errors().toQStringList(), QStringList({"clDecryptError"}));
}

TEST_F(Report, OptionSettersCopy)
{
    auto r = newReport();
    TpgnEngineOptions engine;
    engine.SetDoublePass(true);
    r->SetEngineOptions(&engine);
    EXPECT_TRUE(r->EngineOptions()->DoublePass());
    // Each option setter copies the values into the report's own object, so the pointers differ.
    EXPECT_NE(r->EngineOptions(), &engine);
    TpgnPreviewOptions preview;
    preview.SetZoom(3);
    r->SetPreviewOptions(&preview);
    EXPECT_EQ(r->PreviewOptions()->Zoom(), 3);
    TpgnPrintOptions print;
    print.SetCopies(4);
    r->SetPrintOptions(&print);
    EXPECT_EQ(r->PrintOptions()->Copies(), 4);
    TpgnReportOptions options;
    options.SetAuthor("Ann");
    r->SetReportOptions(&options);
    EXPECT_EQ(r->ReportOptions()->Author(), "Ann");

    TpgnStyles styles;
    styles.Add()->SetName("Body");
    r->SetStyles(&styles);
    ASSERT_EQ(r->Styles()->Count(), 1);
    // SetStyles copies the items too, and SetStyles(nullptr) empties the report's styles.
    EXPECT_NE(r->Styles()->Items(0), styles.Items(0));
    r->SetStyles(nullptr);
    EXPECT_EQ(r->Styles()->Count(), 0);

    rtl::StringList lines;
    lines.Add("x");
    r->SetScriptText(lines);
    EXPECT_EQ(r->ScriptText()->toQStringList(), QStringList({"x"}));
}

TEST_F(Report, DataSetLinksFollowTheirDataSet)
{
    auto r = newReport();
    auto* ds = new TpgnUserDataSet(r.get());
    ds->SetName("Orders1");
    ds->SetUserName("Orders");
    r->DataSets()->Add(ds);
    r->EnabledDataSets()->Add(ds);
    r->SetDataSet(ds);
    EXPECT_EQ(r->DataSetName(), "Orders");
    // Clearing the data set clears the stored name; setting the name back finds the data set by
    // its user name "Orders".
    r->SetDataSet(nullptr);
    EXPECT_EQ(r->DataSetName(), "");
    r->SetDataSetName("Orders");
    EXPECT_EQ(r->DataSet(), ds);

    // Freeing the data set removes it from both lists and from DataSet, while DataSetName keeps
    // "Orders".
    delete ds;
    EXPECT_EQ(r->DataSet(), nullptr);
    EXPECT_EQ(r->DataSets()->Count(), 0);
    EXPECT_EQ(r->EnabledDataSets()->Count(), 0);
    EXPECT_EQ(r->DataSetName(), "Orders"); // the stored name stays
}

TEST_F(Report, DataPageIsMadeOnceAndTakesTheDialogComponents)
{
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    // One data set sits under a band and one directly under the report; CheckDataPage moves both.
    auto* a = new TpgnUserDataSet(r->FindObject("Band1"));
    a->SetName("A");
    auto* b = new TpgnUserDataSet(r.get());
    b->SetName("B");
    r->CheckDataPage();
    // The data page is made as the first object, named "Data".
    auto* data = dynamic_cast<TpgnDataPage*>(r->Objects().at(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Name(), "Data");
    EXPECT_EQ(a->Parent(), data);
    EXPECT_EQ(b->Parent(), data);
    // The data sets are laid out along one row at Top 20, at Left 60 and then 124.
    EXPECT_EQ(a->Left(), 60);
    EXPECT_EQ(b->Left(), 124);
    EXPECT_EQ(a->Top(), 20);
    EXPECT_EQ(b->Top(), 20);

    // With a data page nothing moves.
    b->SetParent(r->FindObject("Band1"));
    r->CheckDataPage();
    EXPECT_EQ(b->Parent(), r->FindObject("Band1"));
    EXPECT_EQ(r->PagesCount(), 2);

    // "Data" taken by another object: a name from the page's base name.
    auto other = newReport();
    // When a page already takes the name "Data", the new data page is named "DataPage1".
    addPage(*other, "Data", "Band1", "Shape1");
    other->CheckDataPage();
    EXPECT_EQ(other->Objects().at(0)->Name(), "DataPage1");
}

// The host's data set may be called "Data" like the data page a template gets: a reference to the
// data set goes to it, not to the page, whether the host keeps the data set alone or beside the
// report.
TEST_F(Report, HostDataSetNamedDataKeepsItsReferencesAcrossSaving)
{
    for (const bool besideTheReport : {false, true}) {
        SCOPED_TRACE(besideTheReport ? "beside the report" : "alone");
        // Beside the report, the host owns the data set and both reports and frees them at the end
        // of each pass; alone, the unique_ptrs own them and the reports go before the data set.
        rtl::Component host(nullptr);
        rtl::Component* owner = besideTheReport ? &host : nullptr;
        auto* ds = new TpgnUserDataSet(owner);
        std::unique_ptr<TpgnUserDataSet> alone(besideTheReport ? nullptr : ds);
        ds->SetName("Data");
        ds->SetUserName("Data");
        auto* r = new TpgnReport(owner);
        std::unique_ptr<TpgnReport> ownReport(besideTheReport ? nullptr : r);
        r->EngineOptions()->SetNewSilentMode(simSilent);
        addPage(*r, "Page1", "Band1", "Shape1");
        r->DataSets()->Add(ds);
        auto* band = dynamic_cast<TpgnMasterData*>(r->FindObject("Band1"));
        ASSERT_NE(band, nullptr);
        // The band refers to the host's data set named "Data", the same name the copy's data page
        // will get.
        band->SetDataSet(ds);
        const QByteArray bytes = save(*r);

        auto* copy = new TpgnReport(owner);
        std::unique_ptr<TpgnReport> ownCopy(besideTheReport ? nullptr : copy);
        copy->EngineOptions()->SetNewSilentMode(simSilent);
        load(*copy, bytes);
        EXPECT_EQ(copy->Errors().Count(), 0) << copy->Errors().Text().toStdString();
        // FindObject("Data") gives the data page, yet the band and the DataSets entry must still
        // refer to the host's data set.
        EXPECT_NE(dynamic_cast<TpgnDataPage*>(copy->FindObject("Data")), nullptr);
        auto* band2 = dynamic_cast<TpgnMasterData*>(copy->FindObject("Band1"));
        ASSERT_NE(band2, nullptr);
        EXPECT_EQ(band2->DataSet(), ds);
        ASSERT_EQ(copy->DataSets()->Count(), 1);
        EXPECT_EQ(copy->DataSets()->Items(0)->DataSet(), ds);
    }
}

// A template whose report holds its lists twice (the same PropData written twice) reads the second:
// the references of the list read first go with its items instead of being set on freed ones.
TEST_F(Report, ListsReadTwiceKeepTheSecondAndTheirReferences)
{
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    auto* ds = new TpgnUserDataSet(r.get());
    ds->SetName("Rows");
    r->DataSets()->Add(ds);
    QByteArray bytes = save(*r);
    // The PropData attribute is found in the saved bytes, and 11 skips its leading ` PropData="`
    // to find the closing quote.
    const qsizetype at = bytes.indexOf(" PropData=\"");
    ASSERT_GT(at, 0);
    const qsizetype end = bytes.indexOf('"', at + 11);
    // A copy of the whole attribute is inserted right after it, so the report element holds the
    // same lists twice.
    bytes.insert(end + 1, bytes.mid(at, end + 1 - at));

    auto copy = newReport();
    load(*copy, bytes);
    EXPECT_EQ(copy->Errors().Count(), 0) << copy->Errors().Text().toStdString();
    ASSERT_EQ(copy->DataSets()->Count(), 1);
    // The one data-set entry must point at the Rows object that was loaded, not at an item already
    // freed.
    EXPECT_EQ(copy->DataSets()->Items(0)->DataSet(), copy->FindObject("Rows"));
}

TEST_F(Report, SettingsFileAndApplicationFolder)
{
    auto r = newReport();
    r->SetIniFile(path("settings.ini"));
    {
        // The block ends the IniFile object's life before the test checks that the file exists.
        std::unique_ptr<rtl::IniFile> ini = r->GetIniFile();
        ini->WriteString("Designer", "Unit", "mm");
    }
    EXPECT_TRUE(QFile::exists(path("settings.ini")));
    r->SetIniFile(QString());
    // With no file set, the settings file is a fixed file name in the user's home folder.
    EXPECT_EQ(r->GetIniFile()->FileName(), QDir::homePath() + "/PaginorFMX.config");

    // The application folder is empty outside designing and the current folder with a trailing
    // slash while designing.
    EXPECT_EQ(r->GetApplicationFolder(), "");
    r->SetIsDesigning(true);
    EXPECT_EQ(r->GetApplicationFolder(), QDir::currentPath() + "/");
}

TEST_F(Report, PreviewControlThatGoesIsUnlinked)
{
    // A preview with every abstract method a no-op, enough to be linked to a report.
    struct TPreview : TpgnCustomPreview
    {
        void Init() override {}
        void ShowHint(const QRectF&, const QString&) override {}
        void HideHint() override {}
        void Lock() override {}
        void Unlock() override {}
        void RefreshReport() override {}
        void InternalOnProgressStart(rtl::Persistent*, TpgnProgressType, int) override {}
        void InternalOnProgress(rtl::Persistent*, TpgnProgressType, int) override {}
        void InternalOnProgressStop(rtl::Persistent*, TpgnProgressType, int) override {}
    };
    auto r = newReport();
    auto preview = std::make_unique<TPreview>();
    r->SetPreview(preview.get());
    EXPECT_EQ(r->Preview(), preview.get());
    // Kept across a save and a load.
    load(*r, save(*r));
    EXPECT_EQ(r->Preview(), preview.get());
    // Destroying the preview must clear the report's pointer, so Preview() never returns a freed
    // object.
    preview.reset();
    EXPECT_EQ(r->Preview(), nullptr);
}

TEST_F(Report, ProgressGoesToTheHostEvents)
{
    auto r = newReport();
    QStringList calls;
    // Each handler captures the list by reference and its label by value, and records the label,
    // the type as a number and the progress.
    auto record = [&](const char* what) {
        return [&calls, what](TpgnReport*, TpgnProgressType type, int progress) {
            calls << QString("%1 %2 %3").arg(what).arg(int(type)).arg(progress);
        };
    };
    r->SetOnProgressStart(record("start"));
    r->SetOnProgress(record("progress"));
    r->SetOnProgressStop(record("stop"));
    r->InternalOnProgressStart(ptPrinting);
    r->InternalOnProgress(ptPrinting, 3);
    r->InternalOnProgressStop(ptPrinting);
    // ptPrinting shows as 2; start and stop pass progress 0, while InternalOnProgress passes 3 on.
    EXPECT_EQ(calls, QStringList({"start 2 0", "progress 2 3", "stop 2 0"}));
}

// ---- parent templates ----

class ParentTemplate : public Report
{
protected:
    // parent.qtm: Page1 with Band1 and Shape1, a variable and a script.
    void writeParent(const QString& file = "parent.qtm")
    {
        auto parent = newReport();
        addPage(*parent, "Page1", "Band1", "Shape1");
        // Shape1 in the parent is 40 wide; children check this width to tell the template's object
        // from their own.
        parent->FindObject("Shape1")->SetWidth(40);
        parent->Variables()->SetVariable("FromParent", 1);
        parent->SaveToFile(path(file));
    }
};

TEST_F(ParentTemplate, ChildTakesTheParentsObjectsAndStoresOnlyItsOwn)
{
    writeParent();
    auto child = newReport();
    // The child's file name is set first, so the relative parent name can be found next to it.
    child->SetFileName(path("child.qtm"));
    child->SetParentReport("parent.qtm");
    EXPECT_EQ(child->ParentReport(), "parent.qtm");
    ASSERT_NE(child->ParentReportObject(), nullptr);
    TpgnComponent* shape = child->FindObject("Shape1");
    ASSERT_NE(shape, nullptr);
    // Objects taken from the parent are marked as ancestors, and so is the report that inherits
    // them.
    EXPECT_TRUE(shape->IsAncestor());
    EXPECT_TRUE(child->IsAncestor());
    EXPECT_EQ(child->FileName(), path("child.qtm"));
    // Inherited objects cannot be renamed.
    EXPECT_EQ(raised([&] { shape->SetName("Other"); }).left(10), "Exception:");

    // A changed inherited object and a new own object are both written, and after reloading Shape1
    // keeps width 55 and is still an ancestor.
    shape->SetWidth(55);
    auto* own = new TpgnShapeView(child->FindObject("Band1"));
    own->SetName("Own1");
    child->SaveToFile(path("child.qtm"));

    QFile f(path("child.qtm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("ParentReport=\"parent.qtm\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Own1")) << text.toStdString();

    auto reloaded = newReport();
    EXPECT_TRUE(reloaded->LoadFromFile(path("child.qtm")));
    EXPECT_EQ(reloaded->Errors().Count(), 0) << reloaded->Errors().Text().toStdString();
    ASSERT_NE(reloaded->FindObject("Shape1"), nullptr);
    EXPECT_EQ(reloaded->FindObject("Shape1")->Width(), 55);
    EXPECT_TRUE(reloaded->FindObject("Shape1")->IsAncestor());
    ASSERT_NE(reloaded->FindObject("Own1"), nullptr);
    EXPECT_FALSE(reloaded->FindObject("Own1")->IsAncestor());
    // The parent's variable is present after reloading the child.
    EXPECT_EQ(reloaded->Variables()->IndexOf("FromParent") >= 0, true);

    // An empty parent ends inheriting.
    reloaded->SetParentReport(QString());
    EXPECT_EQ(reloaded->ParentReportObject(), nullptr);
    EXPECT_FALSE(reloaded->FindObject("Shape1")->IsAncestor());
}

TEST_F(ParentTemplate, AnInheritedObjectsOwnFontIsWrittenAndReadAgainstTheAncestors)
{
    auto parent = newReport();
    addPage(*parent, "Page1", "Band1", "Shape1");
    TpgnComponent* band = parent->FindObject("Band1");
    (new TpgnMemoView(band))->SetName("Memo1");
    band->Font()->SetColor(0xFFFF0000);
    parent->SaveToFile(path("parent.qtm"));

    auto child = newReport();
    child->SetFileName(path("child.qtm"));
    child->SetParentReport("parent.qtm");
    TpgnComponent* memo = child->FindObject("Memo1");
    ASSERT_NE(memo, nullptr);
    // The memo follows the band's red from the parent template.
    ASSERT_EQ(memo->Font()->Color(), 0xFFFF0000u);
    // Giving the memo its own font keeps it red; after reloading the colour must come from the
    // ancestor, since it matched and was left out.
    memo->Font()->SetSize(14); // its own font now, red as the ancestor's: the colour is not written
    child->SaveToFile(path("child.qtm"));

    auto reloaded = newReport();
    ASSERT_TRUE(reloaded->LoadFromFile(path("child.qtm")));
    TpgnComponent* memo2 = reloaded->FindObject("Memo1");
    ASSERT_NE(memo2, nullptr);
    EXPECT_FALSE(memo2->ParentFont());
    EXPECT_EQ(memo2->Font()->Size(), 14);
    EXPECT_EQ(memo2->Font()->Color(), 0xFFFF0000u);
}

TEST_F(ParentTemplate, SavingMakesAnAbsoluteParentRelative)
{
    writeParent();
    QDir().mkdir(path("sub"));
    auto child = newReport();
    // An absolute parent path is given; saving into sub/ is expected to turn it into
    // "../parent.qtm".
    child->SetParentReport(path("parent.qtm"));
    ASSERT_NE(child->FindObject("Shape1"), nullptr);
    child->SaveToFile(path("sub/child.qtm"));
    EXPECT_EQ(child->ParentReport(), "../parent.qtm");
    auto reloaded = newReport();
    EXPECT_TRUE(reloaded->LoadFromFile(path("sub/child.qtm")));
    EXPECT_NE(reloaded->FindObject("Shape1"), nullptr);
}

TEST_F(ParentTemplate, CyclesAndMissingParentsAreReportedAndNeverRecurse)
{
    // The message is taken from resources so the test holds whatever the text is.
    const QString cirRef = pgnResources().Get("clCirRefNotAllow");
    // self.qtm names itself; a.qtm and b.qtm name each other.
    write(path("self.qtm"), template_("<TpgnReportPage Name=\"Page1\"/>", " ParentReport=\"self.qtm\""));
    write(path("a.qtm"), template_("<TpgnReportPage Name=\"PageA\"/>", " ParentReport=\"b.qtm\""));
    write(path("b.qtm"), template_("<TpgnReportPage Name=\"PageB\"/>", " ParentReport=\"a.qtm\""));
    write(path("orphan.qtm"), template_("<TpgnReportPage Name=\"Page1\"/>", " ParentReport=\"gone.qtm\""));
    // A chain longer than any sane nesting: deep0 -> deep1 -> ... -> deep40.
    for (int i = 0; i <= 40; ++i)
        write(path(QString("deep%1.qtm").arg(i)),
              template_(QString("<TpgnReportPage Name=\"P%1\"/>").arg(i),
                        i < 40 ? QString(" ParentReport=\"deep%1.qtm\"").arg(i + 1) : QString()));

    auto r = newReport();
    EXPECT_TRUE(r->LoadFromFile(path("self.qtm")));
    // A template naming itself reads with one error: the circular-reference text, a space and the
    // file's path.
    EXPECT_EQ(r->Errors().toQStringList(), QStringList({cirRef + " " + path("self.qtm")}));
    EXPECT_NE(r->FindObject("Page1"), nullptr);

    // With a and b naming each other, both pages are read and the cycle is reported once, naming
    // a.qtm.
    EXPECT_TRUE(r->LoadFromFile(path("a.qtm")));
    EXPECT_EQ(r->Errors().toQStringList(), QStringList({cirRef + " " + path("a.qtm")}));
    EXPECT_NE(r->FindObject("PageA"), nullptr);
    EXPECT_NE(r->FindObject("PageB"), nullptr);

    // A missing parent gives one file error, and the child's own page is still read.
    EXPECT_TRUE(r->LoadFromFile(path("orphan.qtm")));
    ASSERT_EQ(r->Errors().Count(), 1);
    EXPECT_TRUE(r->Errors().Strings(0).startsWith("Cannot open file \"" + path("gone.qtm") + "\"."))
        << r->Errors().Text().toStdString();
    EXPECT_NE(r->FindObject("Page1"), nullptr);

    // The 41-level chain is stopped with a circular-reference error: P10 is reached, P40 is not.
    EXPECT_TRUE(r->LoadFromFile(path("deep0.qtm")));
    ASSERT_EQ(r->Errors().Count(), 1);
    EXPECT_TRUE(r->Errors().Strings(0).startsWith(cirRef + " ")) << r->Errors().Text().toStdString();
    EXPECT_NE(r->FindObject("P0"), nullptr);
    EXPECT_NE(r->FindObject("P10"), nullptr);
    EXPECT_EQ(r->FindObject("P40"), nullptr);
}

TEST_F(ParentTemplate, LoadTemplateEventLoadsInstead)
{
    writeParent();
    auto child = newReport();
    QString asked;
    // The handler gets the parent name as given and loads a template itself; the report keeps
    // "anything" as its parent name.
    child->SetOnLoadTemplate([&](TpgnReport* report, const QString& name) {
        asked = name;
        report->LoadFromFile(path("parent.qtm"));
    });
    child->SetParentReport("anything");
    EXPECT_EQ(asked, "anything");
    EXPECT_NE(child->FindObject("Shape1"), nullptr);
    EXPECT_EQ(child->ParentReport(), "anything");
}

TEST_F(ParentTemplate, InheritingRenamesOrDropsConflictingObjects)
{
    writeParent();
    auto makeReport = [&] {
        auto r = newReport();
        r->SetFileName(path("mine.qtm"));
        // Shape1 here clashes with the parent's Shape1 and has width 7, so the two can be told
        // apart.
        addPage(*r, "Page1", "MyBand", "Shape1"); // Shape1 clashes with the parent's
        r->FindObject("Shape1")->SetWidth(7);
        r->ScriptText()->Clear();
        r->ScriptText()->Add("// mine");
        return r;
    };

    auto renamed = makeReport();
    // With imRename the template's Shape1 keeps its name and width 40, and the report's shape
    // becomes Shape2, still under MyBand.
    EXPECT_TRUE(renamed->InheritFromTemplate(path("parent.qtm"), imRename));
    EXPECT_EQ(renamed->ParentReport(), "parent.qtm");
    ASSERT_NE(renamed->FindObject("Shape1"), nullptr);
    EXPECT_EQ(renamed->FindObject("Shape1")->Width(), 40); // the template's
    ASSERT_NE(renamed->FindObject("Shape2"), nullptr);      // the report's, under a new name
    EXPECT_EQ(renamed->FindObject("Shape2")->Width(), 7);
    EXPECT_EQ(renamed->FindObject("Shape2")->Parent(), renamed->FindObject("MyBand"));
    // MyBand lands under the inherited Page1, since both reports have a page of that name.
    EXPECT_EQ(renamed->FindObject("MyBand")->Parent(), renamed->FindObject("Page1"));
    // The report's own script comes first; the parent's script follows inside braces under a
    // header line.
    EXPECT_EQ(renamed->ScriptText()->toQStringList(),
              QStringList({"// mine", "{", "**********Script from parent report**********", "begin", "", "end.",
                           "}"}));

    auto dropped = makeReport();
    // With imDelete the clashing shape of the report is dropped while the rest of its objects
    // stay.
    EXPECT_TRUE(dropped->InheritFromTemplate(path("parent.qtm"), imDelete));
    EXPECT_EQ(dropped->FindObject("Shape2"), nullptr);
    EXPECT_EQ(dropped->FindObject("Shape1")->Width(), 40);
    EXPECT_NE(dropped->FindObject("MyBand"), nullptr);

    // Asked by default: Cancel leaves the report as it was.
    auto asked = makeReport();
    int shown = 0;
    {
        // Without a mode, the inherit-error form is shown once; Cancel returns false and leaves
        // parent name, width and objects unchanged.
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            EXPECT_NE(dynamic_cast<TpgnInheritErrorForm*>(&d), nullptr);
            ++shown;
            return mrCancel;
        });
        EXPECT_FALSE(asked->InheritFromTemplate(path("parent.qtm")));
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(asked->ParentReport(), "");
    EXPECT_EQ(asked->FindObject("Shape1")->Width(), 7);
    EXPECT_EQ(asked->FindObject("Band1"), nullptr);

    // OK with Rename checked renames.
    {
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            // Checking the Rename button and confirming has the same effect as imRename.
            dynamic_cast<TpgnInheritErrorForm&>(d).RenameRB->setChecked(true);
            return mrOk;
        });
        EXPECT_TRUE(asked->InheritFromTemplate(path("parent.qtm")));
    }
    EXPECT_NE(asked->FindObject("Shape2"), nullptr);

    // A template cannot be its own parent.
    auto self = newReport();
    // A report whose file name is the template itself refuses to inherit from it and keeps an
    // empty parent.
    self->SetFileName(path("parent.qtm"));
    EXPECT_FALSE(self->InheritFromTemplate(path("parent.qtm")));
    EXPECT_EQ(self->ParentReport(), "");
}

} // namespace

namespace {

// Large reports find objects by name through an index: it must follow renaming, moving between
// trees and freeing exactly as a search of the tree would.
TEST_F(Report, NamesAreFoundWhateverHappensToTheObjects)
{
    auto r = newReport();
    addPage(*r, "Page1", "Band1", "Shape1");
    auto* band = r->FindObject("Band1");
    for (int i = 0; i < 100; ++i) // more than an owner scans
        (new TpgnShapeView(band))->SetName(QString("S%1").arg(i));
    // Names are matched without regard to letter case, and FindObject and FindComponent agree.
    EXPECT_EQ(r->FindObject("s42"), r->FindComponent("S42"));
    ASSERT_NE(r->FindObject("S42"), nullptr);

    TpgnComponent* s42 = r->FindObject("S42");
    // After the rename the old name finds nothing and the new name is found in any letter case.
    s42->SetName("Renamed");
    EXPECT_EQ(r->FindObject("S42"), nullptr);
    EXPECT_EQ(r->FindComponent("S42"), nullptr);
    EXPECT_EQ(r->FindObject("RENAMED"), s42);
    EXPECT_EQ(r->FindComponent("renamed"), s42);
    // A name that differs only in letter case counts as a duplicate and raises EDuplicateName.
    EXPECT_EQ(raised([&] { r->FindObject("S7")->SetName("renamed"); }).left(15), "EDuplicateName:");

    // Moved into another report's tree (the owner stays): gone from this tree's names.
    auto other = newReport();
    addPage(*other, "PageX", "BandX", "ShapeX");
    // Moving the shape into another report's tree moves its name with it, and moving it back
    // restores it.
    s42->SetParent(other->FindObject("BandX"));
    EXPECT_EQ(r->FindObject("Renamed"), nullptr);
    EXPECT_EQ(other->FindObject("Renamed"), s42);
    s42->SetParent(band);
    EXPECT_EQ(r->FindObject("Renamed"), s42);
    EXPECT_EQ(other->FindObject("Renamed"), nullptr);

    // A subtree that goes takes its names along.
    delete r->FindObject("Page1");
    EXPECT_EQ(r->FindObject("Band1"), nullptr);
    EXPECT_EQ(r->FindObject("S7"), nullptr);
    EXPECT_EQ(r->FindComponent("S7"), nullptr);
    // The freed names can be taken again, and both lookups find the new object.
    addPage(*r, "Page1", "Band1", "S7");
    EXPECT_NE(r->FindObject("S7"), nullptr);
    EXPECT_EQ(r->FindObject("S7"), r->FindComponent("S7"));
}

} // namespace
