/*
 * Exercises the report option records (engine, preview, print and report options), the common
 * error handler, the template password check and the report's data-set collections. Each test
 * changes records through setters and reads them back through getters, the property registry
 * (getOrdProp, findProperty) and the attribute text the XML serializer writes, which attributes()
 * returns. The Options fixture initializes the model before every test and holds invariant format
 * settings for the test's lifetime, so dates and zoom serialize with a fixed decimal point.
 * Message boxes and modal dialogs go through scoped hooks, so a test sees what would be shown and
 * answers it without any window; PasswordAnswer fills in and closes the password form. The
 * data-set tests depend on who owns each data set and on the order of deletes, Add calls and name
 * bindings.
 */
#include "model/pgnClass.h"
#include "model/pgnClassOptions.h"
#include "model/pgnPassw.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "model/pgnXMLSerializer.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "rtl/FormatSettings.h"
#include "tests/model/ContractStandIns.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/Raised.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

using testsupport::raised;

// A report as the option records see it, with a sorted error list.
class TOptionsReport : public modeltest::TEngineReport
{
public:
    // Passes true to the base report; the password tests rely on the gathered errors coming out
    // sorted, as their expected combined error text shows.
    TOptionsReport() : modeltest::TEngineReport(true) {}
};

// Every test gets a freshly initialized model and the same number format, whatever earlier tests
// changed.
class Options : public ::testing::Test
{
protected:
    // Runs after the fixture's members are built, so FPin is already in force when the model
    // initializes.
    void SetUp() override { pgnModelInitialize(); }
    // Scoped: the previous format settings come back when the fixture is destroyed; invariant
    // settings make CreateDate serialize as "45000.25" rather than with a local decimal comma.
    rtl::ScopedFormatSettings FPin{rtl::FormatSettings::invariant()};
};

// Returns the attribute text the serializer writes for Obj, each attribute preceded by a space;
// properties still at their declared default are left out, so an untouched engine record gives an
// empty string.
QString attributes(rtl::Persistent& Obj)
{
    // A new serializer on each call, so no error list or other state carries from one call to the
    // next.
    TpgnXMLSerializer s(nullptr);
    return s.ObjToXML(&Obj);
}

// ---- defaults ----

TEST_F(Options, DefaultsAreTheDeclaredDefaults)
{
    TpgnEngineOptions engine;
    TpgnPreviewOptions preview;
    TpgnPrintOptions print;

    // One published ordinal property of one record with its expected default; booleans and enums
    // read through getOrdProp as integers, true being 1.
    struct Case
    {
        rtl::Persistent* Obj;
        const char* Prop;
        int64_t Value;
    };
    const Case ordinals[] = {
        {&engine, "ConvertNulls", 1},        {&engine, "DoublePass", 0},
        {&engine, "MaxMemSize", 10},         {&engine, "PrintIfEmpty", 1},
        {&engine, "SilentMode", 0},          {&engine, "NewSilentMode", simMessageBoxes},
        {&engine, "UseFileCache", 0},        {&engine, "IgnoreDevByZero", 0},
        {&preview, "AllowEdit", 1},          {&preview, "Buttons", 0xFFF},
        {&preview, "DoubleBuffered", 1},     {&preview, "Maximized", 1},
        {&preview, "MDIChild", 0},           {&preview, "Modal", 1},
        {&preview, "OutlineExpand", 1},      {&preview, "OutlineVisible", 0},
        {&preview, "OutlineWidth", 120},     {&preview, "PagesInCache", 50},
        {&preview, "ShowCaptions", 0},       {&preview, "ThumbnailVisible", 0},
        {&preview, "ZoomMode", zmDefault},   {&preview, "PictureCacheInFile", 0},
        {&print, "Copies", 1},               {&print, "Collate", 1},
        {&print, "PagesOnSheet", 0},         {&print, "PrintMode", pmDefault},
        {&print, "PrintOnSheet", 0},         {&print, "PrintPages", ppAll},
        {&print, "Reverse", 0},              {&print, "ShowDialog", 1},
        {&print, "SwapPageSize", 0},         {&print, "Duplex", dmNone},
        {&print, "SplicingLine", 3},
    };
    // Streaming the property name makes a failure say which entry of the table differs.
    for (const Case& c : ordinals)
        EXPECT_EQ(rtl::getOrdProp(*c.Obj, c.Prop), c.Value) << c.Prop;
    // Zoom is a floating-point property and Printer a string, so neither goes through getOrdProp
    // and both are checked through their getters.
    EXPECT_EQ(preview.Zoom(), 1.0);
    EXPECT_EQ(print.Printer(), QStringLiteral("Default"));

    // Public, not published.
    EXPECT_TRUE(engine.DestroyForms());
    // These four engine options and RTLPreview have getters and setters but no published property,
    // so findProperty returns nullptr for them and the serializer never writes them.
    EXPECT_EQ(engine.ReportThread(), nullptr);
    EXPECT_FALSE(engine.EnableThreadSafe());
    EXPECT_TRUE(engine.UseGlobalDataSetList());
    EXPECT_TRUE(engine.TempDir().isEmpty());
    EXPECT_FALSE(preview.RTLPreview());
    EXPECT_TRUE(print.PrnOutFileName().isEmpty());
    for (const char* name : {"DestroyForms", "EnableThreadSafe", "UseGlobalDataSetList", "ReportThread"})
        EXPECT_EQ(rtl::findProperty(engine, name), nullptr) << name;
    EXPECT_EQ(rtl::findProperty(preview, "RTLPreview"), nullptr);

    // Every ordinal starts at its declared default, so a new record writes only what has none.
    EXPECT_EQ(attributes(engine), QString());
    // Zoom and Printer are written even at their starting values, unlike the ordinals, which have
    // a declared default to compare against.
    EXPECT_EQ(attributes(preview), QStringLiteral(" Zoom=\"1\""));
    EXPECT_EQ(attributes(print), QStringLiteral(" Printer=\"Default\""));
    // SwapPageSize changes the record but not its attribute text, so it is not persisted through
    // templates.
    print.SetSwapPageSize(true);
    EXPECT_EQ(attributes(print), QStringLiteral(" Printer=\"Default\"")); // never stored

    TpgnReportOptions report;
    // TDateTime counts days, so 1.0 / 24 / 60 is one minute: the creation date must lie within a
    // minute of now.
    const rtl::TDateTime now = rtl::Now();
    EXPECT_NEAR(report.CreateDate(), now, 1.0 / 24 / 60);
    // A new record starts with its last change equal to its creation.
    EXPECT_EQ(report.LastChange(), report.CreateDate());
    EXPECT_TRUE(report.IsFMXReport());
    EXPECT_FALSE(report.Compressed());
    EXPECT_FALSE(report.Info());
    EXPECT_TRUE(report.Picture()->IsEmpty());
    EXPECT_EQ(report.Description().Count(), 0);
    QStringList names;
    // The expected list is the published order, not alphabetical: Name comes after InitString and
    // IsFMXReport is last; ConnectionName, Info and the two other passwords are absent.
    for (const rtl::PropInfo* p : TpgnReportOptions::staticClassInfo().Properties())
        names << p->Name;
    EXPECT_EQ(names, QStringList({"Author", "Compressed", "CreateDate", "Description", "InitString", "Name",
                                  "LastChange", "Password", "Picture", "VersionBuild", "VersionMajor", "VersionMinor",
                                  "VersionRelease", "IsFMXReport"}));
}

