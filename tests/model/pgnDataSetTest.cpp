/*
 * Checks the data-set model through its public calls: defaults and published properties, saving
 * and loading inside a report, user-name rules, record navigation with its events, field values
 * and aliases, and the process-wide registry that pgnFindDataSet and pgnGetDataSetList read. Each
 * data set enters the registry when it is made and leaves it when it is freed, so the local
 * objects of a test are the registry's contents for that test. Registry lookups take a name, a
 * fallback data set and the object asked on behalf of. The answer depends on the report that owns
 * the data set and on the order in which data sets were made.
 */
#include "model/pgnClass.h"
#include "model/pgnRes.h"
#include "rtl/FormatSettings.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/Raised.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using modeltest::TTestReport;

// Reads the registry list under TpgnDataSetRegistryLock, so the check cannot race with data sets
// being made or freed on other threads.
bool registered(const TpgnDataSet* ds)
{
    TpgnDataSetRegistryLock lock;
    return lock.List().IndexOf(ds) >= 0;
}

// A data set made with no owner already sits in the registry; the two property lists pin the
// published names and their order for the user and database kinds.
TEST(DataSet, DefaultsAndPublishedProperties)
{
    TpgnUserDataSet ds(nullptr);
    EXPECT_TRUE(ds.Enabled());
    EXPECT_TRUE(ds.OpenDataSource());
    EXPECT_FALSE(ds.CloseDataSource());
    EXPECT_EQ(ds.RangeBegin(), rbFirst);
    EXPECT_EQ(ds.RangeEnd(), reLast);
    EXPECT_EQ(ds.RangeEndCount(), 0);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.Width(), 28); // a dialog component
    EXPECT_TRUE(registered(&ds));

    QStringList names;
    for (const rtl::PropInfo* p : TpgnUserDataSet::staticClassInfo().Properties())
        names << p->Name;
    EXPECT_EQ(names, QStringList({"Name", "Tag", "Description", "Enabled", "RangeBegin", "RangeEnd", "RangeEndCount",
                                  "UserName", "OnCheckEOF", "OnFirst", "OnNext", "OnPrior", "Fields", "OnGetValue",
                                  "OnNewGetValue"}));
    names.clear();
    for (const rtl::PropInfo* p : TpgnCustomDBDataSet::staticClassInfo().Properties())
        names << p->Name;
    EXPECT_EQ(names, QStringList({"Name", "Tag", "Description", "Enabled", "RangeBegin", "RangeEnd", "RangeEndCount",
                                  "UserName", "OnCheckEOF", "OnFirst", "OnNext", "OnPrior", "CloseDataSource",
                                  "FieldAliases", "OpenDataSource", "OnClose", "OnOpen"}));

    // Host events are set through the reflection layer as the exact std::function.
    int firsts = 0;
    // rtl::setEvent only accepts the std::any when it holds exactly TpgnNotifyHostEvent; firing
    // First afterwards proves the handler was stored and is called once.
    EXPECT_TRUE(rtl::setEvent(ds, "OnFirst", std::any(TpgnNotifyHostEvent([&](rtl::Persistent*) { ++firsts; }))));
    ds.First();
    EXPECT_EQ(firsts, 1);
}

// Saves a report holding one data set and loads it into a new report, checking which values are
// written and what comes back.
TEST(DataSet, PublishedPropertiesRoundTrip)
{
    // Pins invariant format settings so numbers and enum names are written the same whatever the
    // machine's locale.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    // Loading creates objects by class name, so the class must be registered before LoadFromStream
    // and can be unregistered once loading is done.
    rtl::registerClass(TpgnUserDataSet::staticClassInfo());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TTestReport report(nullptr);
        auto* ds = new TpgnUserDataSet(&report);
        ds->SetName("Orders1");
        ds->SetUserName("Orders");
        ds->SetEnabled(false);
        ds->SetRangeEnd(reCount);
        ds->SetRangeEndCount(3);
        ds->SetLeft(40.5);
        ds->Fields().SetText("Id\nName\n");
        report.SaveToStream(buffer);
    }
    const QString text = QString::fromUtf8(buffer.data());
    EXPECT_TRUE(text.contains(R"(Enabled="False" RangeEnd="reCount" RangeEndCount="3" UserName="Orders")"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("RangeBegin")); // defaults are not written
    buffer.seek(0);
    TTestReport loaded(nullptr);
    loaded.LoadFromStream(buffer);
    // Unregistered before the checks, so a failing ASSERT below cannot leave the class registered
    // for later tests.
    rtl::unregisterClass(TpgnUserDataSet::staticClassInfo());
    ASSERT_EQ(loaded.Objects().size(), 1u);
    auto* ds = dynamic_cast<TpgnUserDataSet*>(loaded.Objects()[0]);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Name(), QStringLiteral("Orders1"));
    EXPECT_EQ(ds->UserName(), QStringLiteral("Orders"));
    EXPECT_FALSE(ds->Enabled());
    EXPECT_EQ(ds->RangeEnd(), reCount);
    EXPECT_EQ(ds->RangeEndCount(), 3);
    EXPECT_EQ(ds->Left(), 40); // whole pixels, halves to even
    EXPECT_EQ(ds->Fields().Text(), QStringLiteral("Id\nName\n"));
    EXPECT_EQ(loaded.LoadErrors.Count(), 0);
}

