// Data sets as a host meets them. A data set that goes, whoever owned it, leaves every reference to
// it nil with its name kept: the report then saves and prepares as a template naming a data set that
// does not exist. And a report's build finds its own data sets before any other of the same name: a
// host's, or another report's, on every build.
#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "platform/TextMeasurer.h"
#include "rtl/Reflection.h"
#include "samples/pgnSampleTemplate.h"
#include "script/kt_init.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace engineds {

// Prepares Report and gives what it printed, or the errors of a build that failed.
std::string prepared(TpgnReport& Report)
{
    if (!Report.PrepareReport())
        return "failed: " + Report.Errors().Text().trimmed().toStdString();
    return testsupport::printedTexts(Report).toStdString();
}

// The data-set attributes (DataSet, DataSetName) of the element of the object named Name in Xml (the
// root's for an empty name), as they stand.
std::string dataSetAttributes(const QByteArray& Xml, const QString& Name)
{
    const QStringList lines = QString::fromUtf8(Xml).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (Name.isEmpty() ? !line.contains(QLatin1String("<TpgnReport "))
                           : !line.contains(QStringLiteral(" Name=\"%1\"").arg(Name)))
            continue;
        QStringList found;
        static const QRegularExpression attribute(QStringLiteral(" DataSet(Name)?=\"[^\"]*\""));
        for (auto it = attribute.globalMatch(line); it.hasNext();)
            found << it.next().captured().trimmed();
        return found.join(QLatin1Char(' ')).toStdString();
    }
    return "no element " + Name.toStdString();
}

class EngineDataSets : public testing::Test
{
public:
    EngineDataSets()
        : Settings(testsupport::pointSettings()), Measurer(std::make_shared<testsupport::FixedTextMeasurer>(10, 20)),
          Scoped(Measurer)
    {
        ktInitialize();
        pgnEngineInitialize();
        // Templates may hold user data sets once the host has registered the class.
        rtl::registerClass(TpgnUserDataSet::staticClassInfo());
    }

    rtl::ScopedFormatSettings Settings;
    std::shared_ptr<testsupport::FixedTextMeasurer> Measurer;
    platform::ScopedTextMeasurer Scoped;
};

// ---- a freed data set leaves nothing dangling ----

enum class Holder
{
    DataBand,
    Page,
    Report,
    Text, // a text bound to a field
    Lists // the report's two lists
};
enum class Owner
{
    Report,
    Host, // a host's component
    Nobody,
    OtherReport
};
enum class Freed
{
    BeforeSave,
    BeforePrepare,
    BetweenPrepares
};

const char* holderName(Holder H)
{
    switch (H) {
    case Holder::DataBand: return "data band";
    case Holder::Page: return "page";
    case Holder::Report: return "report";
    case Holder::Text: return "text";
    case Holder::Lists: return "lists";
    }
    return "";
}

// A text of 300 x 20 at the top left of Parent.
TpgnMemoView* addText(TpgnComponent* Parent, const QString& Name, const QString& Text)
{
    auto* m = new TpgnMemoView(Parent);
    m->SetName(Name);
    m->SetBounds(0, 0, 300, 20);
    m->SetText(Text);
    return m;
}

// A report whose holder refers to the data set "Host1" (two records, r1 and r2) or, without a data
// set, names it only, as a template that names a data set that does not exist. A title shows
// "title" (and, for the lists, the field read through them), a band over the data set shows "row".
struct THolderReport
{
    std::unique_ptr<TpgnReport> Report = testsupport::silentReport();
    TpgnReportPage* Page = testsupport::addA4Page(Report.get());
    TpgnMasterData* Rows = nullptr;
    TpgnMemoView* Field = nullptr;
    Holder Kind;

    explicit THolderReport(Holder H) : Kind(H)
    {
        auto* title = testsupport::addBand<TpgnReportTitle>(Page, QStringLiteral("Title"), 20, 0);
        memo(title, QStringLiteral("TitleText"), QStringLiteral("title"));
        Rows = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("Rows"), 20, 40);
        memo(Rows, QStringLiteral("RowText"), QStringLiteral("row"));
        Field = memo(title, QStringLiteral("FieldText"), QString());
        if (H == Holder::Text)
            Field->SetDataField(QStringLiteral("F"));
        if (H == Holder::Lists)
            Field->SetText(QStringLiteral("[Host1.\"F\"]"));
    }

    // Refers to DataSet, or names "Host1" only when it is nullptr.
    void Bind(TpgnDataSet* DataSet)
    {
        auto bind = [&](auto* Holder) {
            if (DataSet)
                Holder->SetDataSet(DataSet);
            else
                Holder->SetDataSetName(QStringLiteral("Host1"));
        };
        switch (Kind) {
        case Holder::DataBand: bind(Rows); break;
        case Holder::Page: bind(Page); break;
        case Holder::Report: bind(Report.get()); break;
        case Holder::Text: bind(Field); break;
        case Holder::Lists:
            for (TpgnReportDataSets* list : {Report->DataSets(), Report->EnabledDataSets()})
                if (DataSet)
                    list->Add(DataSet);
                else
                    list->Add(nullptr)->SetDataSetName(QStringLiteral("Host1"));
            break;
        }
    }

    static TpgnMemoView* memo(TpgnComponent* Parent, const QString& Name, const QString& Text)
    {
        return addText(Parent, Name, Text);
    }
};

// The report's own data block (its lists among it) in a saved template, as text.
QByteArray reportData(const QByteArray& Xml)
{
    static const QRegularExpression propData(QStringLiteral("<TpgnReport [^>]* PropData=\"([0-9A-F]*)\""));
    const QRegularExpressionMatch m = propData.match(QString::fromUtf8(Xml));
    return m.hasMatch() ? QByteArray::fromHex(m.captured(1).toLatin1()) : QByteArray();
}

// The element that holds the reference: the report's, the page's, the band's or the text's.
QString holderElement(Holder H)
{
    switch (H) {
    case Holder::DataBand: return QStringLiteral("Rows");
    case Holder::Page: return QStringLiteral("Page1");
    case Holder::Text: return QStringLiteral("FieldText");
    default: return QString();
    }
}