// SilentMode is true only for simSilent; simReThrow reads as false just like simMessageBoxes.
TEST_F(Options, SilentModeIsABooleanViewOfNewSilentMode)
{
    TpgnEngineOptions o;
    struct Case
    {
        TpgnSilentMode Mode;
        bool Silent;
    };
    for (const Case& c : {Case{simMessageBoxes, false}, Case{simSilent, true}, Case{simReThrow, false}}) {
        o.SetNewSilentMode(c.Mode);
        EXPECT_EQ(o.SilentMode(), c.Silent) << c.Mode;
    }
    // Setting SilentMode overwrites simReThrow: true gives simSilent, false gives simMessageBoxes.
    o.SetNewSilentMode(simReThrow);
    o.SetSilentMode(true);
    EXPECT_EQ(o.NewSilentMode(), simSilent);
    o.SetNewSilentMode(simReThrow);
    o.SetSilentMode(false);
    EXPECT_EQ(o.NewSilentMode(), simMessageBoxes);

    // Read from a template in either form.
    TpgnXMLSerializer s(nullptr);
    // XMLToObj takes attribute text without the leading space; the boolean SilentMode attribute
    // still sets NewSilentMode.
    s.XMLToObj(QStringLiteral("SilentMode=\"True\""), &o);
    EXPECT_EQ(o.NewSilentMode(), simSilent);
    s.XMLToObj(QStringLiteral("NewSilentMode=\"simReThrow\""), &o);
    EXPECT_EQ(o.NewSilentMode(), simReThrow);
    // Only NewSilentMode is written back, so an older template with SilentMode is upgraded on its
    // next save.
    EXPECT_EQ(attributes(o), QStringLiteral(" NewSilentMode=\"simReThrow\""));
}

// ---- Clear and Assign ----

TEST_F(Options, EngineOptionsClearAndAssign)
{
    // Every option is moved off its default so the checks below can tell copied values from
    // untouched ones.
    TpgnEngineOptions src;
    src.SetConvertNulls(false);
    src.SetDestroyForms(false);
    src.SetDoublePass(true);
    src.SetMaxMemSize(99);
    src.SetPrintIfEmpty(false);
    src.SetEnableThreadSafe(true);
    src.SetNewSilentMode(simReThrow);
    src.SetTempDir("/tmp/x");
    src.SetUseFileCache(true);
    src.SetUseGlobalDataSetList(false);
    src.SetIgnoreDevByZero(true);

    TpgnEngineOptions dst;
    // Assign copies the published options and TempDir; the three other public-only options keep
    // dst's defaults.
    dst.Assign(&src);
    EXPECT_FALSE(dst.ConvertNulls());
    EXPECT_TRUE(dst.DoublePass());
    EXPECT_EQ(dst.MaxMemSize(), 99);
    EXPECT_FALSE(dst.PrintIfEmpty());
    EXPECT_EQ(dst.NewSilentMode(), simReThrow);
    EXPECT_EQ(dst.TempDir(), "/tmp/x");
    EXPECT_TRUE(dst.UseFileCache());
    EXPECT_TRUE(dst.IgnoreDevByZero());
    // Not copied.
    EXPECT_TRUE(dst.DestroyForms());
    EXPECT_FALSE(dst.EnableThreadSafe());
    EXPECT_TRUE(dst.UseGlobalDataSetList());

    // Clear resets only ConvertNulls, DoublePass and IgnoreDevByZero among the options checked
    // here; MaxMemSize, NewSilentMode and UseFileCache keep what Assign gave.
    src.Clear();
    EXPECT_TRUE(src.ConvertNulls());
    EXPECT_FALSE(src.DoublePass());
    EXPECT_FALSE(src.IgnoreDevByZero());
    EXPECT_EQ(src.MaxMemSize(), 99); // the rest stays
    EXPECT_EQ(src.NewSilentMode(), simReThrow);
    EXPECT_TRUE(src.UseFileCache());

    // Another class: nothing happens, nothing is raised.
    TpgnPrintOptions other;
    // raised returns an empty string when the call throws nothing; a record of another class or a
    // null source is ignored and dst keeps its values.
    EXPECT_EQ(raised([&] { dst.Assign(&other); }), QString());
    EXPECT_EQ(raised([&] { dst.Assign(nullptr); }), QString());
    EXPECT_EQ(dst.MaxMemSize(), 99);
}