// The first SetName copies the component name into an empty user name; later renames leave it
// alone.
TEST(DataSet, UserNameFollowsTheFirstComponentName)
{
    // Loads the resource strings so the expected error text can be built from "prInvProp".
    pgnResInitialize();
    TTestReport report(nullptr);
    auto* ds = new TpgnUserDataSet(&report);
    ds->SetName(QStringLiteral("Customers"));
    EXPECT_EQ(ds->UserName(), QStringLiteral("Customers"));
    ds->SetName(QStringLiteral("Clients"));
    EXPECT_EQ(ds->UserName(), QStringLiteral("Customers"));

    // Blank user names are refused; the old one stays. Other names are kept as given.
    const QString invalid = QStringLiteral("Exception: ") + pgnResources().Get(QStringLiteral("prInvProp"));
    // Empty, spaces-only and tab-only names each raise the same exception, and UserName keeps
    // "Customers" after every one.
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
        EXPECT_EQ(testsupport::raised([&] { ds->SetUserName(bad); }), invalid);
        EXPECT_EQ(ds->UserName(), QStringLiteral("Customers"));
    }
    // Leading and trailing spaces are not trimmed.
    ds->SetUserName(QStringLiteral(" Orders "));
    EXPECT_EQ(ds->UserName(), QStringLiteral(" Orders "));

    // A user name equal to the component name follows it.
    auto* other = new TpgnUserDataSet(&report);
    // The user name is set apart from the component name here, so renaming the component to
    // "Items2" leaves "Lines" unchanged.
    other->SetName(QStringLiteral("Items"));
    other->SetUserName(QStringLiteral("Lines"));
    other->SetName(QStringLiteral("Items2"));
    EXPECT_EQ(other->UserName(), QStringLiteral("Lines"));
}

// With RangeEnd reCount and RangeEndCount 3, records 0 to 2 are reachable and the step past the
// last sets Eof without moving.
TEST(DataSet, CountedRangeNavigation)
{
    TpgnUserDataSet ds(nullptr);
    int nexts = 0, firsts = 0, priors = 0;
    ds.SetOnNext([&](rtl::Persistent* Sender) {
        EXPECT_EQ(Sender, &ds);
        ++nexts;
    });
    ds.SetOnFirst([&](rtl::Persistent*) { ++firsts; });
    ds.SetOnPrior([&](rtl::Persistent*) { ++priors; });
    ds.SetRangeEnd(reCount);
    ds.SetRangeEndCount(3);

    // First fires OnFirst once and puts RecNo at 0.
    ds.First();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    ds.Next();
    ds.Next();
    EXPECT_FALSE(ds.Eof());
    // The third Next would go to record 3, beyond the count of 3, so RecNo stays 2 and OnNext is
    // not fired: nexts is 2, not 3.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(firsts, 1);

    // Prior moves back and fires OnPrior, but Eof is not cleared by it.
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(priors, 1);
    EXPECT_TRUE(ds.Eof()); // the end flag stays until First or Next

    // OnCheckEOF has the last word.
    ds.SetOnCheckEOF([](rtl::Persistent*, bool& Eof) { Eof = !Eof; });
    // The handler gets the flag the data set worked out and may overturn it; inverting true gives
    // false here.
    EXPECT_FALSE(ds.Eof());
    // Next clears the end flag and moves to record 2, which is inside the range, so the computed
    // flag is false and the handler turns it into true.
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(nexts, 3);
    EXPECT_TRUE(ds.Eof());

    // An empty counted range is at its end at once.
    TpgnUserDataSet empty(nullptr);
    // RangeEndCount is left at its default of 0, so First alone reaches the end.
    empty.SetRangeEnd(reCount);
    empty.First();
    EXPECT_TRUE(empty.Eof());
}

