#pragma once

// The text store: every user-visible text of the report library is looked up here by key, so that
// the texts can be replaced by string tables without touching the code. It also holds the strip of
// tool-button images, the help file name and the list of language files.

#include "model/pgnUnicodeUtils.h"
#include "rtl/StringList.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QString>

#include <memory>

class QIODevice;
class QObject;
namespace rtl {
class Persistent;
}

class TpgnResources
{
public:
    // The language files are those of the application folder as it is now, listed when first
    // asked for.
    TpgnResources();
    ~TpgnResources();
    TpgnResources(const TpgnResources&) = delete;
    TpgnResources& operator=(const TpgnResources&) = delete;

    // The text of a key (case ignored); the key itself when no table defines it. Either way a
    // leading "!" and the first "&" (an accelerator mark) are removed.
    QString Get(const QString& StrName) const;
    // The same text with its "&" kept, for a menu that underlines its access key.
    QString GetWithMnemonic(const QString& StrName) const;
    // Registers a text under a key: a new key is added, an existing one gets the new text.
    void Add(const QString& Ref, const QString& Str);
    void AddW(const QString& Ref, const QString& Str);
    // Adds every line "key=text" whose key and text are both non-empty; other lines are skipped.
    void AddStrings(const QString& Str);
    // Reads a string table held as bytes (UTF-8 after its prologue).
    void AddXML(const QByteArray& Str);
    // Reads a string table: root "Resources" with "CodePage", one "StrRes" per text with "Name"
    // and "Text"; the text is unescaped once more after the XML reader decoded it. A broken table
    // raises "Invalid file format" and adds nothing. Ends by refreshing the script engine's
    // messages.
    void LoadFromStream(QIODevice& Stream);
    // Does nothing when the file does not exist.
    void LoadFromFile(const QString& FileName);
    void Clear();

    // The tool-button strip (16 x 16 cells), loaded from the resource "BUTTONS" on first use.
    QImage GetImages();
    // Image becomes 16 x 16, transparent, holding the strip cell at row RowId and column ColId.
    void LoadImageFromResouce(QImage& Image, int RowId, int ColId);
    // The same for the cell at Index, counted row by row.
    void LoadImageFromResouce(QImage& Image, int Index);
    // Replaces the strip (a host with drawings of its own; tests).
    void SetImages(const QImage& Value);

    // Sets the script engine's messages to the texts of their keys; keys no table defines leave
    // the engine's own text.
    void UpdateFSResources();

    // The help topic address ("::/" and the page) of a window class; empty for a class without a
    // topic. No help viewer exists, so asking for help shows nothing.
    QString Help(const QString& SenderClassName) const;
    QString Help(const QObject* Sender) const;
    QString Help(const rtl::Persistent* Sender) const;

    // Lists the "*.qlc" files of the application folder as language names ("GERMAN.QLC" is
    // "German"), sorted.
    void BuildLanguagesList();
    // The list last built; without one, that of the folder the store was made in.
    const rtl::StringList& Languages() const;

    const QString& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString& Value) { FHelpFile = Value; }
    // The code page named by the last table read.
    quint32 CP() const { return FCP; }
    int ImgWidth() const { return FImgWidth; }
    int ImgHeight() const { return FImgHeight; }
    int Count() const;

private:
    void AddEntry(const QString& Ref, const QString& Str);

    // Tables may be read while reports load in other threads; keys and texts change together.
    mutable QMutex FLock;
    rtl::StringList FNames; // sorted, case ignored; each key's object is the index of its text
    QImage FImages;
    TpgnWideStrings FValues;
    QString FLanguagesFolder;
    mutable rtl::StringList FLanguages;
    mutable bool FLanguagesListed = false;
    QString FHelpFile = QStringLiteral("PGUser.chm");
    quint32 FCP = 0;
    int FImgWidth = 16;
    int FImgHeight = 16;
};

// The process-wide store, created on first use.
TpgnResources& pgnResources();
// pgnResources().Get of the decimal text of ID.
QString pgnGet(int ID);

// Start-up of the text store, called first by the model library's start-up: registers the
// general table, points the message-box captions at the store and refreshes the script engine's
// messages. Further calls do nothing.
void pgnResInitialize();
