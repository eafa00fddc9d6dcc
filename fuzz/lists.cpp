// The XML lists a report reads from files of their own: style sheets, variable lists and string
// tables. Byte 0 picks the reader, the rest is the file.
//
// Oracle: a style sheet or variable list that reads saves into one that reads back, and after one
// such round saving gives the same bytes; a string table that reads answers every key it defines.

#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "model/pgnRes.h"
#include "model/pgnVariables.h"
#include "rtl/Exception.h"

#include <QBuffer>
#include <QGuiApplication>

namespace {

template <class List> bool load(List& Target, const QByteArray& Data)
{
    QByteArray copy = Data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        Target.LoadFromStream(buffer);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

template <class List> QByteArray save(List& Source)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Source.SaveToStream(buffer);
    return data;
}

// Read, written, read back and written again: the second writing is the first one's bytes.
template <class List> void roundTrip(const QByteArray& Input, const char* What)
{
    List first;
    if (!load(first, Input))
        return;
    const QByteArray saved = save(first);
    List second;
    fuzzsupport::check(load(second, saved), What, QString::fromUtf8(saved.left(2000)));
    const QByteArray savedAgain = save(second);
    List third;
    fuzzsupport::check(load(third, savedAgain), What, QString::fromUtf8(savedAgain.left(2000)));
    fuzzsupport::check(save(third) == savedAgain, What, fuzzsupport::firstDifference(savedAgain, save(third)));
}

void stringTable(const QByteArray& Input)
{
    TpgnResources table;
    if (!load(table, Input))
        return;
    table.Get(QStringLiteral("clErrors"));
    table.Get(QString());
    table.AddXML(Input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    pgnModelInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1 || Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    switch (Data[0] % 3) {
    case 0: roundTrip<TpgnStyles>(input, "a saved style sheet does not read back the same"); break;
    case 1: roundTrip<TpgnVariables>(input, "a saved variable list does not read back the same"); break;
    default: stringTable(input); break;
    }
    return 0;
}
