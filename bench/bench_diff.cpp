// Property differences: every object of every prepared page is written as its differences against
// its template, or in full when it has none.

#include "model/pgnClass.h"
#include "rtl/FormatSettings.h"

#include <benchmark/benchmark.h>

namespace {

// A view publishing a dozen properties, all with values that are written.
class TBenchView : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TBenchView)
public:
    // The class is declared with RTL_DECLARE_CLASS; its class info is built in staticClassInfo
    // below.
    explicit TBenchView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    // Drawing does nothing: only the writing of properties is measured.
    void Draw(TCanvas&, double, double, double, double) override {}
    const QString& TagStr() const { return FTagStr; }
    void SetTagStr(const QString& Value) { FTagStr = Value; }
    int Color() const { return FColor; }
    void SetColor(int Value) { FColor = Value; }

private:
    QString FTagStr;
    int FColor = 0;
};

const rtl::ClassInfo& TBenchView::staticClassInfo()
{
    // Registered as TpgnBenchView under the report component's class info: ten inherited
    // properties published by name, plus TagStr and Color with their accessors.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBenchView>("TpgnBenchView", &TpgnReportComponent::staticClassInfo())
            .publish("Left")
            .publish("Top")
            .publish("Width")
            .publish("Height")
            .publish("Description")
            .publish("ParentFont")
            .publish("Restrictions")
            .publish("Visible")
            .publish("Font")
            .publish("GroupIndex")
            .string("TagStr", &TBenchView::TagStr, &TBenchView::SetTagStr)
            .integer("Color", &TBenchView::Color, &TBenchView::SetColor, "TAlphaColor")
            .def(0)
            .build();
    return info;
}

void BM_InternalDiffFourAttributes(benchmark::State& state)
{
    // Invariant format settings keep the written numbers independent of the machine's locale.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    TBenchView original(nullptr), copy(nullptr);
    original.SetBounds(37.8, 0, 94.49, 18.9);
    // All four of left, top, width and height differ from the original's, so the diff has four
    // attributes.
    copy.SetBounds(132.28, 18.9, 113.39, 37.8);
    for (auto _ : state)
        benchmark::DoNotOptimize(copy.InternalDiff(&original));
}
BENCHMARK(BM_InternalDiffFourAttributes);

void BM_AllDiffTwelveProperties(benchmark::State& state)
{
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    TBenchView view(nullptr);
    view.SetBounds(37.8, 18.9, 94.49, 18.9);
    view.SetTag(4);
    view.SetDescription("Total of the group");
    view.SetRestrictions({rfDontSize});
    view.SetVisible(false);
    view.SetGroupIndex(2);
    view.SetTagStr("[Orders.\"Id\"]");
    view.SetColor(-65536);
    TpgnFont font;
    font.SetName("Verdana");
    font.SetStyle({fsBold});
    view.SetFont(&font); // the font is stored: ParentFont is now false
    for (auto _ : state)
        benchmark::DoNotOptimize(view.AllDiff(nullptr));
}
BENCHMARK(BM_AllDiffTwelveProperties);

} // namespace

// The library's own main: no QApplication and no model initialization happen here.
BENCHMARK_MAIN();
