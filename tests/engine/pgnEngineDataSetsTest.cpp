// Data sets as a host meets them. A data set that goes, whoever owned it, leaves every reference to
// it nil with its name kept: the report then saves and prepares as for a data set that does not
// exist. And a report's build finds its own data sets before any other of the same name: a host's,
// or another report's, on every build.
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
#include "script/kt_init.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>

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

    // Refers to DataSet, or names "Host1" only when it is nullptr (the lists then hold nothing).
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
            if (DataSet) {
                Report->DataSets()->Add(DataSet);
                Report->EnabledDataSets()->Add(DataSet);
            }
            break;
        }
    }

    static TpgnMemoView* memo(TpgnComponent* Parent, const QString& Name, const QString& Text)
    {
        auto* m = new TpgnMemoView(Parent);
        m->SetName(Name);
        m->SetBounds(0, 0, 300, 20);
        m->SetText(Text);
        return m;
    }
};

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

TEST_F(EngineDataSets, AFreedDataSetLeavesEveryHolderAsIfItNeverExistedWhoeverOwnedIt)
{
    for (const Holder holder : {Holder::DataBand, Holder::Page, Holder::Report, Holder::Text, Holder::Lists}) {
        // What the report prints and saves when the data set never existed: the truth for every
        // case of this holder.
        THolderReport none(holder);
        none.Bind(nullptr);
        const std::string printedWithout = prepared(*none.Report);
        const std::string savedWithout = dataSetAttributes(testsupport::savedXml(*none.Report), holderElement(holder));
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

                if (freed == Freed::BetweenPrepares) {
                    EXPECT_NE(prepared(report), printedWithout); // the data set was used
                }
                delete ds;
                if (freed == Freed::BeforeSave) {
                    const QByteArray xml = testsupport::savedXml(report);
                    EXPECT_EQ(dataSetAttributes(xml, holderElement(holder)), savedWithout);
                    if (holder == Holder::Lists) {
                        EXPECT_FALSE(xml.contains("DataSetName=\"Host1\"")) << xml.toStdString();
                    }
                    std::unique_ptr<TpgnReport> loaded = testsupport::silentReport();
                    testsupport::loadXml(*loaded, xml);
                    EXPECT_EQ(prepared(*loaded), printedWithout);
                } else {
                    EXPECT_EQ(prepared(report), printedWithout);
                }
            }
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

} // namespace engineds
