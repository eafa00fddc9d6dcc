// A host that keeps a measurer in a static object, as a canvas's own measurer: it measures and lays
// out a text in the main thread, and the measurer is destroyed at exit, after the thread's own
// thread-local objects. Exits with 0 when the text measured and had glyphs; a sanitizer's report
// makes it fail.

#include "platform/TextMeasurer.h"

#include <QGlyphRun>
#include <QGuiApplication>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<platform::FontTextMeasurer> measurer = std::make_shared<platform::FontTextMeasurer>();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const TCanvasFont font{QStringLiteral("DejaVu Sans"), 16, {}};
    const QString text = QStringLiteral("Measured at exit");
    std::vector<platform::TextLine> lines;
    measurer->textLines(font, text, 60, true, lines);
    std::vector<QGlyphRun> runs;
    const bool drawn = measurer->lineGlyphs(font, text, false, runs) && !runs.empty();
    return lines.size() > 1 && measurer->lineInk(font, text, false).width() > 0 && drawn ? 0 : 1;
}