TEST_F(EngineDataSets, AFreedDataSetLeavesEveryHolderAsATemplateNamingAMissingOneWhoeverOwnedIt)
{
    for (const Holder holder : {Holder::DataBand, Holder::Page, Holder::Report, Holder::Text, Holder::Lists}) {
        // What the report prints and saves when the data set never existed: the truth for every
        // case of this holder.
        THolderReport none(holder);
        none.Bind(nullptr);
        const std::string printedWithout = prepared(*none.Report);
        const std::string savedWithout = dataSetAttributes(testsupport::savedXml(*none.Report), holderElement(holder));
        // The report hears of its own data set's going and drops its items: its lists then hold as
        // if they had never listed it.
        THolderReport never(holder);
        const std::string printedNever = prepared(*never.Report);
        for (const Owner owner : {Owner::Report, Owner::Host, Owner::Nobody, Owner::OtherReport})
            for (const Freed freed : {Freed::BeforeSave, Freed::BeforePrepare, Freed::BetweenPrepares}) {
                SCOPED_TRACE(testing::Message() << holderName(holder) << ", owner " << static_cast<int>(owner)
                                                << ", freed " << static_cast<int>(freed));
                rtl::Component host(nullptr);
                std::unique_ptr<TpgnReport> other = testsupport::silentReport();
                THolderReport r(holder);
                rtl::Component* dataSetOwner = r.Report.get();
                if (owner == Owner::Host)
                    dataSetOwner = &host;
                else if (owner == Owner::Nobody)
                    dataSetOwner = nullptr;
                else if (owner == Owner::OtherReport)
                    dataSetOwner = other.get();
                auto* ds = new TpgnUserDataSet(dataSetOwner);
                testsupport::answerFromTable(ds, QStringLiteral("Host1"), {QStringLiteral("F")},
                                             {{QStringLiteral("r1")}, {QStringLiteral("r2")}});
                r.Bind(ds);
                TpgnReport& report = *r.Report;
                const bool dropped = holder == Holder::Lists && owner == Owner::Report;
                const std::string printedAfter = dropped ? printedNever : printedWithout;

                if (freed == Freed::BetweenPrepares) {
                    // The data set was used, unless it is another report's own: a build binds names
                    // as a load does, and that search leaves other reports' data sets alone.
                    if (owner == Owner::OtherReport) {
                        EXPECT_EQ(prepared(report), printedWithout);
                    } else {
                        EXPECT_NE(prepared(report), printedWithout);
                    }
                }
                delete ds;
                if (freed == Freed::BeforeSave) {
                    const QByteArray xml = testsupport::savedXml(report);
                    EXPECT_EQ(dataSetAttributes(xml, holderElement(holder)), savedWithout);
                    if (holder == Holder::Lists) {
                        EXPECT_EQ(reportData(xml).contains("DataSetName=\"Host1\""), !dropped) << reportData(xml).toStdString();
                    }
                    std::unique_ptr<TpgnReport> loaded = testsupport::silentReport();
                    testsupport::loadXml(*loaded, xml);
                    EXPECT_EQ(prepared(*loaded), printedAfter);
                } else {
                    EXPECT_EQ(prepared(report), printedAfter);
                }
            }
    }
}


// What the holder of a report reads now (the build loads the report's objects anew): its data set
// by its first record's text, or "-" and the name it keeps.
std::string holderReads(TpgnReport& Report, Holder H)
{
    auto find = [&Report](const char* Name) { return Report.FindObject(QString::fromLatin1(Name)); };
    TpgnDataSet* ds = nullptr;
    QString name;
    switch (H) {
    case Holder::DataBand: {
        auto& band = dynamic_cast<TpgnDataBand&>(*find("Rows"));
        ds = band.DataSet();
        name = band.DataSetName();
        break;
    }
    case Holder::Page: {
        auto& page = dynamic_cast<TpgnReportPage&>(*find("Page1"));
        ds = page.DataSet();
        name = page.DataSetName();
        break;
    }
    case Holder::Report:
        ds = Report.DataSet();
        name = Report.DataSetName();
        break;
    case Holder::Text: {
        auto& text = dynamic_cast<TpgnView&>(*find("FieldText"));
        ds = text.DataSet();
        name = text.DataSetName();
        break;
    }
    case Holder::Lists: // the list a template keeps
        if (Report.DataSets()->Count() != 1)
            return "a list of " + std::to_string(Report.DataSets()->Count());
        ds = Report.DataSets()->Items(0)->DataSet();
        name = Report.DataSets()->Items(0)->DataSetName();
        break;
    }
    if (!ds)
        return "-" + name.toStdString();
    ds->First();
    return ds->GetDisplayText(QStringLiteral("F")).toStdString();
}

// A data set freed during a build, beside another of its name: its holders read nil after the build,
// with its name, as during it; the reload after the build binds them to nothing behind the host's
// back, and the next build binds the other, as a load would.
TEST_F(EngineDataSets, ABuildThatFreesItsDataSetLeavesItsHoldersNilUntilTheNextBuildBindsTheName)
{
    for (const Holder holder : {Holder::DataBand, Holder::Page, Holder::Report, Holder::Text, Holder::Lists})
        for (const bool loaded : {false, true}) {
            SCOPED_TRACE(testing::Message() << holderName(holder) << (loaded ? ", loaded" : ", coded"));
            auto first = std::make_unique<TpgnUserDataSet>(nullptr);
            testsupport::answerFromTable(first.get(), QStringLiteral("Host1"), {QStringLiteral("F")},
                                         {{QStringLiteral("a1")}, {QStringLiteral("a2")}});
            TpgnUserDataSet second(nullptr); // registered after the first: the search finds the first
            testsupport::answerFromTable(&second, QStringLiteral("Host1"), {QStringLiteral("F")},
                                         {{QStringLiteral("b1")}, {QStringLiteral("b2")}});
            THolderReport coded(holder);
            coded.Bind(first.get());
            std::unique_ptr<TpgnReport> report = std::move(coded.Report);
            if (loaded) {
                const QByteArray xml = testsupport::savedXml(*report);
                report = testsupport::silentReport();
                testsupport::loadXml(*report, xml);
            }
            ASSERT_EQ(holderReads(*report, holder), "a1");
            report->SetOnBeforePrint([&first](TpgnReportComponent*) { first.reset(); });
            prepared(*report);
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(holderReads(*report, holder), "-Host1");
            report->SetOnBeforePrint(nullptr);
            EXPECT_NE(prepared(*report).substr(0, 7), "failed:");
            EXPECT_EQ(holderReads(*report, holder), "b1");
        }
}

// ---- a report's build finds its own data sets first ----

TEST_F(EngineDataSets, EveryBuildOfAReportPrintsItsOwnRowsBesideOthersOfTheSameName)
{
    const QByteArray rowsTemplate = testsupport::savedXml(*testsupport::TOwnRowsReport(QStringLiteral("t"), 1).Report);
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "coded");
        const QByteArray from = loaded ? rowsTemplate : QByteArray();
        {
            // A host's data set of the same name, registered first and owned by nobody.
            TpgnUserDataSet host(nullptr);
            testsupport::answerFromTable(&host, QStringLiteral("Rows"), {QStringLiteral("Name")},
                                         {{QStringLiteral("host-1")}});
            testsupport::TOwnRowsReport own(QStringLiteral("own"), 3, from);
            ASSERT_NE(own.Rows, nullptr);
            for (int build = 1; build <= 3; ++build)
                EXPECT_EQ(prepared(*own.Report), testsupport::TOwnRowsReport::records(QStringLiteral("own"), 3)) << build;
            // A failed build, then one that works.
            auto* text = dynamic_cast<TpgnMemoView*>(own.Report->FindObject(QStringLiteral("RowText")));
            ASSERT_NE(text, nullptr);
            text->SetText(QStringLiteral("[Rows.\"Name\"] [NoSuchName]"));
            EXPECT_EQ(prepared(*own.Report).substr(0, 7), "failed:");
            text = dynamic_cast<TpgnMemoView*>(own.Report->FindObject(QStringLiteral("RowText")));
            ASSERT_NE(text, nullptr);
            text->SetText(QStringLiteral("[Rows.\"Name\"]"));
            EXPECT_EQ(prepared(*own.Report), testsupport::TOwnRowsReport::records(QStringLiteral("own"), 3));
        }
        {
            // Two reports, each with its own Rows, built in turns.
            testsupport::TOwnRowsReport a(QStringLiteral("a"), 2, from);
            testsupport::TOwnRowsReport b(QStringLiteral("b"), 3, from);
            for (int build = 1; build <= 2; ++build) {
                EXPECT_EQ(prepared(*b.Report), testsupport::TOwnRowsReport::records(QStringLiteral("b"), 3)) << build;
                EXPECT_EQ(prepared(*a.Report), testsupport::TOwnRowsReport::records(QStringLiteral("a"), 2)) << build;
            }
        }
    }
}