TEST_F(Options, PreviewOptionsClearAndAssign)
{
    // Every preview option, including the unpublished RTLPreview, is moved off its default.
    TpgnPreviewOptions src;
    src.SetAllowEdit(false);
    src.SetButtons({pbPrint, pbClose});
    src.SetDoubleBuffered(false);
    src.SetMaximized(false);
    src.SetMDIChild(true);
    src.SetModal(false);
    src.SetOutlineExpand(false);
    src.SetOutlineVisible(true);
    src.SetOutlineWidth(200);
    src.SetPagesInCache(7);
    src.SetShowCaptions(true);
    src.SetThumbnailVisible(true);
    src.SetZoom(2.5);
    src.SetZoomMode(zmManyPages);
    src.SetPictureCacheInFile(true);
    src.SetRTLPreview(true);

    TpgnPreviewOptions dst;
    dst.Assign(&src);
    // Comparing the two attribute texts checks every published preview option in one step.
    EXPECT_EQ(attributes(dst), attributes(src));
    // RTLPreview is copied although it is not published, unlike the engine's public-only options.
    EXPECT_TRUE(dst.RTLPreview());
    EXPECT_EQ(dst.Buttons(), TpgnPreviewButtons({pbPrint, pbClose}));

    // Clear resets the outline, thumbnail and page-cache options; editing, zoom, captions and
    // RTLPreview keep their values.
    src.Clear();
    EXPECT_TRUE(src.OutlineExpand());
    EXPECT_FALSE(src.OutlineVisible());
    EXPECT_EQ(src.OutlineWidth(), 120);
    EXPECT_EQ(src.PagesInCache(), 50);
    EXPECT_FALSE(src.ThumbnailVisible());
    // Kept.
    EXPECT_FALSE(src.AllowEdit());
    EXPECT_EQ(src.Zoom(), 2.5);
    EXPECT_EQ(src.ZoomMode(), zmManyPages);
    EXPECT_TRUE(src.ShowCaptions());
    EXPECT_TRUE(src.RTLPreview());
}

TEST_F(Options, PrintOptionsClearAndAssign)
{
    // Builds a print record with every option changed, on the heap so the same record can be
    // assigned from and then cleared.
    auto modified = [] {
        auto o = std::make_unique<TpgnPrintOptions>();
        o->SetCopies(3);
        o->SetCollate(false);
        o->SetPageNumbers("1,3-5");
        o->SetPagesOnSheet(4);
        o->SetPrinter("Laser");
        o->SetPrintMode(pmJoin);
        o->SetPrintOnSheet(9);
        o->SetPrintPages(ppEven);
        o->SetReverse(true);
        o->SetShowDialog(false);
        o->SetSwapPageSize(true);
        o->SetPrnOutFileName("out.prn");
        o->SetDuplex(dmVertical);
        o->SetSplicingLine(7);
        return o;
    };
    auto src = modified();
    TpgnPrintOptions dst;
    // Assign copies the page selection, printer, mode and dialog options but not PagesOnSheet,
    // SwapPageSize, PrnOutFileName or Duplex, which keep dst's starting values.
    dst.Assign(src.get());
    EXPECT_EQ(dst.Copies(), 3);
    EXPECT_FALSE(dst.Collate());
    EXPECT_EQ(dst.PageNumbers(), "1,3-5");
    EXPECT_EQ(dst.Printer(), "Laser");
    EXPECT_EQ(dst.PrintMode(), pmJoin);
    EXPECT_EQ(dst.PrintOnSheet(), 9);
    EXPECT_EQ(dst.PrintPages(), ppEven);
    EXPECT_TRUE(dst.Reverse());
    EXPECT_FALSE(dst.ShowDialog());
    EXPECT_EQ(dst.SplicingLine(), 7);
    // Not copied.
    EXPECT_EQ(dst.PagesOnSheet(), 0);
    EXPECT_FALSE(dst.SwapPageSize());
    EXPECT_TRUE(dst.PrnOutFileName().isEmpty());
    EXPECT_EQ(dst.Duplex(), dmNone);

    // After Clear the published options match a new record; SwapPageSize is set on the fresh one
    // only to mirror src, since it never appears in the text.
    src->Clear();
    TpgnPrintOptions fresh;
    fresh.SetSwapPageSize(true);
    EXPECT_EQ(attributes(*src), attributes(fresh));
    // Clear leaves SwapPageSize and the output file name alone but puts Duplex back to dmNone.
    EXPECT_TRUE(src->SwapPageSize()); // not reset
    EXPECT_EQ(src->PrnOutFileName(), "out.prn");
    EXPECT_EQ(src->Duplex(), dmNone);
}

TEST_F(Options, PrintOptionsClearTakesTheDefaultPrinterFromTheStringTables)
{
    // pgnResources is shared by every test, so the string is saved and put back before the test
    // ends.
    const QString saved = pgnResources().Get("prDefault");
    // The constructor takes its printer name from the prDefault resource string, so the changed
    // string shows up at once.
    pgnResources().Add("prDefault", "Standard");
    TpgnPrintOptions o;
    EXPECT_EQ(o.Printer(), "Standard");
    pgnResources().Add("prDefault", saved);
    // Clear reads the string table again rather than reusing what the constructor saw.
    o.Clear();
    EXPECT_EQ(o.Printer(), "Default");
}

// Setting an empty name reads back as the default printer's name, and that name is what a template
// stores and restores.
TEST_F(Options, AnEmptyPrinterNameIsTheCurrentPrinterAndReadsBackSo)
{
    TpgnPrintOptions o;
    o.SetPrinter("Laser");
    o.SetPrinter("");
    EXPECT_EQ(o.Printer(), "Default");
    TpgnPrintOptions read;
    // Starts from another printer so the check proves the value came from the attribute text.
    read.SetPrinter("Laser");
    TpgnXMLSerializer(nullptr).XMLToObj(attributes(o), &read);
    EXPECT_EQ(read.Printer(), "Default");
    EXPECT_EQ(attributes(read), attributes(o));
}

