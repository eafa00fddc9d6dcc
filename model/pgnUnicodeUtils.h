#pragma once

#include "rtl/Reflection.h"
#include "rtl/StringList.h"

#include <QString>

#include <vector>

class QIODevice;

// A list of UTF-16 lines, each with an object pointer the list does not own. It holds the text of
// text objects and the values of the text store.
//
// Positions: Strings/Objects outside the list read as empty/nullptr and PutObject there is ignored;
// Put and Insert accept 0..Count (Count appends) and raise "Wide String Out of Bounds" beyond;
// Delete raises the run-time library's list index error.
//
// Files are UTF-16 little-endian, without a byte-order mark unless the text's own first bytes would
// read as one (SaveToStream); loading recognises the forms described at LoadFromStream, and reads
// back every text this list writes unchanged.
class TpgnWideStrings : public rtl::Persistent
{
    RTL_DECLARE_CLASS(TpgnWideStrings)
public:
    TpgnWideStrings() = default;
    // "TWideStrings", the abstract wide string list the class derives from: the name scripts and
    // published properties know the list by. Made by name, it is a TpgnWideStrings.
    static const rtl::ClassInfo& wideStringsClassInfo();

    int Count() const { return GetCount(); }
    QString Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const QString& S) { Put(Index, S); }
    void* Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, void* Value) { PutObject(Index, Value); }
    QString Text() const { return GetTextStr(); }
    void SetText(const QString& Value) { SetTextStr(Value); }

    virtual int GetCount() const;
    virtual QString Get(int Index) const;
    virtual void Put(int Index, const QString& S);
    virtual void* GetObject(int Index) const;
    virtual void PutObject(int Index, void* Value);
    // Every line followed by CR LF, the last one too.
    virtual QString GetTextStr() const;
    // Replaces the lines by those of Value. A line ends at CR, LF or U+2028; after it one CR, then
    // one LF, then one U+2028 are skipped when present (so CR LF is one break, LF CR two). A NUL
    // ends the text; a final line break adds no empty line.
    virtual void SetTextStr(const QString& Value);

    virtual int Add(const QString& S);
    virtual int AddObject(const QString& S, void* AObject);
    virtual void AddStrings(const TpgnWideStrings& Strings);
    virtual void Clear();
    virtual void Delete(int Index);
    // The first position holding exactly S (case-sensitive); -1 when none.
    virtual int IndexOf(const QString& S) const;
    virtual void Insert(int Index, const QString& S);

    // From a wide string list or a run-time library string list: clear, then every line with its
    // object. Anything else raises "Cannot assign a ... to a TpgnWideStrings".
    void Assign(const rtl::Persistent* Source) override;
    void Assign(const rtl::StringList& Source);
    void AssignTo(TpgnWideStrings& Dest) const { Dest.Assign(this); }
    // The destination is cleared and gets every line with its object.
    void AssignTo(rtl::StringList& Dest) const;

    // Raises rtl::EFileError when the file cannot be opened or read; the list then keeps its lines.
    virtual void LoadFromFile(const QString& FileName);
    // Reads from the current position to the end. The first bytes decide the encoding:
    // FF FE: UTF-16 little-endian; FE FF: UTF-16 big-endian; EF BB BF: UTF-8. Without a mark,
    // text holding NUL bytes is UTF-16 without a mark (SaveToStream's form; 8-bit text would end at
    // its first NUL anyway): little-endian when it ends with a little-endian CR LF (as every text
    // SaveToStream writes does), else big-endian when more NULs stand at even than at odd offsets;
    // other text is UTF-8 when it is valid UTF-8, else 8-bit text in the system code page.
    virtual void LoadFromStream(QIODevice& Stream);
    // Reads from the current position to the end as UTF-16 little-endian; one leading mark FF FE
    // is skipped, as SaveToStream may write one.
    void LoadFromWStream(QIODevice& Stream);
    // UTF-16 little-endian; a mark FF FE only in front of a text whose bytes would begin with FF FE,
    // FE FF or EF BB BF. The file is replaced in one step, so a failed save leaves the old file;
    // raises rtl::EFileError.
    virtual void SaveToFile(const QString& FileName) const;
    virtual void SaveToStream(QIODevice& Stream) const;

    // The non-published data: "UTF8W" (a list of strings, written when the list is not empty), and
    // the older "Strings" and "UTF8" records, which are read but never written. Reading any of them
    // replaces the lines; a record that breaks off leaves them as they were.
    void DefineProperties(rtl::Filer& Filer) override;
    void WriteUTF8W(rtl::RecordWriter& Writer) const;
    void ReadUTF8W(rtl::RecordReader& Reader);
    void ReadStrings(rtl::RecordReader& Reader);
    void ReadUTF8(rtl::RecordReader& Reader);

private:
    struct TWideStringItem
    {
        QString FString;
        void* FObject = nullptr;
    };

    bool ValidIndex(int Index) const { return Index >= 0 && Index < GetCount(); }
    void SetLines(const std::vector<QString>& Lines);

    std::vector<TWideStringItem> FWideStringList;
};
