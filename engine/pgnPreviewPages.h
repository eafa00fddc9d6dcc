#pragma once

// The prepared pages of a report and their companions: the outline (the bookmark tree kept in the
// pages' XML) and the dictionary of the aliases under which printed objects are stored.
//
// The store keeps the pages as XML in which every printed object is the list of its property
// differences against a copy of the template object it was printed from (its source). Pages are
// rebuilt into objects on demand; a bounded number of rebuilt pages and page bitmaps is cached.
// The store reads and writes prepared-report files (pgnPreviewPagesFile.cpp); printing and export
// are in pgnPreviewPagesOutput.cpp.

#include "engine/pgnPictureCache.h"
#include "model/pgnClass.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassLine.h"
#include "model/pgnXML.h"
#include "rtl/CaseInsensitiveHash.h"
#include "rtl/StringList.h"

#include <QHash>
#include <QIODevice>
#include <QPoint>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// The bookmark tree of a prepared report. It keeps no data of its own: its entries are the "item"
// elements below the "outline" element of the store's XML document, with the attributes "text",
// "page" (0-based) and "top" (report pixels), in that order; child entries are child elements.
//
// The current level is an element of that document: whoever clears or reloads the document calls
// LevelRoot before the outline is used again.
class TpgnOutline : public TpgnCustomOutline
{
    RTL_DECLARE_CLASS(TpgnOutline)
public:
    // ADocument: the store's XML document (not owned), whose root holds the "outline" element.
    TpgnOutline(TpgnCustomPreviewPages* APreviewPages, TpgnXMLDocument& ADocument);

    // Children of the current level; 0 when there is none.
    int GetCount() override;
    // Appends an entry on the store's current page (starting at the root when no level is current)
    // and makes it the current level, so that entries added next become its children.
    void AddItem(const QString& Text, int Top) override;
    // Raises rtl::EListError for an index outside the current level.
    void LevelDown(int Index) override;
    void LevelRoot() override;
    // The parent of the current level; the root stays the root.
    void LevelUp() override;
    // Page and Top stay as they are when the entry lacks them or they are no number. Raises
    // rtl::EListError for an index outside the current level.
    void GetItem(int Index, QString& Text, int& Page, int& Top) override;
    // Moves the entry right after From, with everything below it, one page on, its top to NewTop
    // and its descendants' tops by as much. Nothing when From is nil or the last of its level.
    void ShiftItems(TpgnXMLItem* From, int NewTop) override;
    // The last entry of the current level; nil when it has none.
    TpgnXMLItem* GetCurPosition() override;

    // The store's "outline" element, made when missing.
    TpgnXMLItem* Root();
    // Appends Source's entries (both outlines start at their roots): each keeps its text, top and
    // nesting, and its page moves by PageOffset (the store's current page is set to it on the way).
    // Both outlines end at their roots.
    void AddFrom(TpgnCustomOutline& Source, int PageOffset);

private:
    TpgnXMLDocument& FDocument;
};

// The aliases under which printed objects are kept in prepared pages. Each alias names a source
// ("Page" + source page index + "." + object name) and the copy of the template object printed
// (not owned). Aliases are compared without regard to case and listed in sorted order.
class TpgnDictionary
{
public:
    // An alias already listed keeps its first source; the new source name is kept all the same.
    void Add(const QString& Name, const QString& SourceName, TpgnComponent* Obj);
    // Adds a new alias made from Base (CreateUniqueName) and returns it.
    QString AddUnique(const QString& Base, const QString& SourceName, TpgnComponent* Obj);
    // Base followed by a number that is not an alias yet: the first of 10000, 5000, 2500, ... 2, 1
    // (halving) that is free below one that is taken is counted up until free. The first alias of
    // a base is Base + "1"; numbers need not be dense.
    QString CreateUniqueName(const QString& Base) const;
    // The template copy of an alias; nil when unknown.
    TpgnComponent* GetObject(const QString& Name) const;
    // The source name of an alias; empty when unknown.
    QString GetSourceName(const QString& Name) const;
    void Clear();

