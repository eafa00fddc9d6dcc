/*
 * Tests for what the abstract report-model bases do on their own: engine, prepared pages with
 * their outline, preview, designer, export filters, wizards, compressor and crypter. Each test
 * subclasses a base with empty or recording overrides and then checks only behaviour that comes
 * from the base: reaching the report, ownership and freeing, published property lists, and entries
 * in global registries and class slots. The export-filter registry and the designer, compressor
 * and crypter slots are process-wide, so the tests that touch them clear them first or restore
 * them afterwards.
 */
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassOptions.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/FormatSettings.h"
#include "tests/model/ContractStandIns.h"
#include "tests/model/ReportStandIn.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/support/Raised.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testsupport::raised;

using TContractsReport = modeltest::TEngineReport;

// ---- engine ----

class TTestEngine : public TpgnCustomEngine
{
public:
    using TpgnCustomEngine::TpgnCustomEngine;
    // Doubling makes the getter observable: after SetPageHeight(100), PageHeight() and the
    // published property both give 200 only if they go through this virtual.
    double GetPageHeight() override { return FPageHeight * 2; }
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    // Records every band handed on, nullptr included and in call order, so the test can compare
    // what ShowBandByName resolved.
    void ShowBand(TpgnBand* Band) override { Shown.push_back(Band); }
    void ShowBand(const rtl::ClassInfo& BandClass) override { ShownClasses.push_back(&BandClass); }
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    rtl::Variant GetAggregateValue(const QString&, const QString&, TpgnBand*, int) override { return {}; }
    bool Run() override { return true; }
    std::vector<TpgnBand*> Shown;
    std::vector<const rtl::ClassInfo*> ShownClasses;
};

TEST(Contracts, EngineReachesItsReport)
{
    // The report owns the component created on it, so the view is never deleted here.
    TContractsReport report;
    auto* view = new TpgnComponent(&report);
    view->SetName("Memo1");
    TTestEngine engine(&report);
    EXPECT_EQ(engine.Report(), &report);

    // DoublePass reads the report's engine options; StopReport sets Terminated.
    EXPECT_FALSE(engine.DoublePass());
    report.EngineOptions()->SetDoublePass(true);
    EXPECT_TRUE(engine.DoublePass());
    // The published DoublePass reads as ordinal 1 for true, and writing it raises a read-only
    // property error.
    EXPECT_EQ(rtl::getOrdProp(engine, "DoublePass"), 1);
    EXPECT_EQ(raised([&] { rtl::setOrdProp(engine, "DoublePass", 0); }),
              "EPropertyError: Property DoublePass is read-only");
    engine.StopReport();
    EXPECT_TRUE(report.Terminated);

    // The lookup ignores case: "memo1" finds the component named "Memo1", and an unknown name
    // gives nullptr.
    EXPECT_EQ(engine.FindReportObject("memo1"), view);
    EXPECT_EQ(engine.FindReportObject("Nothing"), nullptr);

    // The published page height goes through the virtual getter.
    engine.SetPageHeight(100);
    EXPECT_EQ(engine.PageHeight(), 200);
    EXPECT_EQ(rtl::getFloatProp(engine, "PageHeight"), 200);

    QStringList names;
    // Collects the published property names in the order the class info lists them, so both the
    // set and the order are checked.
    for (const rtl::PropInfo* p : TpgnCustomEngine::staticClassInfo().Properties())
        names << p->Name;
    EXPECT_EQ(names, QStringList({"CurColumn", "CurVColumn", "CurX", "CurY", "DoublePass", "FinalPass", "PageHeight",
                                  "PageWidth", "StartDate", "StartTime", "TotalPages", "SecondScriptCall"}));
    EXPECT_TRUE(engine.NotifyList().empty());

    // ShowBandByName hands on the band of that name, or nullptr for a name that no band has.
    auto* band = new TpgnMasterData(&report);
    band->SetName("MasterData1");
    engine.ShowBandByName("masterdata1");
    // "Memo1" names a plain component, not a band, so ShowBand still gets called, but with
    // nullptr.
    engine.ShowBandByName("Memo1");
    engine.ShowBandByName("Nothing");
    EXPECT_EQ(engine.Shown, std::vector<TpgnBand*>({band, nullptr, nullptr}));

    // Without a report nothing is reached.
    TTestEngine orphan(nullptr);
    EXPECT_FALSE(orphan.DoublePass());
    orphan.StopReport();
    EXPECT_EQ(orphan.FindReportObject("Memo1"), nullptr);
    orphan.ShowBandByName("MasterData1");
    // Even without a report, ShowBandByName still calls ShowBand once, passing nullptr.
    EXPECT_EQ(orphan.Shown, std::vector<TpgnBand*>({nullptr}));
}

