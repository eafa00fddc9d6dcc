// The XML document: full and partial loading, swapping items out and back, and saving.
//
// Oracles: a document that loads saves into one that loads to the same tree and saves to the same
// bytes; it also loads partially, and the partially loaded document, its items swapped in and out,
// saves the same tree as the fully loaded one.

#include "fuzz/FuzzSupport.h"
#include "model/pgnXML.h"
#include "rtl/Exception.h"

#include <QBuffer>

#include <vector>

namespace {

QString describe(const TpgnXMLItem* Item)
{
    return QStringLiteral("<%1> text [%2] children %3").arg(Item->Name(), Item->Text()).arg(Item->Count());
}

// Compares name, attribute text and children without recursion (trees may be 10,000 levels deep).
void checkSameTree(const TpgnXMLItem* A, const TpgnXMLItem* B, const char* What)
{
    std::vector<std::pair<const TpgnXMLItem*, const TpgnXMLItem*>> pending{{A, B}};
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        if (a->Name() != b->Name() || a->Text() != b->Text() || a->Count() != b->Count())
            fuzzsupport::fail(What, describe(a) + QStringLiteral("\nbecame\n") + describe(b));
        for (int i = 0; i < a->Count(); ++i)
            pending.emplace_back(a->Items(i), b->Items(i));
    }
}

QByteArray save(TpgnXMLDocument& Doc, bool AutoIndent)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Doc.SetAutoIndent(AutoIndent);
    Doc.SaveToStream(buffer);
    return data;
}

// Loads Data whole; false when the reader rejects it.
bool loadWhole(TpgnXMLDocument& Doc, const QByteArray& Data)
{
    QByteArray copy = Data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        Doc.LoadFromStream(buffer);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

void collect(TpgnXMLItem* Root, std::vector<TpgnXMLItem*>& Items)
{
    std::vector<TpgnXMLItem*> pending{Root};
    while (!pending.empty()) {
        TpgnXMLItem* item = pending.back();
        pending.pop_back();
        Items.push_back(item);
        for (int i = item->Count() - 1; i >= 0; --i)
            pending.push_back(item->Items(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    // The last byte steers the save options and which items are swapped; it stays part of the file.
    const unsigned steer = Size > 0 ? Data[Size - 1] : 0;

    TpgnXMLDocument whole;
    if (!loadWhole(whole, input))
        return 0;

    // Save and reload.
    const bool indent = steer & 1;
    const QByteArray saved = save(whole, indent);
    TpgnXMLDocument reloaded;
    fuzzsupport::check(loadWhole(reloaded, saved), "a saved document does not load",
                       QString::fromUtf8(saved.left(2000)));
    checkSameTree(whole.Root(), reloaded.Root(), "save and reload changed the tree");
    const QByteArray savedAgain = save(reloaded, indent);
    fuzzsupport::check(savedAgain == saved, "saving the reloaded document gives other bytes",
                       fuzzsupport::firstDifference(saved, savedAgain));

    // Partial load: the document keeps the stream, items marked unloadable stay in it.
    TpgnXMLDocument partial;
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(input);
        buffer->open(QIODevice::ReadOnly);
        try {
            partial.LoadFromStream(std::move(buffer), true);
        } catch (const rtl::Exception& e) {
            // Subtrees left in the stream are checked as strictly as loaded ones.
            fuzzsupport::fail("a document that loads whole does not load partially", e.message());
        }
    }
    std::vector<TpgnXMLItem*> items;
    collect(partial.Root(), items);
    try {
        // Bring some back, swap some out (to the document's temporary file), and some back again.
        size_t swapped = 0;
        for (size_t i = 0; i < items.size() && swapped < 64; ++i) {
            TpgnXMLItem* item = items[i];
            if (!item->Unloadable())
                continue;
            ++swapped;
            if ((steer >> 1) & 1)
                partial.LoadItem(item);
            if (((steer >> 2) & 1) && item->Loaded())
                partial.UnloadItem(item);
            if (((steer >> 3) & 1) && (i & 1))
                partial.LoadItem(item);
        }
    } catch (const rtl::Exception& e) {
        // Every subtree left in the stream was checked while loading: it must read back.
        fuzzsupport::fail("a swapped item does not read back", e.message());
    }
    const QByteArray partialSaved = save(partial, indent);
    TpgnXMLDocument fromPartial;
    fuzzsupport::check(loadWhole(fromPartial, partialSaved), "a partially loaded document saves unloadable",
                       QString::fromUtf8(partialSaved.left(2000)));
    checkSameTree(whole.Root(), fromPartial.Root(), "partial loading and swapping changed the tree");
    return 0;
}
