// The shared measurer in the threads of a host: every thread measures the same with faces of its
// own, and the memory budget bounds the caches of all threads together. (The ThreadSanitizer build
// runs these tests too.)
#include "platform/Canvas.h"
#include "platform/TextMeasurer.h"
#include "tests/platform/DistinctLines.h"
#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

using platform::FontTextMeasurer;
using platform::TextLine;

namespace {

TCanvasFont threadsFont()
{
    return TCanvasFont{QStringLiteral("DejaVu Sans"), 13.333333333333334, {}};
}

} // namespace

// Each thread measures with faces of its own (Qt ties a face's glyphs to the thread that made it),
// and every thread gets the same numbers and lines.
TEST(FontTextMeasurer, ThreadsMeasureTheSameWithFacesOfTheirOwn)
{
    const auto m = std::make_shared<FontTextMeasurer>();
    const TCanvasFont font = threadsFont();
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog, AVATAR office \u05e9\u05dc\u05d5\u05dd");
    std::vector<TextLine> mainLines;
    m->textLines(font, text, 120, true, mainLines);
    std::vector<QGlyphRun> mainRuns;
    ASSERT_TRUE(m->lineGlyphs(font, QStringLiteral("office"), false, mainRuns));
    struct Seen
    {
        std::vector<TextLine> Lines;
        double Width = 0;
        bool SameFace = true;
        bool Drew = false;
    };
    Seen seen[2];
    std::vector<std::thread> threads;
    for (Seen& s : seen) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                m->textLines(font, text, 120, true, s.Lines);
                s.Width = m->textWidth(font, text);
                std::vector<QGlyphRun> runs;
                m->lineGlyphs(font, QStringLiteral("office"), false, runs);
                s.SameFace = !runs.empty() && runs[0].rawFont() == mainRuns[0].rawFont();
                QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
                image.fill(0);
                platform::PainterCanvas canvas(image);
                canvas.SetMeasurer(m);
                canvas.SetFont(font);
                canvas.SetFillColor(0xFF000000);
                canvas.FillText(QRectF(0, 0, 200, 30), QStringLiteral("office"), false, 1, TTextAlign::Leading);
                s.Drew = false;
                for (int x = 0; x < image.width() && !s.Drew; ++x)
                    for (int y = 0; y < image.height() && !s.Drew; ++y)
                        s.Drew = qAlpha(image.pixel(x, y)) != 0;
            }
        });
    }
    // The main thread draws meanwhile.
    for (int round = 0; round < 50; ++round) {
        QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
        platform::PainterCanvas canvas(image);
        canvas.SetMeasurer(m);
        canvas.SetFont(font);
        canvas.FillText(QRectF(0, 0, 200, 30), text, true, 1, TTextAlign::Leading);
    }
    for (std::thread& t : threads)
        t.join();
    for (const Seen& s : seen) {
        EXPECT_EQ(s.Lines, mainLines);
        EXPECT_EQ(s.Width, m->textWidth(font, text));
        EXPECT_FALSE(s.SameFace);
        EXPECT_TRUE(s.Drew);
    }
}

namespace {

// Count lines of about 1,000 characters, different for each seed.
std::vector<QString> distinctLines(uint32_t Seed, int Count)
{
    platformtest::DistinctLines texts(Seed);
    std::vector<QString> lines;
    for (int i = 0; i < Count; ++i)
        lines.push_back(texts.next());
    return lines;
}

// Each line's ink, then its glyphs, as a text object asks them, in two rounds: in the second a line
// is asked for again after its first time has gone from the recent texts, so the caches keep it.
void measureTwice(FontTextMeasurer& M, const std::vector<QString>& Lines)
{
    std::vector<QGlyphRun> runs;
    for (int round = 0; round < 2; ++round) {
        for (const QString& line : Lines) {
            M.lineInk(threadsFont(), line, false);
            M.lineGlyphs(threadsFont(), line, false, runs);
        }
    }
}

} // namespace

// The budget bounds the caches of all threads together, those of a thread that stopped measuring
// included: the main thread fills its caches, then eight threads fill theirs while it waits.
// Whenever all stand between requests, all caches together hold at most the budget; where the
// main thread's caches as filled and the threads' own asked for more, the main thread's gave way.
// Resident memory grows by less than 100 MB over the whole test.
TEST(FontTextMeasurer, TheBudgetBoundsTheCachesOfAllThreadsTogether)
{
    const auto m = std::make_shared<FontTextMeasurer>();
    const std::size_t budget = FontTextMeasurer::cacheBudget();
    const double before = testsupport::residentBytes();
    const std::size_t othersHeld = FontTextMeasurer::cachedBytesOfAllThreads();
    // About 35 MB of lines kept, some twice over.
    for (int b = 0; b < 13; ++b)
        measureTwice(*m, distinctLines(1000 + b, 120));
    const std::size_t mainHeld = m->cachedBytes();
    // Filled: more than twice the share of each of nine threads.
    EXPECT_GT(mainHeld, 2 * budget / 9);
    EXPECT_LE(FontTextMeasurer::cachedBytesOfAllThreads(), budget);

    constexpr int kThreads = 8;
    std::size_t own[kThreads] = {};
    std::size_t most = 0;
    std::size_t mostAsked = 0;
    double mostResident = 0;
    std::barrier between(kThreads, [&]() noexcept {
        most = std::max(most, FontTextMeasurer::cachedBytesOfAllThreads());
        std::size_t asked = othersHeld + mainHeld;
        for (const std::size_t held : own)
            asked += held;
        mostAsked = std::max(mostAsked, asked);
        mostResident = std::max(mostResident, testsupport::residentBytes());
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int b = 0; b < 4; ++b) {
                measureTwice(*m, distinctLines(100 * (t + 1) + b, 60));
                own[t] = m->cachedBytes();
                between.arrive_and_wait();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    RecordProperty("MainHeldMB", std::to_string(static_cast<double>(mainHeld) / 1e6));
    RecordProperty("MostAskedMB", std::to_string(static_cast<double>(mostAsked) / 1e6));
    RecordProperty("MostHeldMB", std::to_string(static_cast<double>(most) / 1e6));
    RecordProperty("ResidentGrowthMB", std::to_string((mostResident - before) / 1e6));
    EXPECT_LE(most, budget);
    EXPECT_LE(FontTextMeasurer::cachedBytesOfAllThreads(), budget);
    if (mostAsked > budget) {
        EXPECT_LT(m->cachedBytes(), mainHeld);
    }
    if (!testsupport::kSanitizedMemory) {
        EXPECT_LT(mostResident - before, 100e6);
    }
}
