// Charts: the bytes of a chart stream (as a template's chart object holds it) read into a chart,
// then drawn flat and in 3D at a small size.
//
// Oracle: a stream that reads saves bytes that read back into a chart saving the same bytes.

#include "chart/Chart.h"
#include "chart/ChartRegistry.h"
#include "chart/ChartStream.h"
#include "fuzz/FuzzSupport.h"
#include "rtl/Exception.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QGuiApplication>();
    chartRegisterStandardSeries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    TChart chart(nullptr);
    try {
        chartLoadFromBytes(chart, bytes);
    } catch (const rtl::Exception&) {
        return 0;
    }
    const QByteArray saved = chartSaveToBytes(chart);
    TChart again(nullptr);
    try {
        chartLoadFromBytes(again, saved);
    } catch (const rtl::Exception& e) {
        fuzzsupport::fail("a saved chart does not read back", e.message());
    }
    const QByteArray savedAgain = chartSaveToBytes(again);
    fuzzsupport::check(savedAgain == saved, "a chart read back saves other bytes",
                       fuzzsupport::firstDifference(saved, savedAgain));

    chart.render(QSize(64, 48));
    chart.SetView3D(!chart.View3D());
    chart.render(QSize(40, 30));
    return 0;
}