    // The aliases in sorted order; each one's object is the index of its source name.
    const rtl::StringList& Names() const;
    // The source names in the order added; each one's object is the template copy.
    const rtl::StringList& SourceNames() const { return FSourceNames; }

private:
    // Index in FSourceNames of an alias, -1 when unknown.
    int SourceIndex(const QString& Name) const;
    bool Exists(const QString& Name) const;

    // Each alias as first added, with the index of its source name. Hashed, and sorted only when
    // Names is read: inserting every alias of a build into a sorted list was quadratic.
    std::unordered_map<QString, int, rtl::CaseInsensitiveHash, rtl::CaseInsensitiveEqual> FAliases;
    mutable rtl::StringList FNames;
    mutable bool FNamesListed = true;
    rtl::StringList FSourceNames;
    // For each base and probe CreateUniqueName stopped at, the number its count from there gave
    // last. Aliases are only added until Clear, so every number between the two is still taken and
    // the next count starts there: naming N objects is linear, not quadratic.
    mutable QHash<std::pair<QString, int>, int> FCountedTo;
};

// ---- the store ----

class TBitmap;
class TCanvas;
class TpgnReport;
class TpgnReportPage;

// Cursors ObjectOver hands back, as report objects store them in their Cursor property.
inline constexpr int crDefault = 0;
inline constexpr int crHandPoint = -21;

class TpgnPreviewPages : public TpgnCustomPreviewPages, public IpgnPictureStore
{
public:
    // A page bitmap above this many pixels is not cached: the page is drawn directly.
    static constexpr qint64 MaxBitmapPixels = 64LL * 1024 * 1024;

    // AReport may be nullptr (a store without report settings, progress or errors).
    explicit TpgnPreviewPages(TpgnReport* AReport);
    ~TpgnPreviewPages() override;

    // ---- the contract ----
    int GetCount() override;
    // The rebuilt page, owned by the page cache (the caller must not free it); nullptr outside the
    // page list or when the page cannot be read back.
    TpgnReportPage* GetPage(int Index) override;
    QString PageError(int Index) override;
    // Width and height in report pixels; (0, 0) outside the page list or for sizes that are not
    // finite or beyond any paper.
    QPoint GetPageSize(int Index) override;
    // A page that refers to its source page by the name another page has sized already is given
    // that size without asking again.
    void VisitPageSizes(const std::function<void(QPoint)>& Visit) override;
    void Clear() override;
    void Initialize() override;
    void AddObject(TpgnComponent* Obj) override;
    void AddPage(TpgnReportPage* Page) override;
    void AddSourcePage(TpgnReportPage* Page) override;
    void AddToSourcePage(TpgnComponent* Obj) override;
    void BeginPass() override;
    void ClearFirstPassPages() override;
    void CutObjects(int APosition) override;
    void Finish() override;
    void IncLogicalPageNumber() override;
    void ResetLogicalPageNumber() override;
    void PasteObjects(double X, double Y) override;
    void ShiftAnchors(int From, int NewTop) override;
    void AddPicture(TpgnPictureView* Picture) override;
    bool BandExists(TpgnBand* Band) override;
    int GetCurPosition() override;
    int GetAnchorCurPosition() override;
    double GetLastY(double ColumnPosition) override;
    int GetLogicalPageNo() override;
    int GetLogicalTotalPages() override;
    void AddEmptyPage(int Index) override;
    void DeletePage(int Index) override;
    void ModifyPage(int Index, TpgnReportPage* Page) override;
    // Never raises: a page that cannot be read back draws nothing.
    void DrawPage(int Index, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
                  double OffsetY) override;
    // Draws page Index straight onto Canvas, as a page bitmap of the preview is drawn, never
    // through the bitmaps kept (a printer's canvas draws the page as printed).
    void DrawPageDirect(int Index, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
    bool ObjectOver(int Index, double X, double Y, Qt::MouseButton Button, uint32_t Shift, double Scale,
                    double OffsetX, double OffsetY, bool Click, int& Cursor, bool DBClick) override;
    void AddFrom(IpgnReport* Report) override;
    // The stream is read whole and stays the caller's (AllowPartialLoading has no effect here).
    void LoadFromStream(QIODevice& Stream, bool AllowPartialLoading = false) override;
    void SaveToStream(QIODevice& Stream) override;
    // Loads partially (see the stream form), keeping the file open. False for a missing file unless
    // ExceptionIfNotFound.
    bool LoadFromFile(const QString& FileName, bool ExceptionIfNotFound = false) override;
    // Writes beside the file and renames over it: a failed save leaves the old file.
    void SaveToFile(const QString& FileName) override;
    bool Print() override;
    bool Export(TpgnCustomExportFilter* Filter) override;

    // Takes the stream over: with AllowPartialLoading, pages marked for swapping stay in it until
    // they are drawn.
    void LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading);