// With the default reLast range, nothing but OnCheckEOF sets Eof, even after 1000 steps.
TEST(DataSet, OnlyOnCheckEOFEndsOtherRanges)
{
    TpgnUserDataSet ds(nullptr);
    ds.First();
    for (int i = 0; i < 1000; ++i)
        ds.Next();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1000);
    // The handler reads RecNo, which is 1000, so Eof becomes true.
    ds.SetOnCheckEOF([&](rtl::Persistent*, bool& Eof) { Eof = ds.RecNo() >= 1000; });
    EXPECT_TRUE(ds.Eof());

    int opened = 0, closed = 0;
    ds.SetOnOpen([&](rtl::Persistent*) { ++opened; });
    ds.SetOnClose([&](rtl::Persistent*) { ++closed; });
    // Open fires OnOpen once; each Close fires OnClose, so two closes give two calls.
    ds.Open();
    ds.Close();
    ds.Close();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 2);
}

// RecordCount gives RangeEndCount only for rbFirst with reCount; a begin of rbCurrent, or an end
// of reLast or reCurrent, each give 0.
TEST(DataSet, RecordCountOnlyForFirstToCount)
{
    struct Case
    {
        TpgnRangeBegin Begin;
        TpgnRangeEnd End;
        int Expected;
    };
    for (const Case& c : {Case{rbFirst, reCount, 7}, Case{rbCurrent, reCount, 0}, Case{rbFirst, reLast, 0},
                          Case{rbFirst, reCurrent, 0}}) {
        TpgnUserDataSet ds(nullptr);
        ds.SetRangeBegin(c.Begin);
        ds.SetRangeEnd(c.End);
        ds.SetRangeEndCount(7);
        EXPECT_EQ(ds.RecordCount(), c.Expected) << c.Begin << c.End;
    }
}