TEST_F(Options, ReportOptionsClearWithAndWithoutInfo)
{
    // Runs the same set-up twice; Info decides whether Clear keeps the descriptive options.
    for (bool info : {false, true}) {
        TpgnReportOptions o;
        o.SetAuthor("Ann");
        o.SetCompressed(true);
        o.SetConnectionName("conn");
        o.SetCreateDate(100);
        o.Description().SetText("line 1\nline 2\n");
        o.SetInitString("init");
        o.SetName("Sales");
        o.SetLastChange(200);
        o.SetPassword("pw");
        o.SetPrevPassword("pw");
        o.SetHiddenPassword("hidden");
        // A 4 by 3 bitmap, so a kept picture can be recognised by its width of 4.
        TBitmap bmp(4, 3);
        o.SetPicture(&bmp);
        o.SetVersionBuild("1");
        o.SetVersionMajor("2");
        o.SetVersionMinor("3");
        o.SetVersionRelease("4");
        o.SetIsFMXReport(false);
        // Set last, just before Clear, which reads it.
        o.SetInfo(info);
        o.Clear();

        // Always emptied.
        EXPECT_TRUE(o.ConnectionName().isEmpty());
        EXPECT_TRUE(o.InitString().isEmpty());
        EXPECT_TRUE(o.Name().isEmpty());
        EXPECT_TRUE(o.Password().isEmpty());
        EXPECT_TRUE(o.PrevPassword().isEmpty());
        // Never touched.
        EXPECT_EQ(o.HiddenPassword(), "hidden");
        EXPECT_FALSE(o.IsFMXReport());
        // The descriptive options.
        if (info) {
            EXPECT_EQ(o.Author(), "Ann");
            EXPECT_TRUE(o.Compressed());
            EXPECT_EQ(o.CreateDate(), 100);
            EXPECT_EQ(o.Description().Count(), 2);
            EXPECT_EQ(o.LastChange(), 200);
            EXPECT_EQ(o.Picture()->Width(), 4);
            EXPECT_EQ(o.VersionRelease(), "4");
        } else {
            EXPECT_TRUE(o.Author().isEmpty());
            EXPECT_FALSE(o.Compressed());
            // Without Info, Clear stamps both dates with the current time, to within one minute.
            EXPECT_NEAR(o.CreateDate(), rtl::Now(), 1.0 / 24 / 60);
            EXPECT_EQ(o.Description().Count(), 0);
            EXPECT_NEAR(o.LastChange(), rtl::Now(), 1.0 / 24 / 60);
            EXPECT_TRUE(o.Picture()->IsEmpty());
            EXPECT_TRUE(o.VersionBuild().isEmpty() && o.VersionMajor().isEmpty() && o.VersionMinor().isEmpty() &&
                        o.VersionRelease().isEmpty());
        }
    }
}

TEST_F(Options, ReportOptionsAssignCopiesTheDescriptiveOptionsAndThePicture)
{
    TpgnReportOptions src;
    src.SetAuthor("Ann");
    src.SetCompressed(true);
    src.SetConnectionName("conn");
    src.SetCreateDate(100);
    src.Description().SetText("about\n");
    src.SetInitString("init");
    src.SetName("Sales");
    src.SetLastChange(200);
    src.SetPassword("pw");
    src.SetPrevPassword("prev");
    src.SetHiddenPassword("hidden");
    src.SetInfo(true);
    src.SetIsFMXReport(false);
    src.SetVersionBuild("1");
    src.SetVersionMajor("2");
    src.SetVersionMinor("3");
    src.SetVersionRelease("4");
    TBitmap bmp(2, 2);
    // Fills the whole bitmap with one pixel value, which the checks below compare against.
    bmp.Clear(0xFF112233);
    src.SetPicture(&bmp);
    // Repainting the source bitmap after SetPicture leaves the record's pixel unchanged, so
    // SetPicture copies the image.
    bmp.Clear(0xFFFFFFFF); // the record holds its own copy
    EXPECT_EQ(src.Picture()->Image().pixel(1, 1), 0xFF112233u);

    TpgnReportOptions dst;
    dst.Assign(&src);
    // dst keeps its default IsFMXReport of true; src is set to true next so the attribute
    // comparison is not thrown off by it.
    EXPECT_TRUE(dst.IsFMXReport()); // not copied
    src.SetIsFMXReport(true);
    EXPECT_EQ(attributes(dst).toStdString(), attributes(src).toStdString());
    EXPECT_EQ(dst.Picture()->Image().pixel(0, 0), 0xFF112233u);
    // Each record owns a separate picture object even after Assign.
    EXPECT_NE(dst.Picture(), src.Picture());
    // Not copied.
    EXPECT_TRUE(dst.ConnectionName().isEmpty());
    EXPECT_TRUE(dst.PrevPassword().isEmpty());
    EXPECT_TRUE(dst.HiddenPassword().isEmpty());
    EXPECT_FALSE(dst.Info());

    // Copying an empty picture empties it.
    TpgnReportOptions empty;
    // The assigned picture replaces dst's even when it is empty.
    dst.Assign(&empty);
    EXPECT_TRUE(dst.Picture()->IsEmpty());
}

