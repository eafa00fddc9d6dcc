/*
 * Implements the text store: each key maps, through a sorted name list that ignores case, to an
 * index in a separate value list, and lookups and changes of both lists hold the store's mutex.
 * String tables read from streams, files or byte arrays are decoded in full before the lock is
 * taken. They are then merged through AddEntry, and the script engine's messages are refreshed
 * afterwards. The same store loads the button strip from the Qt resource on first use and cuts 16
 * x 16 cells from it, maps window class names to help pages and lists language files.
 * pgnResInitialize does its one-time setup through std::call_once.
 */
#include "model/pgnRes.h"
#include "model/pgnFileIO.h"
#include "model/pgnUtils.h"
#include "model/pgnXML.h"
#include "model/pgnrcClass.h"
#include "platform/MessageBox.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Reflection.h"
#include "script/kt_iconst.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QPainter>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

// The strip is compiled into the resources library; naming its initialiser keeps the linker from
// dropping it.
static void initButtonsResource()
{
    Q_INIT_RESOURCE(paginor);
}

namespace {

// The value-list index travels in the name list's object pointer; going through intptr_t keeps any
// int intact, so 5 becomes pointer value 5 and converts back to 5.
void* indexToObject(int Index)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(Index));
}

int objectToIndex(void* Object)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Object));
}

// Window classes with a page of the help file.
struct HelpTopic
{
    const char* ClassName;
    const char* Page;
};
// Help compares these names with case ignored and stops at the first match; no class name appears
// twice.
constexpr HelpTopic kHelpTopics[] = {
    {"TpgnDesignerForm", "Designer.htm"},
    {"TpgnOptionsEditor", "Designer_options.htm"},
    {"TpgnReportEditorForm", "Report_options.htm"},
    {"TpgnPageEditorForm", "Page_options.htm"},
    {"TpgnCrossEditorForm", "Cross_tab_reports.htm"},
    {"TpgnChartEditorForm", "Diagrams.htm"},
    {"TpgnSyntaxMemo", "Script.htm"},
    {"TpgnDialogPage", "Dialogue_forms.htm"},
    {"TpgnDialogComponent", "Data_access_components.htm"},
    {"TpgnVarEditorForm", "Variables.htm"},
    {"TpgnHighlightEditorForm", "Conditional_highlighting.htm"},
    {"TpgnSysMemoEditorForm", "Inserting_aggregate_function.htm"},
    {"TpgnFormatEditorForm", "Values_formatting.htm"},
    {"TpgnGroupEditorForm", "Report_with_groups.htm"},
    {"TpgnPictureEditorForm", "Picture_object.htm"},
    {"TpgnMemoEditorForm", "Text_object.htm"},
    {"TpgnSQLEditorForm", "TpgnADOQuery.htm"},
};

// The script engine's classic messages, in the order they are refreshed.
constexpr TktMessage kEngineMessages[] = {
    SLangNotFound,  SInvalidLanguage, SIdRedeclared, SUnknownType,      SIncompatibleTypes, SIdUndeclared,
    SClassRequired, SIndexRequired,   SStringError,  SClassError,       SArrayRequired,     SVarRequired,
    SNotEnoughParams, STooManyParams, SLeftCantAssigned, SForError, SEventError,
};

} // namespace