// A user data set knows only the field names it was given; values come from its OnGetValue and
// OnNewGetValue events.
TEST(DataSet, UserDataSetFieldsAndValues)
{
    TpgnUserDataSet ds(nullptr);
    rtl::StringList fields(QStringList{"Id", "Name"});
    ds.SetFields(fields);
    fields.Add("Other"); // the data set holds a copy
    EXPECT_EQ(ds.FieldsCount(), 2);
    // Field lookup ignores case: "NAME" matches "Name".
    EXPECT_TRUE(ds.HasField("NAME"));
    EXPECT_FALSE(ds.HasField("Other"));
    // With no event set, every value is Null and its display text is empty.
    EXPECT_TRUE(ds.GetValue("Id").isNull());
    EXPECT_EQ(ds.GetDisplayText("Id"), QString());

    ds.SetOnGetValue([](const QString& Name, rtl::Variant& Value) {
        if (Name == "Id")
            Value = rtl::Variant(42);
    });
    // OnGetValue fills in 42 for "Id" only, so "Name" stays Null.
    EXPECT_EQ(ds.GetValue("Id").toInt(), 42);
    EXPECT_EQ(ds.GetDisplayText("Id"), QStringLiteral("42"));
    EXPECT_EQ(ds.GetDisplayText("Name"), QString()); // Null is the empty text

    // The newer event runs second and wins; for the display text it starts from a fresh Null.
    QList<bool> sawNull;
    // OnNewGetValue gets the data set as Sender and the value after OnGetValue has run, and may
    // replace it.
    ds.SetOnNewGetValue([&](rtl::Persistent* Sender, const QString& Name, rtl::Variant& Value) {
        EXPECT_EQ(Sender, &ds);
        sawNull << Value.isNull();
        if (Name == "Name")
            Value = rtl::Variant(QStringLiteral("Ann"));
    });
    EXPECT_EQ(ds.GetValue("Name").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(ds.GetValue("Id").toInt(), 42);
    EXPECT_EQ(ds.GetDisplayText("Id"), QString());
    // The three calls, in order, see: "Name" still Null after OnGetValue (true), "Id" already 42
    // (false), and "Id" for the display text starting again from Null (true), which is why its
    // display text is empty.
    EXPECT_EQ(sawNull, (QList<bool>{true, false, true}));

    TpgnDataSet& base = ds;
    // Through the base class, a field reports a display width of 10, type fftNumeric and no blob.
    EXPECT_EQ(base.GetDisplayWidth("Id"), 10);
    EXPECT_EQ(base.GetFieldType("Id"), fftNumeric);
    EXPECT_FALSE(base.IsBlobField("Id"));
}

// Each line is "field=alias"; GetAlias maps a field name to its alias and ConvertAlias maps an
// alias back, both ignoring case.
TEST(DataSet, FieldAliasesBothWays)
{
    TpgnCustomDBDataSet ds(nullptr);
    // The line with no '=' has no alias, and "Eq=a=b" splits at the first '=', giving field "Eq"
    // and alias "a=b".
    rtl::StringList aliases(QStringList{"Id=Number", "Cust_Name=Customer name", "NoAlias", "Eq=a=b"});
    ds.SetFieldAliases(aliases);
    struct Case
    {
        const char* Name;
        const char* Alias;
        const char* Field;
    };
    // A name that matches nothing on its own side comes back as it was given: "customer name" has
    // no alias but converts to the stored "Cust_Name", while "CUST_NAME" gets the stored alias and
    // converts to itself.
    for (const Case& c : {Case{"CUST_NAME", "Customer name", "CUST_NAME"}, Case{"customer name", "customer name", "Cust_Name"},
                          Case{"Eq", "a=b", "Eq"}, Case{"a=b", "a=b", "Eq"}, Case{"Unknown", "Unknown", "Unknown"},
                          Case{"NoAlias", "NoAlias", "NoAlias"}}) {
        EXPECT_EQ(ds.GetAlias(c.Name), QString::fromUtf8(c.Alias)) << c.Name;
        EXPECT_EQ(ds.ConvertAlias(c.Name), QString::fromUtf8(c.Field)) << c.Name;
    }
    // Aliases add no fields.
    EXPECT_EQ(ds.FieldsCount(), 0);
}

// The base database keeps none of the values it is given: it stays disconnected with an empty
// name, no login prompt and no params.
TEST(DataSet, CustomDatabaseBase)
{
    TpgnCustomDatabase db(nullptr);
    db.SetConnected(true);
    db.SetDatabaseName("x");
    db.SetLogin("u", "p");
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.DatabaseName(), QString());
    EXPECT_FALSE(db.LoginPrompt());
    EXPECT_EQ(db.Params(), nullptr);
    EXPECT_EQ(db.ToString(), QString());
    TpgnDBComponents components(nullptr);
    EXPECT_EQ(components.GetDescription(), QString());
}

