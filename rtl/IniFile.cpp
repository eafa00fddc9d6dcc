#include "rtl/IniFile.h"

#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtDebug>

#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The run-time library's integer text: optional blanks, sign, decimal digits or "$"/"0x" hex.
bool parseInteger(const QString& text, int& result)
{
    const QString& s = text;
    qsizetype p = 0;
    while (p < s.size() && s[p] == QLatin1Char(' '))
        ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == QLatin1Char('-') || s[p] == QLatin1Char('+'))) {
        negative = s[p] == QLatin1Char('-');
        ++p;
    }
    int base = 10;
    if (p < s.size() && s[p] == QLatin1Char('$')) {
        base = 16;
        ++p;
    } else if (p + 1 < s.size() && s[p] == QLatin1Char('0') &&
               (s[p + 1] == QLatin1Char('x') || s[p + 1] == QLatin1Char('X'))) {
        base = 16;
        p += 2;
    }
    if (p >= s.size())
        return false;
    qint64 value = 0;
    for (; p < s.size(); ++p) {
        const char16_t c = s[p].unicode();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= base)
            return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL)
            return false;
    }
    if (base == 16 && !negative) {
        // Hexadecimal texts name the 32-bit pattern ($FFFFFFFF is -1).
        result = static_cast<int>(static_cast<quint32>(value));
        return true;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(value);
    return true;
}

// General format with 15 significant digits, as the run-time library writes floats: fixed
// notation for decimal exponents -4..14, else mantissa, "E" and the exponent ("1E20", "1.5E-7").
QString floatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int exponent = text.mid(e + 1).toInt(); // value = d.ddd * 10^exponent
    const QChar separator = formatSettings().DecimalSeparator;
    QString result;
    if (exponent >= 15 || exponent < -4) {
        result = digits.left(1);
        if (digits.size() > 1)
            result += separator + digits.mid(1);
        result += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        result = QStringLiteral("0") + separator + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        result = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        result = digits.left(exponent + 1) + separator + digits.mid(exponent + 1);
    }
    return negative ? QLatin1Char('-') + result : result;
}

// The reverse under the user's decimal separator; false when the text is no number.
bool textToFloat(const QString& text, double& result)
{
    const QChar separator = formatSettings().DecimalSeparator;
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (separator != QLatin1Char('.')) {
        if (s.contains(QLatin1Char('.')))
            return false;
        s.replace(separator, QLatin1Char('.'));
    }
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return false;
    bool ok = false;
    result = s.toDouble(&ok);
    return ok;
}

} // namespace

IniFile::IniFile(const QString& fileName) : FFileName(fileName)
{
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    StringList list;
    list.SetText(QString::fromUtf8(bytes));
    parse(list.toQStringList());
}

IniFile::~IniFile()
{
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

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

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
    int result = 0;
    return parseInteger(ReadString(section, ident, QString()), result) ? result : defaultValue;
}

void IniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool IniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double IniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    double result = 0;
    return textToFloat(ReadString(section, ident, QString()), result) ? result : defaultValue;
}

void IniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, floatToText(value));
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
    Section* current = nullptr;
    for (const QString& line : lines) {
        const QString s = line.trimmed();
        if (s.isEmpty())
            continue;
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
        if (!current || s.startsWith(QLatin1Char(';')) || eq < 0)
            entry = Entry{QString(), s, true};
        else
            entry = Entry{s.left(eq).trimmed(), s.mid(eq + 1).trimmed(), false};
        (current ? current->FEntries : FPreamble).push_back(entry);
    }
}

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
    parse(list.toQStringList());
    FModified = true;
}

void IniFile::UpdateFile()
{
    if (FFileName.isEmpty()) {
        FModified = false;
        return;
    }
    StringList list;
    GetStrings(list);
    const QByteArray bytes = list.Text().toUtf8();
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, file.errorString()));
    FModified = false;
}

} // namespace rtl