namespace {

// The language files of Folder ("GERMAN.QLC" is "German"), sorted.
rtl::StringList languagesIn(const QString& Folder)
{
    rtl::StringList languages;
    const QStringList files =
        QDir(Folder).entryList({QStringLiteral("*.qlc")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : files) {
        // Lowercasing first lets ".qlc" be found whatever case the file name used; only the first
        // occurrence is removed.
        QString name = file.toLower();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        const qsizetype ext = name.indexOf(QLatin1String(".qlc"));
        if (ext >= 0)
            name.remove(ext, 4);
        languages.Add(name);
    }
    languages.Sort();
    return languages;
}

// The application folder as it is now (the current one when the program names none).
QString applicationFolder()
{
    const QString folder = GetAppPath();
    // GetAppPath may be empty; the current directory is then read at call time, so two calls can
    // give different folders.
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

} // namespace

// The folder is fixed here for Languages, while BuildLanguagesList reads the application folder
// again on each call.
TpgnResources::TpgnResources() : FLanguagesFolder(applicationFolder())
{
    // A sorted, case-ignoring list makes Find a case-ignoring lookup, which Get's contract rests
    // on.
    FNames.SetSorted(true);
    FNames.SetCaseSensitive(false);
}

TpgnResources::~TpgnResources() = default;

QString TpgnResources::Get(const QString& StrName) const
{
    QString Result = GetWithMnemonic(StrName);
    // Only the first '&' goes, so "&&Save" becomes "&Save".
    const qsizetype amp = Result.indexOf(u'&');
    if (amp >= 0)
        Result.remove(amp, 1);
    return Result;
}

QString TpgnResources::GetWithMnemonic(const QString& StrName) const
{
    QString Result = StrName;
    {
        // Both lists are read under one lock, so a concurrent AddEntry cannot leave a name
        // pointing at an index FValues does not yet hold.
        QMutexLocker lock(&FLock);
        int i = 0;
        if (FNames.Find(StrName, i))
            Result = FValues.Get(objectToIndex(FNames.Objects(i)));
    }
    // Stripped after lookup, so one leading '!' is removed from stored texts and from unknown keys
    // alike.
    if (Result.startsWith(u'!'))
        Result.remove(0, 1);
    return Result;
}

// The caller must hold FLock. A known key gets its text overwritten at the same index; a new key
// appends its text and records that index, so FValues shrinks only on Clear.
void TpgnResources::AddEntry(const QString& Ref, const QString& Str)
{
    int i = 0;
    if (FNames.Find(Ref, i)) {
        FValues.Put(objectToIndex(FNames.Objects(i)), Str);
        return;
    }
    const int value = FValues.Add(Str);
    FNames.AddObject(Ref, indexToObject(value));
}

void TpgnResources::Add(const QString& Ref, const QString& Str)
{
    QMutexLocker lock(&FLock);
    AddEntry(Ref, Str);
}

void TpgnResources::AddW(const QString& Ref, const QString& Str)
{
    QMutexLocker lock(&FLock);
    AddEntry(Ref, Str);
}

void TpgnResources::AddStrings(const QString& Str)
{
    rtl::StringList lines;
    // The text is split before locking; only the merge below holds FLock.
    lines.SetText(Str);
    QMutexLocker lock(&FLock);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Strings(i);
        // The split is at the first '=', so "a=b=c" gives key "a" and text "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString text = line.mid(eq + 1);
        if (!key.isEmpty() && !text.isEmpty())
            AddEntry(key, text);
    }
}

void TpgnResources::AddXML(const QByteArray& Str)
{
    // QBuffer needs a non-const QByteArray, so it reads from a local copy.
    QByteArray bytes = Str;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    LoadFromStream(stream);
}

void TpgnResources::LoadFromStream(QIODevice& Stream)
{
    TpgnXMLDocument doc;
    doc.LoadFromStream(Stream);
    const TpgnXMLItem* root = doc.Root();
    // Everything is decoded before anything is added, so a table that fails half-way adds nothing.
    std::vector<std::pair<QString, QString>> entries;
    bool isTable = false;
    quint32 cp = 0;
    // A root with any other name adds nothing and leaves FCP as it was, but the messages are still
    // refreshed.
    if (root->Name() == QLatin1String("Resources")) {
        isTable = true;
        // toUInt gives 0 for a missing or non-numeric CodePage.
        cp = root->GetProp(QStringLiteral("CodePage")).trimmed().toUInt();
        entries.reserve(static_cast<size_t>(root->Count()));
        for (int i = 0; i < root->Count(); ++i) {
            const TpgnXMLItem* item = root->Items(i);
            if (item->Name() != QLatin1String("StrRes"))
                continue;
            // Tables escape their texts once more than the XML reader decodes.
            QString text = pgnXMLToStr(item->GetProp(QStringLiteral("Text")));
            // For old-format files the text goes through rtl::stringToAnsi and the resulting bytes
            // are read as UTF-8.
            if (doc.OldVersion())
                text = QString::fromUtf8(rtl::stringToAnsi(text));
            entries.emplace_back(item->GetProp(QStringLiteral("Name")), std::move(text));
        }
    }
    {
        QMutexLocker lock(&FLock);
        // FCP changes only when a Resources root was read, under the same lock as the entries.
        if (isTable)
            FCP = cp;
        for (const auto& [name, text] : entries)
            AddEntry(name, text);
    }
    // Called after the lock is released: UpdateFSResources and Get take FLock themselves, and a
    // QMutex cannot be locked twice by one thread.
    UpdateFSResources();
}

void TpgnResources::LoadFromFile(const QString& FileName)
{
    // A missing file returns silently; errors on a file that exists are left to pgnReadFile and
    // LoadFromStream.
    if (!QFile::exists(FileName))
        return;
    pgnReadFile(FileName, [this](QIODevice& Stream) { LoadFromStream(Stream); });
}

void TpgnResources::Clear()
{
    QMutexLocker lock(&FLock);
    // Names and values are cleared together so that no index is left stale; the images, code page
    // and language list are kept.
    FNames.Clear();
    FValues.Clear();
}

int TpgnResources::Count() const
{
    QMutexLocker lock(&FLock);
    return FNames.Count();
}

QImage TpgnResources::GetImages()
{
    QMutexLocker lock(&FLock);
    // A failed load leaves FImages null, so the next call tries again.
    if (FImages.isNull()) {
        // This runs under FLock, so concurrent first calls load the strip one at a time.
        initButtonsResource();
        QImage strip(QStringLiteral(":/BUTTONS"), "PNG");
        if (!strip.isNull())
            FImages = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return FImages;
}

void TpgnResources::SetImages(const QImage& Value)
{
    QMutexLocker lock(&FLock);
    FImages = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TpgnResources::LoadImageFromResouce(QImage& Image, int RowId, int ColId)
{
    // GetImages takes FLock itself; the drawing below works on the returned image without the
    // lock.
    const QImage strip = GetImages();
    Image = QImage(FImgWidth, FImgHeight, QImage::Format_ARGB32_Premultiplied);
    // Image is reset to a transparent 16 x 16 cell even when there is no strip.
    Image.fill(Qt::transparent);
    if (strip.isNull())
        return;
    QPainter painter(&Image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    // Row 1, column 2 gives the source rectangle (32, 16, 16, 16).
    painter.drawImage(QPoint(0, 0), strip,
                      QRect(FImgWidth * ColId, FImgHeight * RowId, FImgWidth, FImgHeight));
}

void TpgnResources::LoadImageFromResouce(QImage& Image, int Index)
{
    // A 320-pixel-wide strip has 20 columns, so Index 45 is row 2, column 5; columns <= 0 also
    // guards the division below.
    const int columns = GetImages().width() / FImgWidth;
    if (columns <= 0 || Index < 0) {
        // No strip, or no such cell: an empty cell.
        LoadImageFromResouce(Image, -1, -1);
        return;
    }
    LoadImageFromResouce(Image, Index / columns, Index % columns);
}

void TpgnResources::UpdateFSResources()
{
    // Each key is checked under the lock but set outside it, because Get takes FLock again.
    for (TktMessage message : kEngineMessages) {
        const QString key = ktMessageKey(message);
        bool known = false;
        {
            QMutexLocker lock(&FLock);
            int i = 0;
            known = FNames.Find(key, i);
        }
        // Get strips any leading '!' and the first '&' before the text reaches the engine.
        if (known)
            ktSetMessage(key, Get(key));
    }
}

QString TpgnResources::Help(const QString& SenderClassName) const
{
    // For example, "TPGNDESIGNERFORM" matches and gives "::/Designer.htm".
    for (const HelpTopic& topic : kHelpTopics)
        if (SenderClassName.compare(QLatin1String(topic.ClassName), Qt::CaseInsensitive) == 0)
            return QLatin1String("::/") + QLatin1String(topic.Page);
    return QString();
}

QString TpgnResources::Help(const QObject* Sender) const
{
    // This is the Qt meta-object class name, that of the nearest class declaring Q_OBJECT.
    return Sender ? Help(QString::fromLatin1(Sender->metaObject()->className())) : QString();
}

QString TpgnResources::Help(const rtl::Persistent* Sender) const
{
    return Sender ? Help(Sender->ClassName()) : QString();
}

void TpgnResources::BuildLanguagesList()
{
    // The folder is listed outside the lock; only the swap is locked, and the flag stops Languages
    // from listing again.
    rtl::StringList languages = languagesIn(applicationFolder());
    QMutexLocker lock(&FLock);
    FLanguages = std::move(languages);
    FLanguagesListed = true;
}

const rtl::StringList& TpgnResources::Languages() const
{
    QMutexLocker lock(&FLock);
    // This is const but fills the mutable cache on first call; the returned reference is the
    // member, so a later BuildLanguagesList changes what it shows.
    if (!FLanguagesListed) {
        FLanguages = languagesIn(FLanguagesFolder);
        FLanguagesListed = true;
    }
    return FLanguages;
}

TpgnResources& pgnResources()
{
    // Initialisation of a function-local static is thread-safe, so concurrent first callers share
    // one store.
    static TpgnResources store;
    return store;
}

QString pgnGet(int ID)
{
    // Numeric IDs are keys as decimal text: 123 looks up "123".
    return pgnResources().Get(QString::number(ID));
}

void pgnResInitialize()
{
    static std::once_flag once;
    // Concurrent callers wait for the one run; later calls skip it.
    std::call_once(once, [] {
        // Reading the table refreshes the script engine's messages.
        pgnrcClassRegister();
        // The lambda reads the store on each call, so tables loaded later still affect captions.
        platform::setCaptionLookup([](const QString& key) { return pgnResources().Get(key); });
    });
}