// ---- a build that its own script or events change ----

// How a case frees, unbinds or rebinds the band's data set while the band prints.
enum class Change
{
    ScriptFreesItsOwnAtRow3,        // the script made it and frees it in a text's OnBeforePrint
    ScriptFreesItsOwnAfterLastRow,  // ... in the band's OnAfterPrint after the last row
    ScriptFreesReportsOwnAtRow3,    // the script frees the report's own data set
    ScriptUnbindsAtRow3,            // MasterData1.DataSet := nil in a text's OnBeforePrint
    ScriptRebindsAfterRow3,         // binds another data set in the band's OnAfterPrint at row 3
    HostEventFreesHostsAtRecord2,   // the report's host event frees a host's data set
    HostEventFreesOwnAtRecord2,     // ... the report's own data set
    OnNextFreesHostsAtRecord2,      // the data set's own OnNext frees it
    // "Other" (o1 to o5, left at o3 by an earlier walk) bound to the band by the script, or by a
    // host's event, in:
    RebindsInBandBeforePrint,   // MasterData1's OnBeforePrint at row 3
    RebindsInTextBeforePrint,   // the row text's OnBeforePrint at row 3
    RebindsInGroupHeader,       // GroupHeader1's OnBeforePrint at its second group
    RebindsInGroupFooter,       // a group footer's OnBeforePrint after the first group
    RebindsInBandAfterPrint,    // MasterData1's OnAfterPrint at row 3
    RebindsInFooter,            // the band's footer, printed after every row, at row 3
    RebindsInDetail,            // a detail band's OnBeforePrint under row 3
    RebindsBeforeTheRecords,    // the page's OnBeforePrint (a host's: the title's)
    RebindsAtStart,             // OnStartReport (a host's: OnBeginDoc)
    RebindsInOnFirst,           // the band's data set's own OnFirst (a host's event only)
    RebindsInOnNextToRecord3,   // ... its OnNext, moving to its third record
    RebindsInOnCheckEOFAtRecord3, // ... its OnCheckEOF at its third record
    // The report's own data set, listed, whose field "F" the rows read and "G" the group
    // condition, freed by the script or a host's event in:
    FreesOwnInGroupHeader, // GroupHeader1's OnBeforePrint at its second group
    FreesOwnInHeader       // the band's header's OnBeforePrint
};

bool rebinds(Change C)
{
    return C >= Change::RebindsInBandBeforePrint && C <= Change::RebindsInOnCheckEOFAtRecord3;
}

// Five records; a title, the band's row text (reading no field), a group header over pairs of rows
// when asked for, and the band's footer. A case that rebinds the band shows the field of its data
// set in the row; one that frees the report's own shows it by name, and groups by its field "G".
struct TChangedBuild
{
    std::unique_ptr<TpgnReport> Report = testsupport::silentReport();
    TpgnReportPage* Page = testsupport::addA4Page(Report.get());
    TpgnMasterData* Rows = nullptr;
    std::unique_ptr<TpgnUserDataSet> Host;
    std::unique_ptr<TpgnUserDataSet> Other;
    int HostCalls = 0;    // how often the host's event ran
    bool Rebound = false; // the event bound "Other"

    TChangedBuild(Change C, bool Groups, bool ByHost = false)
    {
        auto* title = testsupport::addBand<TpgnReportTitle>(Page, QStringLiteral("Title"), 20, 0);
        memo(title, QStringLiteral("TitleText"), QStringLiteral("title"));
        TpgnGroupHeader* group = nullptr;
        if (Groups) {
            group = testsupport::addBand<TpgnGroupHeader>(Page, QStringLiteral("GroupHeader1"), 20, 30);
            group->SetCondition(QStringLiteral("<Line#> div 2"));
            memo(group, QStringLiteral("GroupText"), QStringLiteral("group"));
        }
        Rows = testsupport::addBand<TpgnMasterData>(Page, QStringLiteral("MasterData1"), 20, 60);
        TpgnMemoView* row = memo(Rows, QStringLiteral("RowText"), QStringLiteral("row [Line#]"));
        auto* footer = testsupport::addBand<TpgnFooter>(Page, QStringLiteral("Footer1"), 20, 90);
        memo(footer, QStringLiteral("FooterText"), QStringLiteral("end"));

        QString script = QStringLiteral("var DS: TpgnUserDataSet; n: Integer;\n");
        auto makeData = [&](rtl::Component* Owner) {
            auto* ds = new TpgnUserDataSet(Owner);
            testsupport::answerFromTable(ds, QStringLiteral("Data"), {QStringLiteral("F"), QStringLiteral("G")},
                                         {{"d1", "a"}, {"d2", "a"}, {"d3", "b"}, {"d4", "b"}, {"d5", "c"}});
            Rows->SetDataSet(ds);
            return ds;
        };
        if (rebinds(C)) {
            Rebind(C, Groups, ByHost, group, row, footer, title, makeData);
            return;
        }
        if (C == Change::FreesOwnInGroupHeader || C == Change::FreesOwnInHeader) {
            FreeOwnInHeader(C, ByHost, group, row, makeData);
            return;
        }
        switch (C) {
        case Change::ScriptFreesItsOwnAtRow3:
        case Change::ScriptFreesItsOwnAfterLastRow:
            script += QStringLiteral(
                "procedure Free3(Sender: TObject); begin n := n + 1; if n = 3 then DS.Free; end;\n"
                "procedure FreeLast(Sender: TObject); begin n := n + 1; if n = 5 then DS.Free; end;\n"
                "begin\n"
                "  DS := TpgnUserDataSet.Create(nil); DS.RangeEnd := reCount; DS.RangeEndCount := 5;\n"
                "  MasterData1.DataSet := DS;\n"
                "end.");
            if (C == Change::ScriptFreesItsOwnAtRow3)
                row->SetOnBeforePrint(QStringLiteral("Free3"));
            else
                Rows->SetOnAfterPrint(QStringLiteral("FreeLast"));
            break;
        case Change::ScriptRebindsAfterRow3:
            // The rows show the field of the band's data set: five records of "Data", and of
            // "Other" o1 to o5.
            Host.reset(makeData(nullptr));
            Other = std::make_unique<TpgnUserDataSet>(nullptr);
            testsupport::answerFromTable(Other.get(), QStringLiteral("Other"), {QStringLiteral("F")},
                                         {{"o1"}, {"o2"}, {"o3"}, {"o4"}, {"o5"}});
            Report->DataSets()->Add(Host.get());
            Report->DataSets()->Add(Other.get());
            row->SetText(QStringLiteral("row [Line#] [MasterData1.DataSet.Value['F']]"));
            script += QStringLiteral("procedure Rebind3(Sender: TObject);\n"
                                     "begin n := n + 1; if n = 3 then MasterData1.DataSet := Report.GetDataset('Other'); end;\n"
                                     "begin end.");
            Rows->SetOnAfterPrint(QStringLiteral("Rebind3"));
            break;
        case Change::ScriptFreesReportsOwnAtRow3:
            makeData(Report.get());
            script += QStringLiteral(
                "procedure Free3(Sender: TObject); begin n := n + 1; if n = 3 then Data.Free; end;\n"
                "begin end.");
            row->SetOnBeforePrint(QStringLiteral("Free3"));
            break;
        case Change::ScriptUnbindsAtRow3:
            Host.reset(makeData(nullptr));
            script += QStringLiteral(
                "procedure Unbind3(Sender: TObject); begin n := n + 1; if n = 3 then MasterData1.DataSet := nil; end;\n"
                "begin end.");
            row->SetOnBeforePrint(QStringLiteral("Unbind3"));
            break;
        case Change::HostEventFreesHostsAtRecord2:
        case Change::HostEventFreesOwnAtRecord2: {
            TpgnUserDataSet* ds = makeData(C == Change::HostEventFreesOwnAtRecord2 ? Report.get() : nullptr);
            if (C == Change::HostEventFreesHostsAtRecord2)
                Host.reset(ds);
            Report->SetOnBeforePrint([this, ds](TpgnReportComponent* Sender) {
                if (Sender == Rows && Rows->DataSet() == ds && ds->RecNo() == 1) {
                    if (Host.get() == ds)
                        Host.reset();
                    else
                        delete ds;
                }
            });
            script += QStringLiteral("begin end.");
            break;
        }
        case Change::OnNextFreesHostsAtRecord2: {
            TpgnUserDataSet* ds = makeData(nullptr);
            Host.reset(ds);
            ds->SetOnNext([this](rtl::Persistent*) {
                if (Host && Host->RecNo() == 1)
                    Host.reset();
            });
            script += QStringLiteral("begin end.");
            break;
        }
        default: break;
        }
        Report->ScriptText()->SetText(script);
    }