// ---- prepared pages and outline ----

class TTestOutline : public TpgnCustomOutline
{
public:
    // AFreed is a reference to a flag owned by the test, which must outlive the outline so the
    // destructor can set it.
    TTestOutline(TpgnCustomPreviewPages* APreviewPages, bool& AFreed)
        : TpgnCustomOutline(APreviewPages), FFreed(AFreed)
    {}
    ~TTestOutline() override { FFreed = true; }
    int GetCount() override { return 0; }
    void AddItem(const QString&, int) override {}
    void LevelDown(int) override {}
    void LevelRoot() override {}
    void LevelUp() override {}
    void GetItem(int, QString&, int&, int&) override {}
    void ShiftItems(TpgnXMLItem*, int) override {}
    TpgnXMLItem* GetCurPosition() override { return nullptr; }

private:
    // Set to true in the destructor, which is how the test sees that the pages freed the outline.
    bool& FFreed;
};

class TTestPreviewPages : public modeltest::TEmptyPreviewPages
{
public:
    TTestPreviewPages(IpgnReport* AReport, bool& OutlineFreed) : modeltest::TEmptyPreviewPages(AReport)
    {
        // SetOutline takes the unique_ptr, so the pages own the outline and destroy it with
        // themselves.
        SetOutline(std::make_unique<TTestOutline>(this, OutlineFreed));
    }
};

TEST(Contracts, PreviewPagesOwnTheirOutline)
{
    TContractsReport report;
    bool freed = false;
    {
        TTestPreviewPages pages(&report, freed);
        TTestEngine engine(&report);
        // Both links are set; the outline reports the engine of its pages, and clearing the pages'
        // engine at the end clears the outline's view of it as well.
        pages.SetEngine(&engine);
        engine.SetPreviewPages(&pages);
        EXPECT_EQ(pages.Report(), &report);
        ASSERT_NE(pages.Outline(), nullptr);
        EXPECT_EQ(pages.Outline()->PreviewPages(), &pages);
        EXPECT_EQ(pages.Outline()->Engine(), &engine);
        // A fresh set of pages defaults to apWriteOver.
        EXPECT_EQ(pages.AddPageAction(), apWriteOver);
        EXPECT_FALSE(freed);
        pages.SetEngine(nullptr);
        EXPECT_EQ(pages.Outline()->Engine(), nullptr);
    }
    // Leaving the block destroyed the pages, and with them the outline.
    EXPECT_TRUE(freed);
}

// ---- preview and designer ----

