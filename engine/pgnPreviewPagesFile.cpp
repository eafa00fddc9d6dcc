// The prepared-report file: the store's XML tree with the report's settings, the source pages, the
// dictionary and the picture cache.

#include "engine/pgnPreviewPages.h"
#include "engine/pgnPreviewPagesIntern.h"

#include "model/pgnClassOptions.h"
#include "model/pgnClassReport.h"
#include "model/pgnFileIO.h"
#include "model/pgnRes.h"
#include "model/pgnXMLSerializer.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace {

const QString kReport = QStringLiteral("report");
const QString kSourcePages = QStringLiteral("sourcepages");
const QString kDictionary = QStringLiteral("dictionary");
const QString kPictureCache = QStringLiteral("picturecache");

// "1" and "0" as the file writes them, and the identifiers; anything else leaves Value alone.
void readBool(const QString& Text, bool& Value)
{
    // Whitespace around the value is ignored: " true " is read as true, while "yes" or an empty
    // value leaves Value as it was.
    const QString t = Text.trimmed();
    if (t == QLatin1String("1") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        Value = true;
    else if (t == QLatin1String("0") || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        Value = false;
}

QString cantFindClass(const QString& Name)
{
    // The resource message, a blank, then the element name that matched no class; every load error
    // about unknown elements is built this way.
    return pgnResources().Get(QStringLiteral("xrCantFindClass")) + u' ' + Name;
}

} // namespace

void TpgnPreviewPages::AddLoadError(const QString& Text)
{
    // A store made without a report drops load errors silently, so loading still goes on without
    // one.
    if (FReportRoot)
        FReportRoot->Errors().Add(Text);
}

// ---- reading ----

void TpgnPreviewPages::ReadReportElement()
{
    // A default-constructed options object supplies the outline defaults. A file without a report
    // element therefore resets the settings rather than keeping those of the pages loaded before.
    const TpgnPreviewOptions defaults;
    ReportSettings& settings = FFileSettings;
    settings = ReportSettings{false, defaults.OutlineVisible(), defaults.OutlineWidth(), QString()};
    TpgnXMLItem* root = FXMLDoc.Root();
    const int at = root->Find(kReport);
    // Only the first child of the report element is read; it is the one SaveToStream writes, named
    // after the report's class.
    if (at < 0 || root->Items(at)->Count() == 0)
        return;
    // Only the four settings a prepared report carries; nothing else of the element is applied.
    // A value missing or unreadable keeps the default.
    const TpgnXMLItem* item = root->Items(at)->Items(0);
    readBool(item->GetProp(QStringLiteral("DotMatrixReport")), settings.DotMatrixReport);
    readBool(item->GetProp(QStringLiteral("PreviewOptions.OutlineVisible")), settings.OutlineVisible);
    bool ok = false;
    // A width that does not parse as a whole number, such as "12.5" or "", leaves the default in
    // place.
    const int width = item->GetProp(QStringLiteral("PreviewOptions.OutlineWidth")).trimmed().toInt(&ok);
    if (ok)
        settings.OutlineWidth = width;
    settings.Name = item->GetProp(QStringLiteral("ReportOptions.Name"));
}

// The method is const towards the store only: it writes the stored settings into the report, and
// nothing happens when there is no report.
void TpgnPreviewPages::ApplyReportSettings() const
{
    if (!FReportRoot)
        return;
    FReportRoot->SetDotMatrixReport(FFileSettings.DotMatrixReport);
    FReportRoot->PreviewOptions()->SetOutlineVisible(FFileSettings.OutlineVisible);
    FReportRoot->PreviewOptions()->SetOutlineWidth(FFileSettings.OutlineWidth);
    FReportRoot->ReportOptions()->SetName(FFileSettings.Name);
}

void TpgnPreviewPages::ReadSourcePages()
{
    // Source pages already held go first, so the indexes read below start at 0 for the first
    // element.
    ClearSourcePages();
    TpgnXMLItem* root = FXMLDoc.Root();
    const int at = root->Find(kSourcePages);
    if (at < 0)
        return;
    TpgnXMLItem* sources = root->Items(at);
    TpgnXMLSerializer serializer(nullptr);
    // The serializer reads in the old format when the document says it was written by an older
    // version.
    serializer.SetOldFormat(FXMLDoc.OldVersion());
    for (int i = 0; i < sources->Count(); ++i) {
        TpgnXMLItem* element = sources->Items(i);
        const rtl::ClassInfo* cls = pgnPreparedPageClass(element->Name());
        std::unique_ptr<TpgnReportPage> page = pgnMakePage(cls ? *cls : TpgnReportPage::staticClassInfo());
        if (!cls) {
            // Not a page that prints: an empty page keeps the indexes of the pages after it.
            AddLoadError(cantFindClass(element->Name()));
            FSourcePages.push_back(std::move(page));
            continue;
        }
        // Only bands and views are made from the file; anything else goes with its subtree.
        std::vector<TpgnXMLItem*> pending;
        for (int c = 0; c < element->Count(); ++c)
            pending.push_back(element->Items(c));
        while (!pending.empty()) {
            TpgnXMLItem* item = pending.back();
            pending.pop_back();
            if (!pgnIsPageObjectClass(rtl::findClass(item->Name()))) {
                AddLoadError(cantFindClass(item->Name()));
                delete item;
                continue;
            }
            for (int c = 0; c < item->Count(); ++c)
                pending.push_back(item->Items(c));
        }
        serializer.ReadRootComponent(page.get(), element);
        for (TpgnComponent* obj : std::vector<TpgnComponent*>(page->AllObjects()))
            FSourceTexts[obj] = serializer.WriteComponentStr(obj);
        FSourcePages.push_back(std::move(page));
    }
    if (FReportRoot)
        FReportRoot->Errors().AddStrings(serializer.Errors());
    // The XML of the source pages is dropped once they are built. SaveToStream writes it again
    // from FSourcePages.
    sources->Clear();
}

// This must run after ReadSourcePages, because aliases are resolved to objects of the source pages
// read there.
void TpgnPreviewPages::ReadDictionary()
{
    FDictionary.Clear();
    TpgnXMLItem* root = FXMLDoc.Root();
    const int at = root->Find(kDictionary);
    if (at < 0)
        return;
    TpgnXMLItem* dictionary = root->Items(at);
    // Objects by name per source page, made once.
    std::vector<QHash<QString, TpgnComponent*>> names(FSourcePages.size());
    std::vector<bool> named(FSourcePages.size(), false);
    for (int i = 0; i < dictionary->Count(); ++i) {
        const TpgnXMLItem* item = dictionary->Items(i);
        const QString& text = item->Text();
        QString source;
        // For example, the text name="Page3.Memo1" gives source "Page3.Memo1", pagePart "Page3",
        // index 3 from mid(4), and objectName "Memo1". A text without the name=" prefix leaves
        // source empty.
        if (text.startsWith(QLatin1String("name=\""))) {
            const qsizetype close = text.indexOf(u'"', 6);
            source = pgnXMLToStr(text.mid(6, close < 0 ? -1 : close - 6));
        }
        const qsizetype dot = source.indexOf(u'.');
        const QString pagePart = dot < 0 ? source : source.left(dot);
        const QString objectName = dot < 0 ? QString() : source.mid(dot + 1).left(255);
        bool ok = false;
        const int index = pagePart.mid(4).toInt(&ok);
        TpgnComponent* obj = nullptr;
        // When the page index is out of range, unparsable, or has no object part, the alias is
        // still listed, with a nil object.
        if (ok && index >= 0 && index < SourcePageCount() && !objectName.isEmpty()) {
            const auto s = static_cast<size_t>(index);
            if (!named[s]) {
                for (TpgnComponent* c : FSourcePages[s]->AllObjects())
                    names[s].insert(c->Name().toUpper(), c);
                named[s] = true;
            }
            obj = names[s].value(objectName.toUpper(), nullptr);
        }
        FDictionary.Add(item->Name(), source, obj);
    }
}

void TpgnPreviewPages::CheckPageNames()
{
    // Reference pages are checked against SourcePageCount, so this must run after ReadSourcePages.
    TpgnXMLItem* pages = PagesItem();
    // Pages share their names, and most repeat the one before: a name found sound is not read again.
    const QString* sound = nullptr;
    for (int i = 0; i < pages->Count();) {
        TpgnXMLItem* item = pages->Items(i);
        // Names are compared by address: a page whose name is the very string already found sound
        // is skipped without parsing it again.
        if (&item->Name() == sound) {
            ++i;
            continue;
        }
        if (pgnPreparedPageClass(item->Name())) {
            sound = &item->Name();
            ++i;
            continue;
        }
        bool reference = false;
        const int source = pgnReferencePageIndex(item->Name(), reference);
        if (reference) {
            // A reference to a source page that does not exist makes the whole file invalid. An
            // unknown class name only drops that page.
            if (source < 0 || source >= SourcePageCount())
                throw TpgnInvalidXMLException();
            sound = &item->Name();
            ++i;
            continue;
        }
        AddLoadError(cantFindClass(item->Name()));
        // Here i is not advanced, because the next page takes this index once the deleted element
        // is gone.
        delete item;
    }
}

void TpgnPreviewPages::ReadLoaded()
{
    // A document whose root has no name gets the name "preparedreport".
    FXMLDoc.Root()->SetName(FXMLDoc.Root()->Name().isEmpty() ? QStringLiteral("preparedreport")
                                                                : FXMLDoc.Root()->Name());
    PagesItem();
    ReadReportElement();
    ReadSourcePages();
    ReadDictionary();
    TpgnXMLItem* root = FXMLDoc.Root();
    const int at = root->Find(kPictureCache);
    if (at >= 0) {
        FPictureCache.LoadFromXML(root->Items(at));
        root->Items(at)->Clear(); // the pictures now live in the cache
    }
    CheckPageNames();
    // The outline has no current level after loading, so entries added next start at its root.
    Outline()->SetCurItem(nullptr);
}

bool TpgnPreviewPages::ReadDocument(QIODevice& Stream, std::unique_ptr<QIODevice> Owned, bool AllowPartialLoading)
{
    // With a compressor, partial loading is switched off. The unpacked data lives in the local
    // compressor's stream, which ends with this call, so the document is read whole.
    FAllowPartialLoading = AllowPartialLoading;
    std::unique_ptr<TpgnCustomCompressor> compressor;
    if (const TpgnCompressorClass* cls = CompressorClassRef(); cls && cls->Create) {
        FAllowPartialLoading = false;
        try {
            compressor = cls->Create();
            compressor->SetReport(FReport);
            compressor->SetIsQTMFile(false);
            compressor->CreateStream();
            if (!compressor->Decompress(Stream))
                throw rtl::Exception(pgnResources().Get(QStringLiteral("clDecompressError")));
            compressor->Stream()->seek(0);
        } catch (const std::exception&) {
            compressor.reset();
            if (FReportRoot) {
                FReportRoot->Errors().Add(pgnResources().Get(QStringLiteral("clDecompressError")));
                pgnCommonErrorHandler(FReportRoot, pgnResources().Get(QStringLiteral("clErrors")) +
                                                       QLatin1String("\r\n") + FReportRoot->Errors().Text());
            }
            return false;
        }
        FXMLDoc.LoadFromStream(*compressor->Stream());
    } else if (Owned) {
        FXMLDoc.LoadFromStream(std::move(Owned), AllowPartialLoading);
    } else {
        FXMLDoc.LoadFromStream(Stream);
    }
    // A document that was cut short raises rather than giving a store with part of its pages.
    if (!FXMLDoc.Complete())
        throw TpgnInvalidXMLException();
    ReadLoaded();
    return true;
}

void TpgnPreviewPages::LoadDocument(QIODevice& Stream, std::unique_ptr<QIODevice> Owned, bool AllowPartialLoading,
                                    const QString& FileName)
{
    // The file is read into a store of its own and taken over only once all of it was read, so a
    // file that cannot be read leaves the pages held before.
    TpgnPreviewPages loaded(FReportRoot);
    // The temporary store writes pictures where this store would, so the cache swapped in below
    // points at the right files.
    loaded.FPictureCache.SetTempDir(FPictureCache.TempDir());
    loaded.FPictureCache.SetUseFileCache(FPictureCache.UseFileCache());
    if (!loaded.ReadDocument(Stream, std::move(Owned), AllowPartialLoading))
        return;
    // Clear runs only after the read succeeded. The swaps then hand this store's old contents to
    // loaded, and they are destroyed with it.
    Clear();
    FXMLDoc.Swap(loaded.FXMLDoc);
    FPictureCache.Swap(loaded.FPictureCache);
    std::swap(FSourcePages, loaded.FSourcePages);
    std::swap(FSourceTexts, loaded.FSourceTexts);
    std::swap(FDictionary, loaded.FDictionary);
    FAllowPartialLoading = loaded.FAllowPartialLoading;
    FFileSettings = loaded.FFileSettings;
    FFileName = FileName;
    // The cached pages element is looked up again in the document swapped in.
    PagesItem();
    // The report takes the file's settings only with its pages.
    ApplyReportSettings();
}

void TpgnPreviewPages::LoadFromStream(QIODevice& Stream, bool AllowPartialLoading)
{
    (void)AllowPartialLoading; // a stream the caller keeps is read whole
    LoadDocument(Stream, nullptr, false, QString());
}

void TpgnPreviewPages::LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading)
{
    if (!Stream)
        return;
    // The reference is taken before ownership moves, because Stream is null after the move.
    QIODevice& stream = *Stream;
    LoadDocument(stream, std::move(Stream), AllowPartialLoading, QString());
}

