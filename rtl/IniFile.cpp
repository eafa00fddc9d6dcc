/*
 * Implements the in-memory ini file. The constructor reads the file, strips a UTF-8 byte-order
 * mark and hands the lines to parse(), which builds a preamble of raw lines and an ordered list of
 * sections holding key entries and kept raw lines. All typed reads and writes go through
 * ReadString and WriteString; these look up sections and keys ignoring case and set FModified only
 * when the content actually changes. lines() turns the structure back into file lines for
 * GetStrings and UpdateFile. UpdateFile writes them through QSaveFile, and the destructor calls it
 * when AutoSave is on and something changed.
 */
#include "rtl/IniFile.h"

#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <QFile>
#include <QSaveFile>
#include <QtDebug>

namespace rtl {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

// An empty name, or a file that does not exist yet, leaves the content empty without an error. A
// file that exists but cannot be opened or read raises.
IniFile::IniFile(const QString& fileName) : FFileName(fileName)
{
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError("open", fileName, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileError("read", fileName, file.errorString());
    // These three bytes are the UTF-8 byte-order mark; removing them before decoding keeps the
    // mark out of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    StringList list;
    list.SetText(QString::fromUtf8(bytes));
    parse(list.toQStringList());
}

IniFile::~IniFile()
{
    // Writes only when both AutoSave and Modified are set. An rtl::Exception from the write is
    // logged with qWarning instead of leaving the destructor.
    if (!FAutoSave || !FModified)
        return;
    try {
        UpdateFile();
    } catch (const Exception& e) {
        qWarning("%s", qPrintable(e.message()));
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& section : FSections)
        if (sameText(section.FName, name))
            return &section;
    return nullptr;
}

// Shares the search with the const overload; the const_cast only undoes the const that
// std::as_const added, since *this is non-const here.
IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// Raw entries (comments and lines without "=") are skipped, so they are never read or overwritten
// as keys. When a key is repeated in the file, the first occurrence wins.
const IniFile::Entry* IniFile::findEntry(const Section& section, const QString& key)
{
    for (const Entry& entry : section.FEntries)
        if (!entry.FRaw && sameText(entry.FKey, key))
            return &entry;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    const Entry* entry = s ? findEntry(*s, ident) : nullptr;
    return entry ? entry->FValue : defaultValue;
}

// A missing section is appended here, and FModified is then set by the entry that is always added
// to a new section.
void IniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        FSections.push_back(Section{section, {}});
        s = &FSections.back();
    }
    Entry* entry = const_cast<Entry*>(findEntry(*s, ident));
    if (!entry) {
        s->FEntries.push_back(Entry{ident, value, false});
        FModified = true;
    } else if (entry->FKey != ident || entry->FValue != value) {
        entry->FKey = ident;
        entry->FValue = value;
        FModified = true;
    }
}

int IniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    // A missing key reads as an empty string, which TryStrToInt rejects, so missing and malformed
    // values both give the default.
    return TryStrToInt(ReadString(section, ident, QString())).value_or(defaultValue);
}

void IniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool IniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // With the default passed as 1 or 0, "0" reads as false, "2" or "$10" as true, and "yes" as
    // the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double IniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    // Reading and writing both use formatSettings(), so a float written as "1,5" under a comma
    // decimal separator reads back only while that separator is in force.
    return TryStrToFloat(ReadString(section, ident, QString())).value_or(defaultValue);
}

void IniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

bool IniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* s = findSection(section);
    return s && findEntry(*s, ident);
}

void IniFile::ReadSection(const QString& section, StringList& keys) const
{
    keys.Clear();
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->FEntries)
            if (!entry.FRaw)
                keys.Add(entry.FKey);
}

void IniFile::ReadSections(StringList& sections) const
{
    sections.Clear();
    for (const Section& section : FSections)
        sections.Add(section.FName);
}

