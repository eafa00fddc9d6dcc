#pragma once

#include "rtl/StringList.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace rtl {

// The run-time library's in-memory ini file: the whole file is read on construction, edited in
// memory and written back by UpdateFile, or by the destructor when AutoSave is on (the default)
// and something changed.
//
// File form, kept deliberately simple so hand-edited files survive:
// - "[Section]" lines and "Key=Value" lines; sections and keys stay in file order, new ones are
//   appended. A section appears in the file once; a repeated section header on load continues the
//   first one.
// - Section and key look-up ignores case; writing an existing key keeps its place and takes the
//   spelling of the new write.
// - No escaping or quoting: the value is the text after the first "=". Blanks around the key and
//   the value are trimmed on load, as the run-time library's ini file does.
// - Booleans are written as 1 and 0; reading takes "0" as false, any other integer as true and
//   anything else as the default.
// - Comment lines (";") and lines without "=" are kept in place on write-back but are never found
//   as keys. Blank lines are dropped; one blank line follows every section on write.
// - The file is UTF-8 (a byte-order mark is accepted on load) with line feeds, and is replaced in
//   one step (written beside the target, then renamed over it), so a failed write never destroys
//   the old file.
//
// Errors: rtl::EFileError when an existing file cannot be read or the file cannot be written. The
// destructor cannot throw: a failed write-back on destruction is reported through qWarning; call
// UpdateFile() first where a failure must reach the caller.
class IniFile
{
public:
    // A missing file gives an empty ini file; an empty name gives one that lives in memory only.
    explicit IniFile(const QString& fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString FileName() const { return FFileName; }
    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    // True when the content changed since loading or the last UpdateFile.
    bool Modified() const { return FModified; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    // Decimal, or hexadecimal with "$" or "0x"; a value that is no 32-bit integer gives the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& ident, bool value);
    // Floats use the user's decimal separator (rtl::formatSettings()), up to 15 significant digits.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    // Each of these clears the list first.
    void ReadSection(const QString& section, StringList& keys) const;
    void ReadSections(StringList& sections) const;
    void ReadSectionValues(const QString& section, StringList& values) const; // Key=Value lines
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    void Clear();

    // The content as the lines of the file, and replacing the content by such lines.
    void GetStrings(StringList& lines) const;
    void SetStrings(const StringList& lines);

    // Writes the content to FileName (nothing to do when the name is empty) and clears Modified.
    void UpdateFile();

private:
    struct Entry
    {
        QString FKey;   // empty for a kept raw line
        QString FValue; // or the raw line itself
        bool FRaw = false;
    };
    struct Section
    {
        QString FName;
        std::vector<Entry> FEntries;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Entry* findEntry(const Section& section, const QString& key);
    void parse(const QStringList& lines);
    QStringList lines() const;

    QString FFileName;
    std::vector<Entry> FPreamble; // raw lines before the first section
    std::vector<Section> FSections;
    bool FModified = false;
    bool FAutoSave = true;
};

} // namespace rtl