TEST_F(Options, ReportOptionsSurviveATemplateRoundTrip)
{
    TpgnReportOptions src;
    // Quotes and angle brackets check that the author is escaped on writing and restored on
    // reading.
    src.SetAuthor("Ann \"A\" <B>");
    src.SetCreateDate(45000.25);
    src.SetLastChange(45001.5);
    src.Description().SetText("one\ntwo\n");
    src.SetPassword("pw");
    src.SetVersionMajor("2");
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF00FF00);
    image.setPixel(2, 1, 0xFF0000FF);
    TBitmap bmp;
    bmp.Assign(image);
    src.SetPicture(&bmp);

    const QString text = attributes(src);
    // Special characters become numeric character references, and Author is written first, before
    // CreateDate.
    EXPECT_TRUE(text.startsWith(" Author=\"Ann &#34;A&#34; &#60;B&#62;\" CreateDate=\"45000.25\"")) << text.toStdString();
    // The picture is not an attribute of its own; it travels inside a PropData attribute.
    EXPECT_TRUE(text.contains(" PropData=\"")) << text.toStdString();

    TpgnReportOptions dst;
    TpgnXMLSerializer s(nullptr);
    // mid(1) drops the leading space that ObjToXML puts before the first attribute.
    s.XMLToObj(text.mid(1), &dst);
    EXPECT_EQ(s.Errors().Count(), 0);
    // Reading and writing again gives the same text, picture data included.
    EXPECT_EQ(attributes(dst), text);
    EXPECT_EQ(dst.Author(), src.Author());
    EXPECT_EQ(dst.Description().Text(), "one\ntwo\n");
    EXPECT_EQ(dst.Picture()->Width(), 3);
    EXPECT_EQ(dst.Picture()->Image().pixel(2, 1), 0xFF0000FFu);
    EXPECT_EQ(dst.Picture()->Image().pixel(0, 0), 0xFF00FF00u);

    // Without a picture there is no data; data that is no picture keeps the picture.
    TpgnReportOptions plain;
    EXPECT_FALSE(attributes(plain).contains("PropData"));
    // The raw defined-property bytes that PropData carries as upper-case hex, built by hand below
    // from the same bytes.
    QByteArray data = rtl::WriteDefinedProperties(src, nullptr, nullptr);
    // ASSERT_GT stops the test if "PNG" is missing (index -1) and needs at least one byte before
    // it.
    const qsizetype png = data.indexOf("PNG");
    ASSERT_GT(png, 0);
    // Overwriting the first letter of the image signature leaves data that no longer reads as a
    // picture.
    data[png] = 'X';
    s.XMLToObj(QStringLiteral("PropData=\"") + QString::fromLatin1(data.toHex().toUpper()) + "\"", &dst);
    // The unreadable data leaves dst's earlier 3-wide picture and its pixels in place.
    EXPECT_EQ(dst.Picture()->Width(), 3);
    EXPECT_EQ(dst.Picture()->Image().pixel(2, 1), 0xFF0000FFu);
}

// ---- the error handler and the template password ----

TEST_F(Options, CommonErrorHandlerFollowsTheSilentMode)
{
    TOptionsReport report;
    std::vector<QString> shown;
    // Replaces the message box for the scope: every request must be an error box, its text is
    // recorded and it is answered with OK.
    platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& r) {
        EXPECT_EQ(r.Type, mtError);
        shown.push_back(r.Text);
        return mrOk;
    });

    // The default mode, simMessageBoxes, shows the text in a box.
    pgnCommonErrorHandler(&report, "boxed");
    report.EngineOptions()->SetNewSilentMode(simSilent);
    // simSilent neither shows nor raises anything.
    pgnCommonErrorHandler(&report, "silent");
    report.EngineOptions()->SetNewSilentMode(simReThrow);
    // simReThrow raises the text; raised puts the exception class name and ": " before the
    // message.
    EXPECT_EQ(raised([&] { pgnCommonErrorHandler(&report, "thrown"); }), "Exception: thrown");
    // With no report there are no engine options to consult, so the text is shown in a box.
    pgnCommonErrorHandler(nullptr, "no report");
    EXPECT_EQ(shown, std::vector<QString>({"boxed", "no report"}));
    // pgnReportComponent gives the report as its component base and passes nullptr through.
    EXPECT_EQ(pgnReportComponent(&report), static_cast<TpgnComponent*>(&report));
    EXPECT_EQ(pgnReportComponent(nullptr), nullptr);
}

// Answers the password form: types Text and presses OK (or Cancel), counting the forms shown.
struct PasswordAnswer
{
    // The text typed into the password field.
    QString Text;
    // Whether OK or Cancel is pressed after typing.
    bool Ok = true;
    // How many times the form was shown, so tests can tell whether CheckPassword asked at all.
    int Shown = 0;

    // The returned hook captures this, so the PasswordAnswer must outlive the scoped hook using
    // it; the tests declare it first.
    platform::ModalDialogHook Hook()
    {
        return [this](QDialog& d) {
            ++Shown;
            auto* form = dynamic_cast<TpgnPasswordForm*>(&d);
            EXPECT_NE(form, nullptr);
            form->PasswordE->setText(Text);
            (Ok ? form->OkB : form->CancelB)->click();
            // Pressing OK or Cancel sets the dialog's result, which is handed back as the modal
            // result.
            return static_cast<TModalResult>(d.result());
        };
    }
};

TEST_F(Options, PasswordIsAskedOnlyWhenNeeded)
{
    TOptionsReport report;
    struct Case
    {
        const char* Password;
        const char* Prev;
        const char* Hidden;
    };
    // An empty password, the one accepted last and the one the host supplied open at once.
    for (const Case& c : {Case{"", "", ""}, Case{"", "x", "y"}, Case{"pw", "pw", ""}, Case{"pw", "", "pw"}}) {
        // The cases: no password at all, an empty password whatever the others hold, a password
        // equal to the one accepted last, and one equal to the hidden password.
        TpgnReportOptions o(&report);
        o.SetPassword(c.Password);
        o.SetPrevPassword(c.Prev);
        o.SetHiddenPassword(c.Hidden);
        // Answers wrong text and Cancel, so CheckPassword would fail if it asked; Shown staying 0
        // proves it did not.
        PasswordAnswer answer{"wrong", false};
        platform::ScopedModalDialogHook hook(answer.Hook());
        EXPECT_TRUE(o.CheckPassword()) << c.Password << "/" << c.Prev << "/" << c.Hidden;
        EXPECT_EQ(answer.Shown, 0);
    }
    // Opening without a prompt adds nothing to the report's errors.
    EXPECT_EQ(report.Errors().Count(), 0);

    // The right text: accepted and remembered, so reloading does not ask again.
    TpgnReportOptions o(&report);
    o.SetPassword("s3cret");
    PasswordAnswer answer{"s3cret"};
    platform::ScopedModalDialogHook hook(answer.Hook());
    // The right text is accepted and stored as PrevPassword, so the second call matches it without
    // showing the form.
    EXPECT_TRUE(o.CheckPassword());
    EXPECT_EQ(o.PrevPassword(), "s3cret");
    EXPECT_TRUE(o.CheckPassword());
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(report.Errors().Count(), 0);
}