    // The rows show the field of the band's data set: "Data" d1 to d5, then "Other" o1 to o5, which
    // an earlier walk left at o3. The case's event binds "Other" on the call it names.
    template <class MakeData>
    void Rebind(Change C, bool Groups, bool ByHost, TpgnGroupHeader* Group, TpgnMemoView* Row, TpgnBand* Footer,
                TpgnBand* Title, MakeData& makeData)
    {
        Report->ScriptText()->SetText(QStringLiteral("begin end."));
        Host.reset(makeData(nullptr));
        Other = std::make_unique<TpgnUserDataSet>(nullptr);
        testsupport::answerFromTable(Other.get(), QStringLiteral("Other"), {QStringLiteral("F")},
                                     {{"o1"}, {"o2"}, {"o3"}, {"o4"}, {"o5"}});
        Other->First();
        Other->Next();
        Other->Next();
        Report->DataSets()->Add(Host.get());
        Report->DataSets()->Add(Other.get());
        Row->SetText(QStringLiteral("row [Line#] [MasterData1.DataSet.Value['F']]"));

        // What prints the event, and on which of its calls it binds "Other".
        TpgnReportComponent* sender = nullptr;
        int at = 1;
        switch (C) {
        case Change::RebindsInBandBeforePrint:
        case Change::RebindsInBandAfterPrint: sender = Rows; at = 3; break;
        case Change::RebindsInTextBeforePrint: sender = Row; at = 3; break;
        case Change::RebindsInGroupHeader: sender = Group; at = 2; break;
        case Change::RebindsInGroupFooter:
            if (Groups) {
                sender = testsupport::addBand<TpgnGroupFooter>(Page, QStringLiteral("GroupFooter1"), 20, 150);
                memo(sender, QStringLiteral("GroupFooterText"), QStringLiteral("group end"));
            }
            break;
        case Change::RebindsInFooter:
            Rows->SetFooterAfterEach(true);
            sender = Footer;
            at = 3;
            break;
        case Change::RebindsInDetail: {
            auto* detail = testsupport::addBand<TpgnDetailData>(Page, QStringLiteral("DetailData1"), 20, 120);
            detail->SetRowCount(1);
            memo(detail, QStringLiteral("DetailText"), QStringLiteral("detail"));
            sender = detail;
            at = 3;
            break;
        }
        case Change::RebindsBeforeTheRecords: sender = Title; break;
        default: break;
        }
        // Once: the report's objects are new after the build's reload.
        const auto rebind = [this] {
            if (!std::exchange(Rebound, true))
                Rows->SetDataSet(Other.get());
        };
        constexpr int third = 2; // RecNo of the third record
        TpgnUserDataSet* data = Host.get();
        switch (C) {
        case Change::RebindsInOnFirst: data->SetOnFirst([rebind](rtl::Persistent*) { rebind(); }); return;
        case Change::RebindsInOnNextToRecord3:
            data->SetOnNext([data, rebind](rtl::Persistent*) {
                if (data->RecNo() == third)
                    rebind();
            });
            return;
        case Change::RebindsInOnCheckEOFAtRecord3:
            data->SetOnCheckEOF([data, rebind](rtl::Persistent*, bool&) {
                if (data->RecNo() == third)
                    rebind();
            });
            return;
        default: break;
        }

        if (ByHost) {
            const auto onCall = [this, sender, at, rebind](TpgnReportComponent* Sender) {
                if (Sender == sender && ++HostCalls == at)
                    rebind();
            };
            if (C == Change::RebindsAtStart)
                Report->SetOnBeginDoc([rebind](rtl::Persistent*) { rebind(); });
            else if (C == Change::RebindsInBandAfterPrint)
                Report->SetOnAfterPrint(onCall);
            else
                Report->SetOnBeforePrint(onCall);
            return;
        }
        Report->ScriptText()->SetText(
            QStringLiteral("var n: Integer;\n"
                           "procedure Rebind(Sender: TObject);\n"
                           "begin n := n + 1; if n = %1 then MasterData1.DataSet := Report.GetDataset('Other'); end;\n"
                           "begin end.")
                .arg(at));
        const QString procedure = QStringLiteral("Rebind");
        if (C == Change::RebindsAtStart)
            Report->SetOnStartReport(procedure);
        else if (C == Change::RebindsBeforeTheRecords)
            Page->SetOnBeforePrint(procedure);
        else if (C == Change::RebindsInBandAfterPrint)
            Rows->SetOnAfterPrint(procedure);
        else if (sender)
            sender->SetOnBeforePrint(procedure);
    }