    // ---- anchors ----
    // Needs the engine (its current Y).
    void AddAnchor(const QString& Text) override;
    // The last anchor of that text (case ignored); nullptr when none.
    TpgnXMLItem* FindAnchor(const QString& Text);
    // 1-based page of the anchor; 1 when there is none.
    int GetAnchorPage(const QString& Text) override;

    // The source page printed from Page gets the custom paper size Width x Height (report pixels).
    void UpdatePageDimensions(TpgnReportPage* Page, double Width, double Height);
    // The element of the current page; nullptr when there is none.
    TpgnXMLItem* CurXMLPage();
    void ClearPageCache();
    // ClearPageCache after a page went to a printer or an export: the elements of those pages that
    // the file they were read from still holds are dropped too, read again if asked for.
    void ReleasePrintedPages();
    void ClearPageBitmapCache();
    void ClearSourcePages();
    // The source copy of an alias; nullptr when unknown.
    TpgnComponent* GetObject(const QString& AliasName);

    // ---- inspection ----
    TpgnXMLDocument& XMLDoc() { return FXMLDoc; }
    TpgnDictionary& Dictionary() { return FDictionary; }
    TpgnPictureCache& PictureCache() { return FPictureCache; }
    int SourcePageCount() const { return static_cast<int>(FSourcePages.size()); }
    TpgnReportPage* SourcePages(int Index) const;
    // The serialized text a source copy is rebuilt from (class name, a blank, its attributes; or
    // only the class name for classes that store every property as a difference).
    QString SourceText(const TpgnComponent* Copy) const;
    int PageCacheCount() const { return static_cast<int>(FPageCache.size()); }
    int PageBitmapCacheCount() const { return static_cast<int>(FPageBitmapCache.size()); }
    int CopyNo() const { return FCopyNo; }
    void SetCopyNo(int Value) { FCopyNo = Value; }
    double PrintScale() const { return FPrintScale; }
    void SetPrintScale(double Value) { FPrintScale = Value; }
    bool AllowPartialLoading() const { return FAllowPartialLoading; }
    // The file the pages were read from by LoadFromFile; empty once they are cleared (a build
    // clears them first) or read from a stream.
    const QString& FileName() const { return FFileName; }
    TpgnReport* ReportRoot() const { return FReportRoot; }
    // Changes with every clear and load: a print or export run that sees it change stops, even
    // when the new pages are as many as the old.
    quint64 Generation() const { return FGeneration; }

private:
    template <class T> struct CacheEntry
    {
        int Index;
        std::unique_ptr<T> Object;
    };