class TTestPreview : public TpgnCustomPreview
{
public:
    using TpgnCustomPreview::TpgnCustomPreview;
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

class TTestDesigner : public modeltest::TQuietDesigner
{
public:
    using TQuietDesigner::TQuietDesigner;
    // Code() reads through this override: "begin\nend.\n" gives two lines, since the trailing
    // newline adds no empty line.
    rtl::StringList* GetCode() override { return &Script; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString& Expr) override { return Expr; }
    rtl::StringList Script;
};

TEST(Contracts, PreviewAndDesignerAreWidgets)
{
    TContractsReport report;
    QWidget parent;
    // The Qt parent owns the preview and deletes it with the parent widget, so no explicit delete
    // is needed.
    auto* preview = new TTestPreview(&parent);
    EXPECT_EQ(preview->parentWidget(), &parent);
    preview->SetReport(&report);
    EXPECT_EQ(preview->Report(), &report);
    EXPECT_EQ(preview->PreviewPages(), nullptr);
    EXPECT_FALSE(preview->UseReportHints());

    // The third argument marks a preview designer; the designer is checked to be a top-level
    // window.
    TTestDesigner designer(nullptr, &report, true);
    EXPECT_TRUE(designer.isWindow());
    EXPECT_TRUE(designer.IsPreviewDesigner());
    EXPECT_EQ(designer.Report(), &report);
    designer.Script.SetText("begin\nend.\n");
    EXPECT_EQ(designer.Code()->Count(), 2);

    // SetModified(false) never clears the report's flag; true sets it.
    designer.SetModified(false);
    EXPECT_FALSE(report.Modified);
    designer.SetModified(true);
    EXPECT_TRUE(designer.Modified());
    EXPECT_TRUE(report.Modified);
    designer.SetModified(false);
    EXPECT_FALSE(designer.Modified());
    EXPECT_TRUE(report.Modified);

    // The two-argument constructor defaults to a non-preview designer, and SetModified runs
    // without a report.
    TTestDesigner orphan(nullptr, nullptr);
    orphan.SetModified(true);
    EXPECT_FALSE(orphan.IsPreviewDesigner());
}

TEST(Contracts, DesignerSlotHoldsACreationFunction)
{
    // The designer slot is process-wide, so its value is saved here and put back at the end.
    TpgnDesignerClass saved = DesignerClassRef();
    DesignerClassRef() = nullptr;
    EXPECT_FALSE(DesignerClassRef());
    // The slot holds a factory taking owner, report and preview flag and returning an owned
    // designer.
    DesignerClassRef() = [](QWidget* AOwner, IpgnReport* AReport, bool APreview) {
        return std::make_unique<TTestDesigner>(AOwner, AReport, APreview);
    };
    TContractsReport report;
    std::unique_ptr<TpgnCustomDesigner> d = DesignerClassRef()(nullptr, &report, false);
    ASSERT_NE(dynamic_cast<TTestDesigner*>(d.get()), nullptr);
    EXPECT_EQ(d->Report(), &report);
    EXPECT_FALSE(d->IsPreviewDesigner());
    DesignerClassRef() = saved;
}

// ---- export filters and wizards ----

class TTestFilter : public TpgnCustomExportFilter
{
public:
    using TpgnCustomExportFilter::TpgnCustomExportFilter;
    void ExportObject(TpgnComponent*) override {}
};

bool isRegistered(const TpgnCustomExportFilter* f)
{
    for (int i = 0; i < pgnExportFilters().Count(); ++i)
        if (pgnExportFilters().Items(i).Filter == f)
            return true;
    return false;
}

TEST(Contracts, ExportFiltersRegisterThemselves)
{
    // Format settings are pinned to the invariant ones for this scope, so the serialized
    // CreationTime below has a fixed text form.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    const int before = pgnExportFilters().Count();
    {
        // CreateNoRegister builds a filter with no owner that stays out of the registry, so the
        // count is unchanged.
        TTestFilter unregistered(CreateNoRegister);
        EXPECT_TRUE(unregistered.NoRegister());
        EXPECT_EQ(unregistered.Owner(), nullptr);
        EXPECT_EQ(pgnExportFilters().Count(), before);

        // A normal construction adds exactly one registry entry.
        TTestFilter filter(nullptr);
        EXPECT_TRUE(isRegistered(&filter));
        EXPECT_EQ(pgnExportFilters().Count(), before + 1);

        // Base behaviour and published defaults.
        EXPECT_EQ(filter.GetDescription(), QString());
        EXPECT_EQ(filter.ShowModal(), mrOk);
        EXPECT_TRUE(filter.Start());
        EXPECT_EQ(filter.Files(), nullptr);
        filter.SetFiles(std::make_unique<rtl::StringList>());
        filter.Files()->Add("a.pdf");
        TpgnXMLSerializer s(nullptr);
        // With this serializer, only CreationTime appears in the output, although a Files list was
        // set just before.
        EXPECT_EQ(s.ObjToXML(&filter), " CreationTime=\"0\"");
        QStringList names;
        for (const rtl::PropInfo* p : TpgnCustomExportFilter::staticClassInfo().Properties())
            names << p->Name;
        EXPECT_EQ(names, QStringList({"Name", "Tag", "ExportNotPrintable", "ShowDialog", "UseFileCache", "DefaultPath",
                                      "ShowProgress", "OverwritePrompt", "OnBeginExport", "CreationTime", "DataOnly",
                                      "FileName"}));
    }
    // Destroying the filters at the end of the block removed their entries again.
    EXPECT_EQ(pgnExportFilters().Count(), before);

    // A filter freed by its owner leaves the registry too.
    auto owner = std::make_unique<rtl::Component>(nullptr);
    // The owner deletes this filter when it is reset, and the filter's removal from the registry
    // goes with it.
    auto* owned = new TTestFilter(owner.get());
    EXPECT_TRUE(isRegistered(owned));
    owner.reset();
    EXPECT_EQ(pgnExportFilters().Count(), before);
}

class TTestWizard : public TpgnCustomWizard
{
public:
    using TpgnCustomWizard::TpgnCustomWizard;
    bool Execute() override { return true; }
};

TEST(Contracts, WizardTakesTheDesignersReport)
{
    TContractsReport report;
    TTestDesigner designer(nullptr, &report);
    // The wizard reaches the report through its designer; with no designer, its report is nullptr.
    TTestWizard wizard(&designer);
    EXPECT_EQ(wizard.Designer(), &designer);
    EXPECT_EQ(wizard.Report(), &report);
    EXPECT_EQ(wizard.GetDescription(), QString());
    TTestWizard lone(nullptr);
    EXPECT_EQ(lone.Report(), nullptr);
}

// ---- compressor and crypter ----

class TCompressorA : public TpgnCustomCompressor
{
    RTL_DECLARE_CLASS(TCompressorA)
public:
    // Passing its own class descriptor lets the base install that descriptor in the global
    // compressor slot on construction.
    explicit TCompressorA(rtl::Component* AOwner) : TpgnCustomCompressor(AOwner, pgnCompressorClass<TCompressorA>()) {}
    bool Decompress(QIODevice&) override { return true; }
    void Compress(QIODevice&) override {}
};
const rtl::ClassInfo& TCompressorA::staticClassInfo()
{
    // A function-local static, so the class info is built once on first use and shared by every
    // caller.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCompressorA>("TCompressorA", &TpgnCustomCompressor::staticClassInfo()).build();
    return info;
}

class TCompressorB : public TpgnCustomCompressor
{
    RTL_DECLARE_CLASS(TCompressorB)
public:
    explicit TCompressorB(rtl::Component* AOwner) : TpgnCustomCompressor(AOwner, pgnCompressorClass<TCompressorB>()) {}
    bool Decompress(QIODevice&) override { return true; }
    void Compress(QIODevice&) override {}
};
const rtl::ClassInfo& TCompressorB::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCompressorB>("TCompressorB", &TpgnCustomCompressor::staticClassInfo()).build();
    return info;
}