void IniFile::ReadSectionValues(const QString& section, StringList& values) const
{
    values.Clear();
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->FEntries)
            if (!entry.FRaw)
                values.Add(entry.FKey + QLatin1Char('=') + entry.FValue);
}

void IniFile::EraseSection(const QString& section)
{
    // Section names are unique ignoring case, because parse and WriteString reuse an existing
    // section, so stopping at the first match removes the whole section.
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (sameText(it->FName, section)) {
            FSections.erase(it);
            FModified = true;
            return;
        }
    }
}

void IniFile::DeleteKey(const QString& section, const QString& ident)
{
    Section* s = findSection(section);
    if (!s)
        return;
    // Only the first matching key entry is removed. If the file repeated the key, the next copy
    // becomes the one ReadString finds.
    for (auto it = s->FEntries.begin(); it != s->FEntries.end(); ++it) {
        if (!it->FRaw && sameText(it->FKey, ident)) {
            s->FEntries.erase(it);
            FModified = true;
            return;
        }
    }
}

void IniFile::Clear()
{
    // Clearing an already empty file leaves Modified unset, so it causes no write-back.
    if (FPreamble.empty() && FSections.empty())
        return;
    FPreamble.clear();
    FSections.clear();
    FModified = true;
}

void IniFile::parse(const QStringList& lines)
{
    FPreamble.clear();
    FSections.clear();
    // Appending entries to a section leaves pointers into FSections valid. After a new section is
    // pushed, current is reset to the back element, since the push may have moved the others.
    Section* current = nullptr;
    for (const QString& line : lines) {
        const QString s = line.trimmed();
        if (s.isEmpty())
            continue;
        // A repeated header, in any case, continues the earlier section through findSection.
        if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) {
            const QString name = s.mid(1, s.size() - 2).trimmed();
            current = findSection(name);
            if (!current) {
                FSections.push_back(Section{name, {}});
                current = &FSections.back();
            }
            continue;
        }
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        Entry entry;
        // Lines before any section, comment lines and lines without "=" are kept raw as their
        // trimmed text. The split is at the first "=": "Path = a=b" gives key "Path" and value
        // "a=b".
        if (!current || s.startsWith(QLatin1Char(';')) || eq < 0)
            entry = Entry{QString(), s, true};
        else
            entry = Entry{s.left(eq).trimmed(), s.mid(eq + 1).trimmed(), false};
        (current ? current->FEntries : FPreamble).push_back(entry);
    }
}

// Raw lines come back as stored, already trimmed on load. Blank lines from the original file are
// gone, and one blank line ends every section.
QStringList IniFile::lines() const
{
    QStringList result;
    for (const Entry& entry : FPreamble)
        result.append(entry.FValue);
    for (const Section& section : FSections) {
        result.append(QLatin1Char('[') + section.FName + QLatin1Char(']'));
        for (const Entry& entry : section.FEntries)
            result.append(entry.FRaw ? entry.FValue : entry.FKey + QLatin1Char('=') + entry.FValue);
        result.append(QString());
    }
    return result;
}

void IniFile::GetStrings(StringList& list) const
{
    list.Clear();
    list.AddStrings(lines());
}

void IniFile::SetStrings(const StringList& list)
{
    // Modified is set even when the new lines match the old content.
    parse(list.toQStringList());
    FModified = true;
}

void IniFile::UpdateFile()
{
    // An in-memory file has nothing to write; clearing Modified keeps the destructor from trying.
    if (FFileName.isEmpty()) {
        FModified = false;
        return;
    }
    StringList list;
    GetStrings(list);
    const QByteArray bytes = list.Text().toUtf8();
    // QSaveFile writes to a temporary file, and commit() renames it over the target. A short write
    // or a failed commit leaves the old file in place, and the raised error skips the reset of
    // FModified.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        raiseFileError("create", FFileName, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        raiseFileError("write", FFileName, file.errorString());
    FModified = false;
}

} // namespace rtl