TEST_F(Options, WrongPasswordOrCancelIsReportedWithoutThePassword)
{
    struct Case
    {
        const char* Typed;
        bool Ok;
    };
    // Wrong text, the right text in another case, a blank more, and Cancel with the right text.
    for (const Case& c : {Case{"guess", true}, Case{"S3CRET", true}, Case{"s3cret ", true}, Case{"s3cret", false}}) {
        // A new report for each case keeps the error list to this case's one message.
        TOptionsReport report;
        TpgnReportOptions o(&report);
        o.SetPassword("s3cret");
        PasswordAnswer answer{c.Typed, c.Ok};
        platform::ScopedModalDialogHook hook(answer.Hook());
        std::vector<QString> shown;
        // Records caption and text of each box so the exact message can be compared.
        platform::ScopedMessageBoxHook boxes([&](const platform::MessageBoxRequest& r) {
            shown.push_back(r.Caption + "|" + r.Text);
            return mrOk;
        });

        EXPECT_FALSE(o.CheckPassword()) << c.Typed;
        EXPECT_EQ(answer.Shown, 1);
        // A failed check leaves PrevPassword empty, so the next load asks again.
        EXPECT_TRUE(o.PrevPassword().isEmpty());
        EXPECT_EQ(report.Errors().Text(), "Invalid password\n");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "Error|The following error(s) have occured:\r\nInvalid password\n");
        // Neither the real password, in any case, nor the typed text appears in the message.
        EXPECT_FALSE(shown[0].contains("s3cret", Qt::CaseInsensitive));
        EXPECT_FALSE(shown[0].contains(c.Typed));
    }

    // The errors already gathered go with it, sorted; with simReThrow the text is raised.
    TOptionsReport report;
    // Added out of order; the raised text lists them sorted, with Invalid password between them.
    report.Errors().Add("Zebra missing");
    report.Errors().Add("Apple missing");
    // With simReThrow the combined error text is raised instead of shown, so no message-box hook
    // is needed.
    report.EngineOptions()->SetNewSilentMode(simReThrow);
    TpgnReportOptions o(&report);
    o.SetPassword("s3cret");
    PasswordAnswer answer{"nope", true};
    platform::ScopedModalDialogHook hook(answer.Hook());
    EXPECT_EQ(raised([&] { o.CheckPassword(); }),
              "Exception: The following error(s) have occured:\r\nApple missing\nInvalid password\nZebra missing\n");
}

TEST_F(Options, PasswordCannotBeAskedOutsideTheApplicationThread)
{
    TOptionsReport report;
    // simReThrow turns the failure into an rtl::Exception thrown on the worker thread.
    report.EngineOptions()->SetNewSilentMode(simReThrow);
    TpgnReportOptions o(&report);
    o.SetPassword("s3cret");
    PasswordAnswer answer{"s3cret"};
    platform::ScopedModalDialogHook hook(answer.Hook());

    QString outcome;
    bool result = true;
    // The exception is caught inside the thread function, because one escaping a std::thread
    // function ends the program through std::terminate.
    std::thread worker([&] {
        try {
            result = o.CheckPassword();
        } catch (const rtl::Exception& e) {
            result = false;
            // message() is the bare text, without the class-name prefix that raised adds.
            outcome = e.message();
        }
    });
    // join before the checks, so result and outcome are no longer written by the worker.
    worker.join();
    EXPECT_FALSE(result);
    // The form is never shown off the application thread; the check fails with the same error as a
    // wrong password.
    EXPECT_EQ(answer.Shown, 0);
    EXPECT_EQ(outcome, "The following error(s) have occured:\r\nInvalid password\n");
}

// ---- data-set collections ----

class TCountingDataSet : public TpgnUserDataSet
{
public:
    // Counts how often the collection calls Initialize and Finalize on it.
    explicit TCountingDataSet(rtl::Component* AOwner) : TpgnUserDataSet(AOwner) {}
    void Initialize() override { ++Initialized; }
    void Finalize() override { ++Finalized; }
    int Initialized = 0;
    int Finalized = 0;
};

TEST_F(Options, DataSetsFindAddDelete)
{
    TOptionsReport report;
    // Both data sets are created with the report as owner.
    auto* orders = new TCountingDataSet(&report);
    orders->SetUserName("Orders");
    auto* items = new TCountingDataSet(&report);
    items->SetUserName("Items");

    TpgnReportDataSets list(&report);
    EXPECT_EQ(list.Report(), &report);
    // Add returns the new item, which takes its name from the data set's user name and points back
    // at its collection.
    TpgnDataSetItem* a = list.Add(orders);
    EXPECT_EQ(a->DataSet(), orders);
    EXPECT_EQ(a->DataSetName(), "Orders");
    EXPECT_EQ(a->DataSets(), &list);
    // An item without a data set whose stored name matches is never found by name.
    TpgnDataSetItem* stale = list.Add(nullptr);
    TpgnDataSetItem* b = list.Add(items);
    EXPECT_EQ(list.Count(), 3);

    EXPECT_EQ(list.Find(orders), a);
    EXPECT_EQ(list.Find(items), b);
    // Searching for a null data set returns the item whose data set is null.
    EXPECT_EQ(list.Find(static_cast<TpgnDataSet*>(nullptr)), stale);
    // Name search ignores case.
    EXPECT_EQ(list.Find(QStringLiteral("iTeMs")), b);
    EXPECT_EQ(list.Find(QStringLiteral("Nothing")), nullptr);

    // The user name follows the data set.
    orders->SetUserName("Orders2");
    EXPECT_EQ(a->DataSetName(), "Orders2");
    EXPECT_EQ(list.Find(QStringLiteral("Orders2")), a);

    // Deleting an unknown name changes nothing; a matching name, in any case, removes that item
    // and keeps the others' order.
    list.Delete(QStringLiteral("Nothing"));
    EXPECT_EQ(list.Count(), 3);
    list.Delete(QStringLiteral("ORDERS2"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), stale);
    EXPECT_EQ(list.Items(1), b);

    // An item whose data set went, or that only names one no data set has, is deleted by that
    // name (a host mends its report so), after a live one of the name.
    auto* gone = new TCountingDataSet(&report);
    gone->SetUserName("Gone");
    list.Add(gone);
    list.Add(nullptr)->SetDataSetName(QStringLiteral("Absent"));
    auto* again = new TCountingDataSet(&report);
    again->SetUserName("Gone");
    // Deleting gone empties its item but leaves the name "Gone" stored on it, beside the live item
    // again of the same name.
    delete gone;
    TpgnDataSetItem* live = list.Add(again);
    EXPECT_EQ(list.Find(QStringLiteral("Gone")), live);
    // The live item of the name goes first (five items to four); the emptied one then is not found
    // by name.
    list.Delete(QStringLiteral("gone"));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Find(QStringLiteral("Gone")), nullptr);
    // A second Delete of the name removes the emptied item, and Delete also removes the item that
    // only stores "Absent"; the last Delete finds nothing.
    list.Delete(QStringLiteral("GONE"));
    list.Delete(QStringLiteral("absent"));
    list.Delete(QStringLiteral("Gone"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), stale);
    EXPECT_EQ(list.Items(1), b);
    delete again;

    // Initialize tells each data set its report first; items without one are skipped.
    orders->SetReportRef(nullptr);
    list.Initialize();
    // items is told its report before Initialize runs; the stale item has no data set and is
    // skipped.
    EXPECT_EQ(items->Initialized, 1);
    EXPECT_EQ(items->ReportRef(), &report);
    EXPECT_EQ(orders->Initialized, 0);
    list.Finalize();
    EXPECT_EQ(items->Finalized, 1);
    // An index past the end raises an EListError; left(10) compares just the class name.
    EXPECT_EQ(raised([&] { list.Items(5); }).left(10), "EListError");
}