class TCrypter : public TpgnCustomCrypter
{
    RTL_DECLARE_CLASS(TCrypter)
public:
    explicit TCrypter(rtl::Component* AOwner) : TpgnCustomCrypter(AOwner, pgnCrypterClass<TCrypter>()) {}
    bool Decrypt(QIODevice&, const QByteArray&) override { return true; }
    void Crypt(QIODevice&, const QByteArray&) override {}
};
const rtl::ClassInfo& TCrypter::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCrypter>("TCrypter", &TpgnCustomCrypter::staticClassInfo()).build();
    return info;
}

TEST(Contracts, CompressorInstallsItsClassUntilItGoes)
{
    // Starts from an empty slot so the installs and restores below are measured from a known
    // state.
    SetCompressorClassRef(nullptr);
    {
        TCompressorA a(nullptr);
        EXPECT_EQ(CompressorClassRef(), &pgnCompressorClass<TCompressorA>());
        // The previous slot value is kept as OldCompressor; it is nullptr here because the slot
        // was cleared first.
        EXPECT_EQ(a.OldCompressor(), nullptr);
        {
            TCompressorB b(nullptr);
            // A second compressor takes the slot while it lives; on destruction it puts back the
            // class that was there before it, so the slot acts like a stack.
            EXPECT_EQ(CompressorClassRef()->ClassRef, &TCompressorB::staticClassInfo());
        }
        EXPECT_EQ(CompressorClassRef(), &pgnCompressorClass<TCompressorA>());

        // What the report does: create one through the slot.
        std::unique_ptr<TpgnCustomCompressor> made = CompressorClassRef()->Create();
        EXPECT_NE(dynamic_cast<TCompressorA*>(made.get()), nullptr);
        made.reset();
        EXPECT_EQ(CompressorClassRef(), &pgnCompressorClass<TCompressorA>());
    }
    // Once the last compressor is gone, the slot is back to the nullptr it held before.
    EXPECT_EQ(CompressorClassRef(), nullptr);
}