// pgnFindDataSet matches user names without regard to case and prefers a data set owned by the
// report it is asked for, then one with no report. Failing both it gives the fallback, and for an
// empty name it gives null.
TEST(DataSetRegistry, FindPrefersTheReportsOwnDataSet)
{
    TTestReport first(nullptr);
    TTestReport second(nullptr);
    auto* a = new TpgnUserDataSet(&first);
    a->SetUserName("Orders");
    auto* b = new TpgnUserDataSet(&second);
    b->SetUserName("Orders");
    TpgnUserDataSet loose(nullptr);
    loose.SetUserName("Loose");
    TpgnUserDataSet given(nullptr);

    // a and b share a name; each report gets its own.
    EXPECT_EQ(pgnFindDataSet(&given, "orders", &second), b);
    EXPECT_EQ(pgnFindDataSet(&given, "ORDERS", &first), a);
    // "Loose" belongs to no report, so it is found on behalf of any report.
    EXPECT_EQ(pgnFindDataSet(&given, "Loose", &second), &loose); // no owner: anyone's
    EXPECT_EQ(pgnFindDataSet(&given, "Missing", &second), &given);
    // With no report to ask on behalf of, the fallback is returned even though "Orders" exists.
    EXPECT_EQ(pgnFindDataSet(&given, "Orders", nullptr), &given);
    EXPECT_EQ(pgnFindDataSet(&given, "", &second), nullptr);

    // On behalf of an object that is not a report, the first match is taken.
    TpgnComponent notAReport(nullptr);
    // The object is not a report, so no data set is preferred and a, made before b, is taken.
    EXPECT_EQ(pgnFindDataSet(&given, "Orders", &notAReport), a);

    // Freeing a takes it out of the registry; the first report then has no "Orders" of its own,
    // and b belongs to another report.
    delete a;
    EXPECT_EQ(pgnFindDataSet(&given, "Orders", &first), &given);

    // A report's own data set comes first, even after one of no report registered earlier.
    TpgnUserDataSet early(nullptr);
    early.SetUserName("Early");
    TTestReport third(nullptr);
    auto* own = new TpgnUserDataSet(&third);
    own->SetUserName("Early");
    // own belongs to the third report, so it wins there although early was registered first; for
    // the second report early is taken.
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), own);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &second), &early);
    // Taken out of its report but kept its own, as a build keeps it while it reloads the report,
    // it is still the report's and no other's.
    {
        // Both steps happen under one registry lock, so no lookup can see own without a report
        // between them.
        TpgnDataSetRegistryLock lock;
        third.RemoveComponent(own);
        pgnSetDataSetReport(own, &third);
    }
    // own has no owner now, but the report recorded by pgnSetDataSetReport still makes it the
    // third report's.
    EXPECT_EQ(own->Owner(), nullptr);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), own);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &second), &early);
    // Moved into another report, it is that one's.
    second.InsertComponent(own);
    // Inserting own into the second report makes it that report's, and the third falls back to
    // early.
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &second), own);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), &early);
    // Given up to no report, it is anyone's again, after the first registered.
    second.RemoveComponent(own);
    // With no report, own is anyone's, but early was registered first and is taken.
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), &early);
    delete own;

    // A data set is the own of the first report among its owners, after any move of it or of an
    // owner between; a report freed after giving the owner away leaves it to the new one.
    auto fourth = std::make_unique<TTestReport>(nullptr);
    // The report is found by walking up the owners: deep is owned by holder, which the fourth
    // report owns.
    auto* holder = new rtl::Component(fourth.get()); // a host's component the report owns
    auto* deep = new TpgnUserDataSet(holder);
    deep->SetUserName("Early");
    EXPECT_EQ(pgnFindDataSet(&given, "Early", fourth.get()), deep);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &second), &early);
    // holder moves to the second report before the fourth is freed, so freeing the fourth leaves
    // deep to the second.
    second.InsertComponent(holder);
    fourth.reset();
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &second), deep);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), &early);
    // Putting between, owned by the third report, above holder makes deep the third report's.
    auto* between = new rtl::Component(&third);
    between->InsertComponent(holder);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), deep);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &second), &early);
    // Once between leaves the third report, no report is above deep, so early, registered first,
    // is taken again.
    third.RemoveComponent(between);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), &early);
    EXPECT_EQ(pgnFindDataSet(&given, "Early", nullptr), &given);
    // Freeing between here still leaves "Early" resolving to early.
    delete between;
    EXPECT_EQ(pgnFindDataSet(&given, "Early", &third), &early);
}

// Among several matches of one kind, registration order decides, and that order is the order in
// which the data sets were made, not named.
TEST(DataSetRegistry, FindTakesTheFirstRegisteredOfANameHoweverTheyWereRenamed)
{
    TTestReport report(nullptr);
    TpgnUserDataSet first(nullptr);
    TpgnUserDataSet second(nullptr);
    // Made after first and second, so first, second, ownFirst, ownSecond is the registration
    // order.
    auto* ownFirst = new TpgnUserDataSet(&report);
    auto* ownSecond = new TpgnUserDataSet(&report);
    TpgnUserDataSet given(nullptr);
    // Named in the reverse order of their making, in other cases.
    for (TpgnDataSet* ds : std::vector<TpgnDataSet*>{ownSecond, ownFirst, &second, &first})
        ds->SetUserName(ds == &first || ds == ownFirst ? "ORDERNAME" : "ordername");
    // Both report data sets match; ownFirst was made first.
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &report), ownFirst);
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", nullptr), &given);
    TTestReport other(nullptr);
    // The other report owns none, so the first of the two unowned ones is taken.
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &other), &first);
    // Renamed away and back, each keeps its place.
    first.SetUserName("Elsewhere");
    // Renaming does not move a data set in the registry: after renaming back, first and ownFirst
    // win again.
    ownFirst->SetUserName("Elsewhere");
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &other), &second);
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &report), ownSecond);
    EXPECT_EQ(pgnFindDataSet(&given, "elsewhere", &other), &first);
    first.SetUserName("OrderName");
    ownFirst->SetUserName("OrderName");
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &other), &first);
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &report), ownFirst);
    EXPECT_EQ(pgnFindDataSet(&given, "Elsewhere", &other), &given);
    // A component name given first becomes the user name, and is found by it.
    TpgnUserDataSet named(nullptr);
    // With no user name set, SetName fills it, and lookup then finds it by that name in any case.
    named.SetName("ByComponentName");
    EXPECT_EQ(pgnFindDataSet(&given, "bycomponentname", &other), &named);
    delete ownFirst;
    EXPECT_EQ(pgnFindDataSet(&given, "OrderName", &report), ownSecond);
}