    TpgnXMLItem* PagesItem();
    // The root's child Name (made when missing), read from the file first if a load left it there.
    TpgnXMLItem* RootList(const QString& Name);
    TpgnXMLItem* PageItem(int Index);
    bool EngineRunning() const;
    bool FinalPass() const;
    bool DoublePass() const;
    bool UseFileCache() const;
    int PagesInCache() const;
    int SourceIndexOf(const TpgnComponent* Page) const;
    void SwapPages();
    // Registers a copy under a new alias and keeps its text.
    void RegisterCopy(TpgnComponent* Template, TpgnComponent* Copy, int SourceIndex);
    // Rebuilds page Index from its element; nullptr when it cannot be read.
    std::unique_ptr<TpgnReportPage> BuildPage(int Index);
    // The page hit-testing works on for Index, built when it is not the one kept.
    std::shared_ptr<TpgnReportPage> HitPage(int Index);
    void BuildObjects(TpgnXMLItem* PageItem, TpgnReportPage* Page);
    // Drops a cached page and, with the file cache, its element; with FromSource only the
    // element of a page the file it was read from still holds.
    void EvictPage(CacheEntry<TpgnReportPage>& Entry, bool FromSource = false);
    void WritePageFull(TpgnXMLItem* Item, TpgnReportPage* Page);
    void ClearCaches();
    // Reading steps after the document is loaded; raise on a damaged file.
    void ReadLoaded();
    void CheckPageNames();
    // Reads the report's settings into FFileSettings; raises on a damaged element.
    void ReadReportElement();
    // Gives the report the settings read, once the pages are taken over.
    void ApplyReportSettings() const;
    void ReadSourcePages();
    void ReadDictionary();
    // Reads into this store, which must be empty; raises on a damaged file. False when the
    // compressor could not unpack it (told through the report's error handler).
    bool ReadDocument(QIODevice& Stream, std::unique_ptr<QIODevice> Owned, bool AllowPartialLoading);
    // Reads beside the pages held and takes the result over only when the reading succeeded.
    // FileName: the file Stream reads, empty for another stream.
    void LoadDocument(QIODevice& Stream, std::unique_ptr<QIODevice> Owned, bool AllowPartialLoading,
                      const QString& FileName);
    void AddLoadError(const QString& Text);

    // The report's settings a prepared report carries: the file's, or the defaults where it
    // holds none, never what the report shown before had.
    struct ReportSettings
    {
        bool DotMatrixReport = false;
        bool OutlineVisible = false;
        int OutlineWidth = 0;
        QString Name;
    };

    TpgnReport* FReportRoot;
    ReportSettings FFileSettings;
    bool FAllowPartialLoading = false;
    QString FFileName;
    int FCopyNo = 0;
    TpgnDictionary FDictionary;
    int FFirstObjectIndex = 0;
    int FFirstPageIndex = -1;
    int FFirstOutlineIndex = 0;
    int FLogicalPageN = 0;
    std::vector<CacheEntry<TpgnReportPage>> FPageCache;
    // Pages of the file that could not be read, with the reading's message (a file with an index is
    // read page by page as they are shown, so a page broken inside is found then).
    std::unordered_map<int, QString> FPageErrors;
    // The page hit-testing works on, kept from one mouse move to the next until the pages change.
    // Apart from the drawing cache, since showing messages lets events run and a repaint may evict
    // cached pages; shared, so that a nested hit-test replacing it leaves the outer one its page.
    std::shared_ptr<TpgnReportPage> FHitPage;
    int FHitIndex = -1;
    std::vector<CacheEntry<TBitmap>> FPageBitmapCache;
    TpgnXMLItem* FPagesItem = nullptr;
    TpgnPictureCache FPictureCache;
    double FPrintScale = 1;
    std::vector<std::unique_ptr<TpgnReportPage>> FSourcePages;
    std::unordered_map<const TpgnComponent*, QString> FSourceTexts;
    TpgnXMLDocument FXMLDoc;
    qint64 FXMLSize = 0;
    double FLastY = 0;
    double FLastScale = 0;
    quint64 FGeneration = 0;
};