    // The report's own "Data", listed: the rows read its field "F" by name, the group condition its
    // field "G" (a, a, b, b, c). The case's event frees it on the call it names.
    template <class MakeData>
    void FreeOwnInHeader(Change C, bool ByHost, TpgnGroupHeader* Group, TpgnMemoView* Row, MakeData& makeData)
    {
        Report->ScriptText()->SetText(QStringLiteral("begin end."));
        TpgnUserDataSet* data = makeData(Report.get());
        Report->DataSets()->Add(data);
        Row->SetText(QStringLiteral("row [Line#] [Data.\"F\"]"));
        if (auto* end = dynamic_cast<TpgnMemoView*>(Report->FindObject(QStringLiteral("FooterText"))))
            end->SetText(QStringLiteral("end [Data.\"F\"]"));
        if (Group)
            Group->SetCondition(QStringLiteral("Data.\"G\""));
        TpgnBand* sender = Group;
        int at = 2;
        if (C == Change::FreesOwnInHeader) {
            sender = testsupport::addBand<TpgnHeader>(Page, QStringLiteral("Header1"), 20, 45);
            memo(sender, QStringLiteral("HeaderText"), QStringLiteral("head"));
            at = 1;
        }
        if (!sender)
            return;
        if (ByHost) {
            Report->SetOnBeforePrint([this, sender, at](TpgnReportComponent* Sender) {
                if (Sender == sender && ++HostCalls == at)
                    delete Report->FindObject(QStringLiteral("Data"));
            });
            return;
        }
        Report->ScriptText()->SetText(
            QStringLiteral("var n: Integer;\n"
                           "procedure FreeData(Sender: TObject); begin n := n + 1; if n = %1 then Data.Free; end;\n"
                           "begin end.")
                .arg(at));
        sender->SetOnBeforePrint(QStringLiteral("FreeData"));
    }

    static TpgnMemoView* memo(TpgnComponent* Parent, const QString& Name, const QString& Text)
    {
        return addText(Parent, Name, Text);
    }
};