// pgnGetDataSetList empties the list, then adds one entry per enabled data set with a user name,
// the data set as its object.
TEST(DataSetRegistry, ListLeavesOutDisabledAndUnnamed)
{
    TpgnUserDataSet named(nullptr);
    named.SetUserName("ZzNamed");
    TpgnUserDataSet disabled(nullptr);
    disabled.SetUserName("ZzDisabled");
    disabled.SetEnabled(false);
    TpgnUserDataSet unnamed(nullptr);
    TpgnUserDataSet second(nullptr);
    second.SetUserName("ZzSecond");

    // The "stale" entry checks that the list is cleared rather than appended to.
    rtl::StringList list;
    list.Add("stale");
    pgnGetDataSetList(list);
    QStringList ours;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Strings(i).startsWith("Zz")) {
            ours << list.Strings(i);
            EXPECT_EQ(static_cast<TpgnDataSet*>(list.Objects(i))->UserName(), list.Strings(i));
        }
    // Only names with the "Zz" prefix are looked at, because data sets from other code may also be
    // registered.
    EXPECT_EQ(ours, QStringList({"ZzNamed", "ZzSecond"}));
    EXPECT_EQ(list.IndexOf("stale"), -1);
}

// Eight threads each make and free 300 data sets while looking up names and listing the registry,
// all at once; any wrong answer counts as a miss.
TEST(DataSetRegistry, ManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    TpgnUserDataSet target(nullptr);
    target.SetUserName("ThreadTarget");
    TpgnUserDataSet given(nullptr);
    std::atomic<int> misses{0};
    std::vector<std::thread> threads;
    // Each thread has its own report that owns none of the data sets, so target, with no report,
    // is found from every thread.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            TTestReport report(nullptr);
            for (int i = 0; i < kRounds; ++i) {
                auto ds = std::make_unique<TpgnUserDataSet>(nullptr);
                ds->SetUserName(QStringLiteral("T%1_%2").arg(t).arg(i));
                if (pgnFindDataSet(&given, ds->UserName(), &report) != ds.get())
                    ++misses;
                if (pgnFindDataSet(&given, "ThreadTarget", &report) != &target)
                    ++misses;
                // The full list is taken only every 50th round, to keep the test short.
                if (i % 50 == 0) {
                    rtl::StringList list;
                    pgnGetDataSetList(list);
                    if (list.IndexOf("ThreadTarget") < 0)
                        ++misses;
                }
            }
        });
    // All threads are joined before misses is read and before the locals they capture go out of
    // scope.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(misses.load(), 0);
    // Every data set of the threads left the registry again.
    rtl::StringList list;
    pgnGetDataSetList(list);
    // Names such as "T3_17" would mean a freed data set stayed in the registry.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_FALSE(list.Strings(i).startsWith(QLatin1Char('T')) && list.Strings(i).contains('_'))
            << list.Strings(i).toStdString();
}

// After pgnFreeDataSetRegistry, a data set freed later must not reach into the freed list, and the
// next data set made starts a new, empty registry.
TEST(DataSetRegistry, DataSetOutlivingTheRegistryLeavesItAlone)
{
    auto late = std::make_unique<TpgnUserDataSet>(nullptr);
    late->SetUserName("Late");
    pgnFreeDataSetRegistry(); // program end
    late.reset();             // must not touch the freed list (AddressSanitizer watches)

    // A registry made afterwards starts empty and works.
    TpgnUserDataSet fresh(nullptr);
    fresh.SetUserName("Fresh");
    // Only fresh is in the new registry; late was made before the registry was freed and is not
    // carried over.
    EXPECT_EQ(DataSetRegistry().Count(), 1);
    rtl::StringList list;
    pgnGetDataSetList(list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), QStringLiteral("Fresh"));
}

} // namespace