TEST(Contracts, CrypterKeepsItsClassInstalled)
{
    SetCrypterClassRef(nullptr);
    {
        TCrypter c(nullptr);
        EXPECT_EQ(CrypterClassRef(), &pgnCrypterClass<TCrypter>());
        // CreateStream gives a stream that can be both read and written: writing "abc" reports 3
        // bytes.
        c.CreateStream();
        ASSERT_NE(c.Stream(), nullptr);
        EXPECT_TRUE(c.Stream()->isReadable() && c.Stream()->isWritable());
        EXPECT_EQ(c.Stream()->write("abc"), 3);
    }
    // Unlike the compressor, the crypter leaves its class installed after destruction, so the test
    // clears the slot itself.
    EXPECT_EQ(CrypterClassRef(), &pgnCrypterClass<TCrypter>());
    SetCrypterClassRef(nullptr);
}

TEST(Contracts, CompressorWorkingStream)
{
    TContractsReport report;
    // The report's temp directory is ignored; file-backed streams go to QDir::tempPath().
    report.EngineOptions()->SetTempDir("/nonexistent-folder"); // has no effect on where files go
    struct Case
    {
        bool HasReport;
        bool Template;
        bool FileCache;
        bool ExpectFile;
    };
    // A file-backed stream appears only with a report, a non-template file and the file cache on,
    // as in the last case; every other case gets a non-file stream and an empty TempFile.
    for (const Case& c : {Case{false, false, true, false}, Case{true, true, true, false},
                          Case{true, false, false, false}, Case{true, false, true, true}}) {
        report.EngineOptions()->SetUseFileCache(c.FileCache);
        QString file;
        {
            TCompressorA comp(nullptr);
            comp.SetReport(c.HasReport ? &report : nullptr);
            comp.SetIsQTMFile(c.Template);
            comp.CreateStream();
            ASSERT_NE(comp.Stream(), nullptr);
            EXPECT_TRUE(comp.Stream()->isReadable() && comp.Stream()->isWritable());
            EXPECT_EQ(comp.Stream()->write("data"), 4);
            file = comp.TempFile();
            EXPECT_EQ(dynamic_cast<QFile*>(comp.Stream()) != nullptr, c.ExpectFile);
            EXPECT_EQ(!file.isEmpty(), c.ExpectFile);
            if (c.ExpectFile) {
                EXPECT_TRUE(QFile::exists(file));
                // The temp file sits directly in the system temp folder, compared as absolute
                // paths.
                EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
                // A second stream replaces the first and its file.
                comp.CreateStream();
                EXPECT_FALSE(QFile::exists(file));
                file = comp.TempFile();
                EXPECT_TRUE(QFile::exists(file));
            }
        }
        if (c.ExpectFile) {
            // The compressor removes its temp file when it is destroyed.
            EXPECT_FALSE(QFile::exists(file)); // deleted with the compressor
        }
    }
    // Each TCompressorA constructed here installed its class, so the slot is cleared for the tests
    // that follow.
    SetCompressorClassRef(nullptr);
}

} // namespace