bool TpgnPreviewPages::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound)
{
    // When ExceptionIfNotFound is set, a missing file goes on to the open below, which fails and
    // raises the file error.
    if (!QFile::exists(FileName) && !ExceptionIfNotFound)
        return false;
    // Partially: the pages marked for swapping stay in the file, which the store keeps open, until
    // they are shown or printed.
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        rtl::raiseFileError("open", FileName, file->errorString());
    QIODevice& stream = *file;
    LoadDocument(stream, std::move(file), true, FileName);
    return true;
}

// ---- writing ----

void TpgnPreviewPages::SaveToStream(QIODevice& Stream)
{
    std::unique_ptr<TpgnCustomCompressor> compressor;
    // Compression is used only when a compressor class is registered and the report asks for
    // compressed output. A store without a report always writes plain XML.
    if (const TpgnCompressorClass* cls = CompressorClassRef();
        cls && cls->Create && FReportRoot && FReportRoot->ReportOptions()->Compressed()) {
        compressor = cls->Create();
        compressor->SetReport(FReport);
        compressor->SetIsQTMFile(false);
        compressor->CreateStream();
    }
    TpgnXMLItem* root = FXMLDoc.Root();
    PagesItem();

    TpgnXMLItem* report = root->FindItem(kReport);
    // The report element is rebuilt from the report's current settings, as "1"/"0" and a number
    // that ReadReportElement reads back.
    report->Clear();
    if (FReportRoot) {
        TpgnXMLItem* item = report->Add(FReportRoot->ClassName());
        item->SetText(QLatin1String("DotMatrixReport=\"") + (FReportRoot->DotMatrixReport() ? u'1' : u'0') +
                      QLatin1String("\" PreviewOptions.OutlineVisible=\"") +
                      (FReportRoot->PreviewOptions()->OutlineVisible() ? u'1' : u'0') +
                      QLatin1String("\" PreviewOptions.OutlineWidth=\"") +
                      QString::number(FReportRoot->PreviewOptions()->OutlineWidth()) +
                      QLatin1String("\" ReportOptions.Name=\"") + pgnStrToXML(FReportRoot->ReportOptions()->Name()) +
                      QLatin1Char('"'));
    }

    TpgnXMLItem* sources = root->FindItem(kSourcePages);
    sources->Clear();
    TpgnXMLItem* dictionary = root->FindItem(kDictionary);
    dictionary->Clear();
    TpgnXMLItem* pictures = root->FindItem(kPictureCache);
    // What saving adds is only needed while the file is written.
    struct Release
    {
        TpgnXMLItem* Items[3];
        // The destructor runs on every exit, including a failed write, so the document kept in
        // memory does not keep copies of the source pages, dictionary and pictures. The report
        // element is kept.
        ~Release()
        {
            for (TpgnXMLItem* item : Items)
                item->Clear();
        }
    } release{{sources, dictionary, pictures}};

    TpgnXMLSerializer serializer(nullptr);
    for (const auto& page : FSourcePages)
        serializer.WriteRootComponent(page.get(), true, sources->Add());
    const rtl::StringList& names = FDictionary.Names();
    for (int i = 0; i < names.Count(); ++i) {
        const QString alias = names.Strings(i);
        // Each alias becomes an element of that name with the text name="source", in the form
        // ReadDictionary parses; aliases are written in sorted order.
        dictionary->Add(alias)->SetText(QLatin1String("name=\"") + pgnStrToXML(FDictionary.GetSourceName(alias)) +
                                        QLatin1Char('"'));
    }
    FPictureCache.SaveToXML(pictures);

    if (compressor) {
        FXMLDoc.SaveToStream(*compressor->Stream());
        // The document is written into the compressor's stream first, then rewound so that
        // Compress reads it from the start.
        compressor->Stream()->seek(0);
        compressor->Compress(Stream);
    } else {
        FXMLDoc.SaveToStream(Stream);
    }
}

void TpgnPreviewPages::SaveToFile(const QString& FileName)
{
    pgnWriteFile(FileName, [this](QIODevice& file) { SaveToStream(file); });
}