TEST_F(EngineDataSets, ABandWhoseDataSetItsBuildFreesOrUnbindsEndsItsRecordsThere)
{
    struct Case
    {
        Change What;
        const char* Name;
        std::string Plain;  // what the pages hold without groups
        std::string Groups; // with the group header over pairs of rows
        bool ByHost = false; // a host's event, not the script, changes the band
    };
    const Case cases[] = {
        // All five rows, with groups: "title,group,row 1,row 2,group,row 3,row 4,group,row 5,end".
        {Change::ScriptFreesItsOwnAtRow3, "the script frees its own at row 3", "title,row 1,row 2,row 3,end",
         "title,group,row 1,row 2,group,row 3,end"},
        {Change::ScriptFreesItsOwnAfterLastRow, "the script frees its own after the last row",
         "title,row 1,row 2,row 3,row 4,row 5,end", "title,group,row 1,row 2,group,row 3,row 4,group,row 5,end"},
        {Change::ScriptFreesReportsOwnAtRow3, "the script frees the report's own at row 3",
         "title,row 1,row 2,row 3,end", "title,group,row 1,row 2,group,row 3,end"},
        {Change::ScriptUnbindsAtRow3, "the script unbinds at row 3", "title,row 1,row 2,row 3,end",
         "title,group,row 1,row 2,group,row 3,end"},
        // The other data set from its first record, as a band's records start.
        {Change::ScriptRebindsAfterRow3, "the script binds another after row 3",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 o1,row 5 o2,row 6 o3,row 7 o4,row 8 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 d3,row 4 o1,group,row 5 o2,group,row 6 o3,group,row 7 o4,"
         "group,row 8 o5,end"},
        {Change::HostEventFreesHostsAtRecord2, "a host's event frees the host's at record 2",
         "title,row 1,row 2,end", "title,group,row 1,row 2,end"},
        {Change::HostEventFreesOwnAtRecord2, "a host's event frees the report's own at record 2",
         "title,row 1,row 2,end", "title,group,row 1,row 2,end"},
        {Change::OnNextFreesHostsAtRecord2, "the data set's OnNext frees it at record 2", "title,row 1,end",
         "title,group,row 1,end"},
        // Each record of the data set bound once, in order from the first: the row in hand reads
        // its first record when the band has not taken its data yet, else the next row does.
        {Change::RebindsInBandBeforePrint, "the script binds another in the band's OnBeforePrint at row 3",
         "title,row 1 d1,row 2 d2,row 3 o1,row 4 o2,row 5 o3,row 6 o4,row 7 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end"},
        {Change::RebindsInBandBeforePrint, "a host's event binds another in the band's OnBeforePrint at row 3",
         "title,row 1 d1,row 2 d2,row 3 o1,row 4 o2,row 5 o3,row 6 o4,row 7 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end", true},
        {Change::RebindsInTextBeforePrint, "the script binds another in the row text's OnBeforePrint at row 3",
         "title,row 1 d1,row 2 d2,row 3 o1,row 4 o2,row 5 o3,row 6 o4,row 7 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end"},
        {Change::RebindsInTextBeforePrint, "a host's event binds another in the row text's OnBeforePrint at row 3",
         "title,row 1 d1,row 2 d2,row 3 o1,row 4 o2,row 5 o3,row 6 o4,row 7 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end", true},
        {Change::RebindsInGroupHeader, "the script binds another in the group header's OnBeforePrint at its second group",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 d4,row 5 d5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end"},
        {Change::RebindsInGroupHeader, "a host's event binds another in the group header's OnBeforePrint at its second group",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 d4,row 5 d5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end", true},
        {Change::RebindsInGroupFooter, "the script binds another in a group footer's OnBeforePrint after the first group",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 d4,row 5 d5,end",
         "title,group,row 1 d1,row 2 d2,group end,group,row 3 o1,row 4 o2,group end,group,row 5 o3,group end,group,row 6 o4,group end,group,row 7 o5,group end,end"},
        {Change::RebindsInGroupFooter, "a host's event binds another in a group footer's OnBeforePrint after the first group",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 d4,row 5 d5,end",
         "title,group,row 1 d1,row 2 d2,group end,group,row 3 o1,row 4 o2,group end,group,row 5 o3,group end,group,row 6 o4,group end,group,row 7 o5,group end,end", true},
        {Change::RebindsInBandAfterPrint, "a host's event binds another in the band's OnAfterPrint at row 3",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 o1,row 5 o2,row 6 o3,row 7 o4,row 8 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 d3,row 4 o1,group,row 5 o2,group,row 6 o3,group,row 7 o4,group,row 8 o5,end", true},
        {Change::RebindsInFooter, "the script binds another in the footer's OnBeforePrint after row 3",
         "title,row 1 d1,end,row 2 d2,end,row 3 d3,end,row 4 o1,end,row 5 o2,end,row 6 o3,end,row 7 o4,end,row 8 o5,end",
         "title,group,row 1 d1,end,row 2 d2,end,group,row 3 d3,end,row 4 o1,end,group,row 5 o2,end,group,row 6 o3,end,group,row 7 o4,end,group,row 8 o5,end"},
        {Change::RebindsInFooter, "a host's event binds another in the footer's OnBeforePrint after row 3",
         "title,row 1 d1,end,row 2 d2,end,row 3 d3,end,row 4 o1,end,row 5 o2,end,row 6 o3,end,row 7 o4,end,row 8 o5,end",
         "title,group,row 1 d1,end,row 2 d2,end,group,row 3 d3,end,row 4 o1,end,group,row 5 o2,end,group,row 6 o3,end,group,row 7 o4,end,group,row 8 o5,end", true},
        {Change::RebindsInDetail, "the script binds another in a detail band's OnBeforePrint under row 3",
         "title,row 1 d1,detail,row 2 d2,detail,row 3 d3,detail,row 4 o1,detail,row 5 o2,detail,row 6 o3,detail,row 7 o4,detail,row 8 o5,detail,end",
         "title,group,row 1 d1,detail,row 2 d2,detail,row 3 d3,detail,row 4 o1,detail,row 5 o2,detail,row 6 o3,detail,row 7 o4,detail,row 8 o5,detail,end"},
        {Change::RebindsInDetail, "a host's event binds another in a detail band's OnBeforePrint under row 3",
         "title,row 1 d1,detail,row 2 d2,detail,row 3 d3,detail,row 4 o1,detail,row 5 o2,detail,row 6 o3,detail,row 7 o4,detail,row 8 o5,detail,end",
         "title,group,row 1 d1,detail,row 2 d2,detail,row 3 d3,detail,row 4 o1,detail,row 5 o2,detail,row 6 o3,detail,row 7 o4,detail,row 8 o5,detail,end", true},
        {Change::RebindsBeforeTheRecords, "the script binds another in an event before the records",
         "title,row 1 o1,row 2 o2,row 3 o3,row 4 o4,row 5 o5,end",
         "title,group,row 1 o1,row 2 o2,group,row 3 o3,row 4 o4,group,row 5 o5,end"},
        {Change::RebindsBeforeTheRecords, "a host's event binds another in an event before the records",
         "title,row 1 o1,row 2 o2,row 3 o3,row 4 o4,row 5 o5,end",
         "title,group,row 1 o1,row 2 o2,group,row 3 o3,row 4 o4,group,row 5 o5,end", true},
        {Change::RebindsAtStart, "the script binds another in the report's start",
         "title,row 1 o1,row 2 o2,row 3 o3,row 4 o4,row 5 o5,end",
         "title,group,row 1 o1,row 2 o2,group,row 3 o3,row 4 o4,group,row 5 o5,end"},
        {Change::RebindsAtStart, "a host's event binds another in the report's start",
         "title,row 1 o1,row 2 o2,row 3 o3,row 4 o4,row 5 o5,end",
         "title,group,row 1 o1,row 2 o2,group,row 3 o3,row 4 o4,group,row 5 o5,end", true},
        {Change::RebindsInOnFirst, "a host's event binds another in its data set's OnFirst",
         "title,row 1 o1,row 2 o2,row 3 o3,row 4 o4,row 5 o5,end",
         "title,group,row 1 o1,row 2 o2,group,row 3 o3,row 4 o4,group,row 5 o5,end", true},
        {Change::RebindsInOnNextToRecord3, "a host's event binds another in its data set's OnNext to record 3",
         "title,row 1 d1,row 2 d2,row 3 o1,row 4 o2,row 5 o3,row 6 o4,row 7 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end", true},
        {Change::RebindsInOnCheckEOFAtRecord3, "a host's event binds another in its data set's OnCheckEOF at record 3",
         "title,row 1 d1,row 2 d2,row 3 o1,row 4 o2,row 5 o3,row 6 o4,row 7 o5,end",
         "title,group,row 1 d1,row 2 d2,group,row 3 o1,row 4 o2,group,row 5 o3,group,row 6 o4,group,row 7 o5,end", true},
        // A data set freed while a header prints ends the records there; its fields read empty and
        // the report builds.
        {Change::FreesOwnInGroupHeader, "the script frees the report's own in the group header's OnBeforePrint",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 d4,row 5 d5,end d5",
         "title,group,row 1 d1,row 2 d2,group,row 3,end"},
        {Change::FreesOwnInGroupHeader, "a host's event frees the report's own in the group header's OnBeforePrint",
         "title,row 1 d1,row 2 d2,row 3 d3,row 4 d4,row 5 d5,end d5",
         "title,group,row 1 d1,row 2 d2,group,row 3,end", true},
        {Change::FreesOwnInHeader, "the script frees the report's own in the header's OnBeforePrint",
         "title,head,row 1,end",
         "title,head,group,row 1,end"},
        {Change::FreesOwnInHeader, "a host's event frees the report's own in the header's OnBeforePrint",
         "title,head,row 1,end",
         "title,head,group,row 1,end", true},
    };
    for (const Case& c : cases)
        for (const bool groups : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Name << (groups ? ", with groups" : ""));
            TChangedBuild build(c.What, groups, c.ByHost);
            EXPECT_EQ(prepared(*build.Report), groups ? c.Groups : c.Plain);
            // The report is whole again after the build, and builds again (without the data set
            // that went, when the build freed it: as a template naming one that does not exist).
            EXPECT_NE(build.Report->FindObject(QStringLiteral("MasterData1")), nullptr);
            prepared(*build.Report);
        }
}

// ---- names bound alike on every prepare ----

// A table data set "Items" over the sample's fields: Chapter "C", Section "S", Item Prefix + n,
// Amount n, for n from 1 to Count.
TpgnUserDataSet* sampleItems(rtl::Component* Owner, const QString& Prefix, int Count, int AmountFrom = 1)
{
    auto* ds = new TpgnUserDataSet(Owner);
    std::vector<QStringList> rows;
    for (int n = 1; n <= Count; ++n)
        rows.push_back({QStringLiteral("C"), QStringLiteral("S"), Prefix + QString::number(n)});
    testsupport::answerFromTable(ds, QStringLiteral("Items"),
                                 {QStringLiteral("Chapter"), QStringLiteral("Section"), QStringLiteral("Item")}, rows);
    // The amounts are numbers, as the sample's are: they add up.
    ds->Fields().Add(QStringLiteral("Amount"));
    const TpgnNewGetValueEvent text = ds->OnNewGetValue();
    ds->SetOnNewGetValue([ds, text, AmountFrom](rtl::Persistent* Sender, const QString& Field, rtl::Variant& Value) {
        if (Field.compare(QLatin1String("Amount"), Qt::CaseInsensitive) == 0)
            Value = AmountFrom + ds->RecNo();
        else
            text(Sender, Field, Value);
    });
    return ds;
}

// What the sample template printed: the texts of its items and of its section footers, or the
// errors of a build that failed.
std::string sampleRows(TpgnReport& Report)
{
    if (!Report.PrepareReport())
        return "failed: " + Report.Errors().Text().trimmed().toStdString();
    auto* pages = dynamic_cast<TpgnPreviewPages*>(Report.PreviewPages());
    QStringList texts;
    for (int i = 0; pages && i < pages->Count(); ++i)
        for (TpgnBand* band : testsupport::storedBands(pages, i))
            for (TpgnComponent* o : band->Objects())
                if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(o);
                    memo && (memo->Name() == QLatin1String("Item") || memo->Name() == QLatin1String("Count")))
                    texts << memo->GetText().trimmed();
    return QStringLiteral("%1 pages: %2").arg(pages ? pages->Count() : 0).arg(texts.join(QLatin1Char(','))).toStdString();
}

const QString kSampleTemplate = QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qtm");

TEST_F(EngineDataSets, EveryPrepareBindsNamesAsTheSavedTemplateLoadedBesideTheSameDataSetsDoes)
{
    struct Case
    {
        const char* Name;
        // Changes the data sets after the report loaded the sample beside a host's "Items" (one
        // record "HOST1", amount 1000); Data keeps what must live through the builds.
        std::function<void(TpgnReport&, std::vector<std::unique_ptr<rtl::Component>>& Data)> Change;
        std::string Printed; // by each of three prepares
        std::string Loaded = {}; // by the saved template loaded again: empty for the same
    };
    const std::string ownRows = "1 pages: R1,R2,R3,3 rows, total 6";
    const std::string hostRows = "1 pages: HOST1,1 rows, total 1000";
    const std::string noRows = "1 pages: ";
    const Case cases[] = {
        // The report's own data set is part of its template, without the host's events that
        // answered its fields: loaded again, the template has one of its own, with three records.
        {"the report's own joins after the load",
         [](TpgnReport& R, auto&) { sampleItems(&R, QStringLiteral("R"), 3); }, ownRows,
         "1 pages: ,,,3 rows, total 0"},
        {"freed and made again",
         [](TpgnReport&, auto& Data) {
             Data.clear();
             Data.emplace_back(sampleItems(nullptr, QStringLiteral("R"), 3));
         },
         ownRows},
        {"freed, another of the name made before the free",
         [](TpgnReport&, auto& Data) {
             Data.emplace_back(sampleItems(nullptr, QStringLiteral("R"), 3));
             Data.erase(Data.begin());
         },
         ownRows},
        {"freed with no other of its name", [](TpgnReport&, auto& Data) { Data.clear(); },
         "failed: Dataset \"Items\" does not exist"},
        {"renamed, then freed",
         [](TpgnReport&, auto& Data) {
             dynamic_cast<TpgnDataSet&>(*Data.front()).SetUserName(QStringLiteral("Renamed"));
             Data.clear();
             Data.emplace_back(sampleItems(nullptr, QStringLiteral("R"), 3)); // "Items" is not the name kept
         },
         "failed: Dataset \"Renamed\" does not exist"},
        // The band and the list follow the renamed one; the texts keep the name they were written
        // with, whose data set the list does not hold.
        {"renamed, another made under its name",
         [](TpgnReport&, auto& Data) {
             dynamic_cast<TpgnDataSet&>(*Data.front()).SetUserName(QStringLiteral("ItemsOld"));
             Data.emplace_back(sampleItems(nullptr, QStringLiteral("R"), 3));
         },
         "failed: GroupHeader1: Dataset \"Items\" is not in the report's list"},
        // Only the lists' items fail a build, as they fail a load: a band naming a data set no one
        // has reads nil and prints nothing.
        {"a band naming one no one has, on a page that does not print",
         [](TpgnReport& R, auto&) {
             TpgnReportPage* hidden = testsupport::addA4Page(&R, QStringLiteral("Hidden"));
             hidden->SetVisible(false);
             auto* band = testsupport::addBand<TpgnMasterData>(hidden, QStringLiteral("OldRows"), 20, 0);
             band->SetDataSetName(QStringLiteral("OldData"));
             addText(band, QStringLiteral("OldText"), QStringLiteral("[OldData.\"Item\"]"));
         },
         hostRows},
        {"a band without texts naming one no one has",
         [](TpgnReport& R, auto&) {
             auto& page = dynamic_cast<TpgnReportPage&>(*R.FindObject(QStringLiteral("Page1")));
             testsupport::addBand<TpgnMasterData>(&page, QStringLiteral("Unused"), 20, 400)
                 ->SetDataSetName(QStringLiteral("OldData"));
         },
         hostRows},
        // Without the global list the band looks its name up in the enabled list only. The option
        // is the host's: a template loaded into a report that uses the global list finds the host's.
        {"without the global list, the host's in the enabled list",
         [](TpgnReport& R, auto& Data) {
             R.EngineOptions()->SetUseGlobalDataSetList(false);
             R.EnabledDataSets()->Add(dynamic_cast<TpgnDataSet*>(Data.front().get()));
         },
         hostRows},
        {"without the global list, the host's in no enabled list",
         [](TpgnReport& R, auto&) { R.EngineOptions()->SetUseGlobalDataSetList(false); }, noRows, hostRows},
        {"freed, its list item deleted by name",
         [](TpgnReport& R, auto& Data) {
             Data.clear();
             R.DataSets()->Delete(QStringLiteral("Items"));
         },
         noRows},
        // The first one made prints, in every build and in the saved template: a build puts them
        // back in their places in its tree.
        {"two of the report's own of the name",
         [](TpgnReport& R, auto&) {
             sampleItems(&R, QStringLiteral("R"), 3);
             TpgnUserDataSet* second = sampleItems(nullptr, QStringLiteral("S"), 2);
             second->SetName(QStringLiteral("Items2"));
             R.InsertComponent(second);
             second->SetParent(&R);
         },
         ownRows, "1 pages: ,,,3 rows, total 0"},
        {"two of the report's own of the name on its data page",
         [](TpgnReport& R, auto&) {
             auto* dataPage = dynamic_cast<TpgnDataPage*>(R.FindObject(QStringLiteral("Data")));
             sampleItems(dataPage, QStringLiteral("R"), 3);
             TpgnUserDataSet* second = sampleItems(nullptr, QStringLiteral("S"), 2);
             second->SetName(QStringLiteral("Items2"));
             R.InsertComponent(second);
             second->SetParent(dataPage);
         },
         ownRows, "1 pages: ,,,3 rows, total 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::unique_ptr<rtl::Component>> data;
        data.emplace_back(sampleItems(nullptr, QStringLiteral("HOST"), 1, 1000));
        std::unique_ptr<TpgnReport> report = testsupport::silentReport();
        ASSERT_TRUE(report->LoadFromFile(kSampleTemplate, true));
        EXPECT_EQ(sampleRows(*report), hostRows);
        c.Change(*report, data);
        for (int build = 1; build <= 3; ++build) {
            EXPECT_EQ(sampleRows(*report), c.Printed) << "build " << build;
            // The saved template, loaded beside the same data sets, prints the same.
            const QByteArray saved = testsupport::savedXml(*report);
            std::unique_ptr<TpgnReport> loaded = testsupport::silentReport();
            testsupport::loadXml(*loaded, saved);
            EXPECT_EQ(sampleRows(*loaded), c.Loaded.empty() ? c.Printed : c.Loaded) << "loaded after build " << build;
        }
    }
}

// The issue's host: the sample's own data set freed, then made again with the same records; the
// prepare between fails naming it, and the report and its saved template then print the whole sample.
TEST_F(EngineDataSets, ASampleWhoseDataSetIsFreedAndMadeAgainPrintsItWholeAgainAndSavesItsList)
{
    std::unique_ptr<TpgnUserDataSet> items = pgnsample::makeSampleDataSet();
    std::unique_ptr<TpgnReport> report = testsupport::silentReport();
    ASSERT_TRUE(report->LoadFromFile(kSampleTemplate, true));
    const std::string whole = sampleRows(*report);
    EXPECT_EQ(whole.substr(0, 8), "3 pages:");
    items.reset();
    EXPECT_EQ(sampleRows(*report), "failed: Dataset \"Items\" does not exist");
    items = pgnsample::makeSampleDataSet();
    EXPECT_EQ(sampleRows(*report), whole);
    const QByteArray saved = testsupport::savedXml(*report);
    EXPECT_TRUE(saved.contains("DataSetName=\"Items\"")) << saved.toStdString();
    std::unique_ptr<TpgnReport> loaded = testsupport::silentReport();
    testsupport::loadXml(*loaded, saved);
    EXPECT_EQ(sampleRows(*loaded), whole);
}

// ---- what a prepare owns ----

// A report's own data set, however it came to be owned, is the same object after every prepare,
// bound, listed, with the owner and parent of its names. Freed and made again the same way under
// its name, it prints in the next build when the report kept its list item (the report drops the
// items of a data set it owns itself when that goes); else that build fails naming it, and prints
// once the host lists it. Its data page moved to another report (as a host does: RemoveComponent,
// InsertComponent, SetParent) takes it along, made on the page or handed to it: the first report
// freed, the other prints it and frees it.
TEST_F(EngineDataSets, ADataSetOwnedByTheReportOrItsPagesSurvivesEveryPrepareHoweverItCameToBeOwned)
{
    enum class Way
    {
        MadeWithTheReport,
        MadeWithTheDataPage,
        InsertedIntoTheReport,
        InsertedIntoTheDataPage,
        InsertedIntoAReportPage,
        InsertedIntoTheDataPageAndPlacedOnIt
    };
    struct Case
    {
        Way How;
        const char* Name;
        bool ItemDropped; // freed, it takes its list item along: the report itself owns it
        bool OnDataPage;  // moved with the data page
    };
    const Case cases[] = {
        {Way::MadeWithTheReport, "made with the report as owner", true, false},
        {Way::MadeWithTheDataPage, "made with the data page as owner", true, true},
        {Way::InsertedIntoTheReport, "inserted into the report", true, false},
        {Way::InsertedIntoTheDataPage, "inserted into the data page", false, true},
        {Way::InsertedIntoAReportPage, "inserted into a report page", false, false},
        {Way::InsertedIntoTheDataPageAndPlacedOnIt, "inserted into the data page and placed on it", false, true},
    };
    // A host's data set of the name, registered first, with one record: a report takes its own
    // before it, whichever of its objects owns it.
    TpgnUserDataSet host(nullptr);
    testsupport::answerFromTable(&host, QStringLiteral("Host1"), {QStringLiteral("F")}, {{QStringLiteral("h1")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        THolderReport r(Holder::DataBand);
        auto* dataPage = new TpgnDataPage(r.Report.get());
        dataPage->SetName(QStringLiteral("DataPage"));
        // A data set of the way's, in the report's objects as they are (a build loads them anew),
        // with two records First and Second.
        auto make = [&r, way = c.How](const QString& First, const QString& Second) {
            TpgnReport* report = r.Report.get();
            TpgnComponent* page = report->FindObject(QStringLiteral("DataPage"));
            TpgnUserDataSet* ds = nullptr;
            switch (way) {
            case Way::MadeWithTheReport: ds = new TpgnUserDataSet(report); break;
            case Way::MadeWithTheDataPage: ds = new TpgnUserDataSet(page); break;
            default: ds = new TpgnUserDataSet(nullptr); break;
            }
            testsupport::answerFromTable(ds, QStringLiteral("Host1"), {QStringLiteral("F")}, {{First}, {Second}});
            switch (way) {
            case Way::InsertedIntoTheReport: report->InsertComponent(ds); break;
            case Way::InsertedIntoTheDataPage: page->InsertComponent(ds); break;
            case Way::InsertedIntoAReportPage: report->FindObject(QStringLiteral("Page1"))->InsertComponent(ds); break;
            case Way::InsertedIntoTheDataPageAndPlacedOnIt:
                page->InsertComponent(ds);
                ds->SetParent(page);
                break;
            default: break;
            }
            return ds;
        };
        TpgnUserDataSet* ds = make(QStringLiteral("r1"), QStringLiteral("r2"));
        // Where it stands, by name: the build loads the report's objects anew.
        auto nameOf = [](const rtl::Component* C, const TpgnReport* Report) {
            return !C ? QStringLiteral("(none)") : C == Report ? QStringLiteral("(report)") : C->Name();
        };
        const QString ownerName = nameOf(ds->Owner(), r.Report.get());
        const QString parentName = nameOf(ds->Parent(), r.Report.get());
        r.Bind(ds);
        // The rows read the field through the report's list.
        r.Report->DataSets()->Add(ds);
        dynamic_cast<TpgnMemoView&>(*r.Report->FindObject(QStringLiteral("RowText")))
            .SetText(QStringLiteral("row [Host1.\"F\"]"));
        auto expectInPlace = [&](TpgnReport& Report, const std::string& When) {
            auto* rows = dynamic_cast<TpgnDataBand*>(Report.FindObject(QStringLiteral("Rows")));
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(rows->DataSet(), ds) << When;
            EXPECT_EQ(ds->UserName(), QStringLiteral("Host1"));
            EXPECT_EQ(nameOf(ds->Owner(), &Report), ownerName) << When;
            EXPECT_EQ(nameOf(ds->Parent(), &Report), parentName) << When;
        };
        for (int build = 1; build <= 2; ++build) {
            EXPECT_EQ(prepared(*r.Report), "title,,row r1,row r2") << build;
            // Alive, bound, and with the owner and parent of its names.
            expectInPlace(*r.Report, "build " + std::to_string(build));
        }

        // Freed and made again.
        delete ds;
        ds = make(QStringLiteral("s1"), QStringLiteral("s2"));
        if (c.ItemDropped) {
            EXPECT_EQ(prepared(*r.Report), "failed: RowText: Dataset \"Host1\" is not in the report's list");
            r.Report->DataSets()->Add(ds);
        }
        EXPECT_EQ(prepared(*r.Report), "title,,row s1,row s2");
        expectInPlace(*r.Report, "made again");

        if (!c.OnDataPage)
            continue;
        // The data page, with what it holds, moved by the host to another report, whose band names
        // the data set; then the first report is freed. The data set is the other report's own.
        THolderReport other(Holder::DataBand);
        other.Bind(nullptr);
        auto* moved = dynamic_cast<TpgnDataPage*>(r.Report->FindObject(QStringLiteral("DataPage"))); // loaded anew
        ASSERT_NE(moved, nullptr);
        r.Report->RemoveComponent(moved);
        other.Report->InsertComponent(moved);
        moved->SetParent(other.Report.get());
        EXPECT_EQ(prepared(*r.Report), "title,,row h1") << "the report that gave the page away takes the host's";
        rtl::Link<TpgnDataSet> alive;
        alive.Set(ds);
        r.Report.reset();
        for (int build = 1; build <= 2; ++build) {
            EXPECT_EQ(prepared(*other.Report), "title,,row,row") << build;
            ASSERT_NE(alive.Get(), nullptr) << build;
            expectInPlace(*other.Report, "moved, build " + std::to_string(build));
        }
        // Another report's build leaves it to the report that owns it.
        THolderReport third(Holder::DataBand);
        third.Bind(nullptr);
        EXPECT_EQ(prepared(*third.Report), "title,,row");
        // The other report frees it.
        other.Report.reset();
        EXPECT_EQ(alive.Get(), nullptr);
    }
}

} // namespace engineds
