// Prepared-report files: the store's XML tree with the report's settings, source pages, dictionary,
// picture cache, outline, anchors and logical page numbers.
//
// Oracle: a file that loads saves into one that loads again, and after that round saving gives the
// same bytes; a file that loads whole loads partially too; every loaded page can be rebuilt and
// drawn without raising or crashing.

#include "engine/pgnEngineInit.h"
#include "engine/pgnPreviewPages.h"
#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "platform/Canvas.h"
#include "rtl/Exception.h"

#include <QBuffer>
#include <QGuiApplication>

#include <memory>

namespace {

struct Store
{
    Store() : Report(std::make_unique<TpgnReport>(nullptr))
    {
        Report->EngineOptions()->SetNewSilentMode(simSilent);
    }
    TpgnPreviewPages& Pages() const { return *dynamic_cast<TpgnPreviewPages*>(Report->PreviewPages()); }
    std::unique_ptr<TpgnReport> Report;
};

bool load(Store& S, const QByteArray& Data, bool Partial)
{
    try {
        if (Partial) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(Data);
            buffer->open(QIODevice::ReadOnly);
            S.Pages().LoadFromStream(std::move(buffer), true);
        } else {
            QByteArray copy = Data;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            S.Pages().LoadFromStream(buffer);
        }
        return true;
    } catch (const rtl::Exception&) {
        fuzzsupport::check(S.Pages().GetCount() == 0 && S.Pages().SourcePageCount() == 0,
                           "a failed load left something in the store");
        return false;
    }
}

QByteArray save(Store& S)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    S.Pages().SaveToStream(buffer);
    return data;
}

void drawSome(Store& S)
{
    // A small zoom keeps page bitmaps small whatever paper a file names.
    TBitmap target(64, 64);
    const int count = std::min(S.Pages().GetCount(), 3);
    for (int i = 0; i < count; ++i) {
        S.Pages().GetPageSize(i);
        S.Pages().DrawPage(i, target.Canvas(), 0.05, 0.05, 0, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    pgnEngineInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));

    Store whole;
    if (!load(whole, input, false))
        return 0;
    drawSome(whole);

    const QByteArray saved = save(whole);
    Store reloaded;
    fuzzsupport::check(load(reloaded, saved, false), "a saved prepared report does not load",
                       QString::fromUtf8(saved.left(2000)));
    const QByteArray savedAgain = save(reloaded);
    Store third;
    fuzzsupport::check(load(third, savedAgain, false), "a twice-saved prepared report does not load");
    fuzzsupport::check(save(third) == savedAgain, "saving a reloaded prepared report gives other bytes",
                       fuzzsupport::firstDifference(savedAgain, save(third)));

    Store partial;
    fuzzsupport::check(load(partial, input, true), "a prepared report that loads whole does not load partially");
    drawSome(partial);
    return 0;
}