TEST_F(Options, DataSetNameIsResolvedThroughTheReport)
{
    TOptionsReport report;
    auto* orders = new TpgnUserDataSet(&report);
    orders->SetUserName("OrdersX");
    auto* enabled = new TpgnUserDataSet(&report);
    enabled->SetUserName("EnabledX");
    // Added to the report's own list of enabled data sets, used once the report stops using the
    // global list.
    report.EnabledDataSets.push_back(enabled);

    TpgnReportDataSets list(&report);
    TpgnDataSetItem* item = list.Add(nullptr);

    // The global registry by default.
    item->SetDataSetName("ordersx");
    EXPECT_EQ(item->DataSet(), orders);
    EXPECT_EQ(item->DataSetName(), "OrdersX");
    // An empty name clears the data set.
    item->SetDataSetName("");
    EXPECT_EQ(item->DataSet(), nullptr);
    EXPECT_EQ(item->DataSetName(), "");
    // The report's enabled list when it does not use the global one.
    report.UseGlobalList = false;
    item->SetDataSetName("OrdersX");
    EXPECT_EQ(item->DataSet(), nullptr);
    EXPECT_EQ(item->DataSetName(), "OrdersX"); // the stored name
    item->SetDataSetName("EnabledX");
    EXPECT_EQ(item->DataSet(), enabled);

    // Without a report the name is only stored.
    TpgnReportDataSets orphan(nullptr);
    TpgnDataSetItem* lone = orphan.Add(orders);
    lone->SetDataSetName("EnabledX");
    EXPECT_EQ(lone->DataSet(), orders);
    // While a data set is bound its user name wins over the stored name.
    EXPECT_EQ(lone->DataSetName(), "OrdersX");

    // Both are published: the serializer writes the reference and the name.
    TpgnXMLSerializer s(nullptr);
    // With the report as owner the serializer writes the bound data set as a reference by its
    // component Name, next to the user name.
    s.SetOwner(&report);
    orders->SetName("Orders1");
    EXPECT_EQ(s.ObjToXML(lone), " DataSet=\"Orders1\" DataSetName=\"OrdersX\"");
}

// What a list holds: each item's data set by user name, or "-" and the stored name for an item whose
// data set has been freed or that no data set has the name of.
QStringList dataSetItems(const TpgnReportDataSets& List)
{
    QStringList result;
    for (int i = 0; i < List.Count(); ++i) {
        const TpgnDataSetItem* item = List.Items(i);
        const TpgnDataSet* ds = item->DataSet();
        // A bound item must never also be marked as having lost its data set.
        if (ds) {
            EXPECT_FALSE(item->DataSetFreed()) << i;
        }
        // Bound items show the data set's user name; empty ones show "-" and the name they kept.
        result << (ds ? ds->UserName() : QStringLiteral("-") + item->DataSetName());
    }
    return result;
}

TEST_F(Options, FreedDataSetEmptiesItsItemsWhoeverOwnsItAndTheNextBuildBindsTheirNamesAgain)
{
    TOptionsReport report;
    // Calls go through the TpgnReport base, so its own EnabledDataSets() is used rather than the
    // derived class's list.
    TpgnReport& root = report; // the stand-in hides EnabledDataSets() behind a list of its own
    TpgnReportDataSets orphan(nullptr);
    // Owned by the report, by the host and by none: only the report hears of its own going.
    rtl::Component host(nullptr);
    // Sets the component Name and returns the data set, so each can be made and named in one
    // expression.
    auto named = [](TpgnUserDataSet* DataSet, const QString& Name) {
        DataSet->SetName(Name);
        return DataSet;
    };
    auto* owned = named(new TpgnUserDataSet(&report), "Owned");
    auto* hosted = named(new TpgnUserDataSet(&host), "Hosted");
    // Created with no owner and released from the unique_ptr, so the test deletes it by hand
    // below.
    auto* loose = named(std::make_unique<TpgnUserDataSet>(nullptr).release(), "Loose");
    auto* kept = named(new TpgnUserDataSet(&report), "Kept");
    // The report's two lists and a collection with no report get the same five items, owned added
    // twice.
    const std::vector<TpgnReportDataSets*> lists{root.DataSets(), root.EnabledDataSets(), &orphan};
    for (TpgnReportDataSets* list : lists) {
        list->Add(owned);
        list->Add(hosted);
        list->Add(kept);
        list->Add(loose);
        list->Add(owned); // twice
    }
    delete owned;
    delete hosted;
    delete loose;
    // The report dropped its own data set's items as it went; every other item is empty and keeps
    // its name, found neither by that name nor as a data set.
    const QStringList empty{"-Hosted", "Kept", "-Loose"};
    EXPECT_EQ(dataSetItems(*root.DataSets()), empty);
    EXPECT_EQ(dataSetItems(*root.EnabledDataSets()), empty);
    // The orphan collection cannot hear of the report's data sets, so its owned items are emptied
    // like the others, not removed.
    EXPECT_EQ(dataSetItems(orphan), QStringList({"-Owned", "-Hosted", "Kept", "-Loose", "-Owned"}));
    for (TpgnReportDataSets* list : lists) {
        // An emptied item is not found by its old name, while kept stays found by pointer in every
        // list.
        EXPECT_EQ(list->Find(QStringLiteral("Hosted")), nullptr);
        ASSERT_NE(list->Find(kept), nullptr);
        EXPECT_EQ(list->Find(kept)->DataSet(), kept);
    }

    // They stay with their names, as the template keeps them: the binding every build begins with
    // looks each name up again and gives those no data set has, once each.
    EXPECT_EQ(root.BindDataSetNames(), QStringList({"Hosted", "Loose"}));
    EXPECT_EQ(dataSetItems(*root.DataSets()), empty);
    EXPECT_EQ(dataSetItems(*root.EnabledDataSets()), empty);
    // A data set of a freed one's name, made since, is what it finds.
    auto* hostedAgain = named(new TpgnUserDataSet(&host), "Hosted");
    // The next binding rebinds Hosted in both report lists; only Loose is still unbound.
    EXPECT_EQ(root.BindDataSetNames(), QStringList({"Loose"}));
    EXPECT_EQ(dataSetItems(*root.DataSets()), QStringList({"Hosted", "Kept", "-Loose"}));
    EXPECT_EQ(root.DataSets()->Items(0)->DataSet(), hostedAgain);
    EXPECT_EQ(root.EnabledDataSets()->Items(0)->DataSet(), hostedAgain);
    // Deleting it empties the rebound items again, as the checks further down show.
    delete hostedAgain;
    // The orphan collection is untouched by the report's bindings and still holds five items.
    EXPECT_EQ(orphan.Count(), 5);

    // An item set afterwards is emptied too; its name looked up again never gives the freed data set
    // back, and finds the next one of that name.
    TpgnDataSetItem* late = root.DataSets()->Add(named(new TpgnUserDataSet(&host), "Late"));
    // Freed through the item's own pointer; the item is emptied like the others.
    delete late->DataSet();
    EXPECT_EQ(dataSetItems(*root.DataSets()), QStringList({"-Hosted", "Kept", "-Loose", "-Late"}));
    late->SetDataSetName("Late");
    EXPECT_EQ(late->DataSet(), nullptr);
    // After a failed lookup the item is only unbound, not marked freed, like a name read from a
    // template.
    EXPECT_FALSE(late->DataSetFreed()); // a name not found, as in a template: the build reports it
    auto* again = named(new TpgnUserDataSet(&host), "Late");
    late->SetDataSetName("Late");
    EXPECT_EQ(late->DataSet(), again);

    // A data set made where a freed one was is another: the item stays empty.
    alignas(TpgnUserDataSet) unsigned char place[sizeof(TpgnUserDataSet)];
    auto* first = named(new (place) TpgnUserDataSet(nullptr), "First");
    TpgnDataSetItem* item = orphan.Add(first);
    first->~TpgnUserDataSet();
    auto* second = named(new (place) TpgnUserDataSet(nullptr), "Second");
    // The second really has the first one's address, so only the freeing, not the address, can
    // keep the item empty.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(item->DataSet(), nullptr);
    EXPECT_EQ(item->DataSetName(), "First");
    EXPECT_EQ(orphan.Find(second), nullptr);
    // Destroyed explicitly because placement new was used; the storage is on the stack.
    second->~TpgnUserDataSet();

    // The report's own data set leaves its lists at once, wherever the lists stand.
    delete kept;
    EXPECT_EQ(dataSetItems(*root.DataSets()), QStringList({"-Hosted", "-Loose", "Late"}));
    EXPECT_EQ(dataSetItems(*root.EnabledDataSets()), QStringList({"-Hosted", "-Loose"}));
    // In the orphan collection kept's item is only emptied, and the placement-new item still shows
    // its old name.
    EXPECT_EQ(dataSetItems(orphan), QStringList({"-Owned", "-Hosted", "-Kept", "-Loose", "-Owned", "-First"}));
}

TEST_F(Options, DataSetCollectionRoundTrip)
{
    TOptionsReport report;
    auto* orders = new TpgnUserDataSet(&report);
    orders->SetName("Orders1");
    orders->SetUserName("Orders");
    auto* items = new TpgnUserDataSet(&report);
    items->SetName("Items1");
    items->SetUserName("Items");

    TpgnReportDataSets written(&report);
    // Written in this order so the read can be checked for order as well as content.
    written.Add(items);
    written.Add(orders);
    QByteArray data;
    rtl::RecordWriter writer(data);
    // Writes the collection's items into data, the report resolving the data set references.
    pgnWriteCollection(written, writer, &report);

    TpgnReportDataSets read(&report);
    // An existing item, which reading replaces rather than keeps.
    read.Add(orders); // replaced by what is read
    rtl::RecordReader reader(data);
    // Reading rebuilds the items in their written order and binds each to its data set through the
    // report.
    pgnReadCollection(read, reader, &report);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Items(0)->DataSet(), items);
    EXPECT_EQ(read.Items(1)->DataSet(), orders);
    EXPECT_EQ(read.Items(1)->DataSetName(), "Orders");
}

} // namespace
