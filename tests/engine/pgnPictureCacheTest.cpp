/*
 * Checks TpgnPictureCache, which stores the PNG bytes of each non-empty picture back to back in
 * segments and hands out indexes from 1 that GetPicture later turns back into a picture. Segments
 * are kept in memory or, in file mode, in one temporary file each. Most tests run twice, through
 * the Memory/File parameter. They cover entry offsets and segment numbers, the switch to a new
 * segment once one reaches its byte limit, the XML form (one item per entry holding uppercase
 * hex), deletion of temporary files, when the mode and folder may change, damaged data, and the
 * two hex stream helpers.
 */
#include "engine/pgnPictureCache.h"

#include "model/pgnClass.h"
#include "model/pgnClassLine.h"
#include "model/pgnXML.h"
#include "platform/BitmapCodec.h"
#include "platform/Canvas.h"
#include "tests/support/Raised.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <memory>

namespace {

// An opaque picture whose every pixel differs, so any shift or mix-up of bytes shows.
QImage pattern(int w, int h, int seed)
{
    // Every pixel gets alpha 255, and the colour channels vary with x, y and seed: for seed 1,
    // pixel (2, 0) is (75, 3, 7), from 2*37+1, 0*53+3 and 2*0+7, each masked to a byte.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 37 + seed) & 0xFF, (y * 53 + seed * 3) & 0xFF, (x * y + seed * 7) & 0xFF, 255));
    return img;
}

// A view with no owner. A null image is never assigned, which leaves the empty picture that
// AddPicture skips without taking an index.
std::unique_ptr<TpgnPictureView> pictureOf(const QImage& img)
{
    auto view = std::make_unique<TpgnPictureView>(nullptr);
    if (!img.isNull())
        view->Picture()->Assign(img);
    return view;
}

// Both sides of every comparison go through this, so pixels are compared in one format whatever
// format the decoded picture comes back in.
QImage argb(const QImage& img)
{
    return img.convertToFormat(QImage::Format_ARGB32);
}

// A fresh view reading entry Index back.
QImage readBack(TpgnPictureCache& cache, int Index)
{
    // A fresh view, so nothing from an earlier read can remain in the result.
    TpgnPictureView view(nullptr);
    view.SetImageIndex(Index);
    cache.GetPicture(&view);
    return argb(view.Picture()->Image());
}

// Encodes a picture the way the cache stores it. The expected offsets and the expected saved hex
// below are both built from these bytes.
QByteArray pngOf(const QImage& img)
{
    TBitmap b;
    b.Assign(img);
    return b.SaveToBytes();
}

class PictureCache : public ::testing::Test
{
protected:
    void SetUp() override { pgnModelInitialize(); }
};

class PictureCacheModes : public PictureCache, public ::testing::WithParamInterface<bool>
{};

// The parameter reaches SetUseFileCache: false keeps segments in memory and true writes them to
// temporary files. The lambda names the two runs.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, PictureCacheModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_P(PictureCacheModes, PicturesReadBackPixelExactSharingOneSegment)
{
    TpgnPictureCache cache;
    cache.SetUseFileCache(GetParam());
    const QImage a = pattern(7, 5, 1), b = pattern(13, 3, 2), c = pattern(1, 1, 3);
    auto va = pictureOf(a), vEmpty = pictureOf(QImage()), vb = pictureOf(b), vc = pictureOf(c);
    // Set beforehand, so the expected 0 shows that AddPicture writes the index even when it stores
    // nothing.
    vEmpty->SetImageIndex(9);

    cache.AddPicture(va.get());
    cache.AddPicture(vEmpty.get()); // stores nothing and takes no index
    cache.AddPicture(vb.get());
    cache.AddPicture(vc.get());
    EXPECT_EQ(va->ImageIndex(), 1);
    EXPECT_EQ(vEmpty->ImageIndex(), 0);
    EXPECT_EQ(vb->ImageIndex(), 2);
    EXPECT_EQ(vc->ImageIndex(), 3);
    ASSERT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.SegmentCount(), 1);
    // With the default limit all three entries fit in one segment, so file mode holds exactly one
    // temporary file.
    EXPECT_EQ(cache.TempFiles().Count(), GetParam() ? 1 : 0);

    // Entries follow each other in the one segment.
    const qint64 sizeA = pngOf(a).size(), sizeB = pngOf(b).size();
    EXPECT_EQ(cache.Items().Get(0).Offset, 0);
    // Each offset is the sum of the PNG sizes before it: entry 1 starts at sizeA and entry 2 at
    // sizeA + sizeB.
    EXPECT_EQ(cache.Items().Get(1).Offset, sizeA);
    EXPECT_EQ(cache.Items().Get(2).Offset, sizeA + sizeB);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.Items().Get(i).Segment, 0);

    // In any order, the middle one included, and again after more pictures were added.
    EXPECT_EQ(readBack(cache, 2), argb(b));
    EXPECT_EQ(readBack(cache, 3), argb(c));
    EXPECT_EQ(readBack(cache, 1), argb(a));
    auto vd = pictureOf(pattern(4, 4, 4));
    cache.AddPicture(vd.get());
    EXPECT_EQ(readBack(cache, 3), argb(c));
    EXPECT_EQ(readBack(cache, 4), argb(pattern(4, 4, 4)));
}

TEST_P(PictureCacheModes, EqualPicturesAreStoredTwice)
{
    TpgnPictureCache cache;
    cache.SetUseFileCache(GetParam());
    auto v = pictureOf(pattern(3, 3, 5));
    cache.AddPicture(v.get());
    cache.AddPicture(v.get());
    // There is no duplicate check. The same view added twice gets index 1, then 2, giving two
    // entries with equal bytes.
    EXPECT_EQ(v->ImageIndex(), 2);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(readBack(cache, 1), readBack(cache, 2));
}

TEST_P(PictureCacheModes, IndexesOutsideTheEntriesEmptyThePicture)
{
    TpgnPictureCache cache;
    cache.SetUseFileCache(GetParam());
    auto stored = pictureOf(pattern(2, 2, 1));
    cache.AddPicture(stored.get());
    // Index 0, a negative index and indexes past Count all clear a view that already held a 5x5
    // picture, rather than leaving it untouched.
    for (int index : {0, -1, 2, 1000}) {
        SCOPED_TRACE(index);
        auto view = pictureOf(pattern(5, 5, 9));
        view->SetImageIndex(index);
        cache.GetPicture(view.get());
        EXPECT_TRUE(view->Picture()->IsEmpty());
    }
}

// A segment is closed once its bytes reach the limit, and the next picture starts a new segment at
// offset 0. With limit sizeA + sizeB, a and b fill segment 0 exactly, so c opens segment 1; one
// byte more keeps all three in segment 0. The sizeA row expects c at offset sizeB in segment 1,
// which holds only while b's PNG is smaller than a's.
TEST_P(PictureCacheModes, SegmentSwitchesOnceTheLastHoldsTheLimit)
{
    const QImage a = pattern(6, 6, 1), b = pattern(5, 7, 2), c = pattern(9, 2, 3);
    const qint64 sizeA = pngOf(a).size(), sizeB = pngOf(b).size();
    struct Case
    {
        qint64 limit;
        std::vector<int> segments;
        std::vector<qint64> offsets;
    };
    const Case cases[] = {
        {sizeA + sizeB + 1, {0, 0, 0}, {0, sizeA, sizeA + sizeB}}, // below the limit: shared
        {sizeA + sizeB, {0, 0, 1}, {0, sizeA, 0}},                 // exactly the limit: full
        {sizeA, {0, 1, 1}, {0, 0, sizeB}},
        {1, {0, 1, 2}, {0, 0, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.limit);
        TpgnPictureCache cache(tc.limit);
        cache.SetUseFileCache(GetParam());
        auto va = pictureOf(a), vb = pictureOf(b), vc = pictureOf(c);
        cache.AddPicture(va.get());
        cache.AddPicture(vb.get());
        cache.AddPicture(vc.get());
        ASSERT_EQ(cache.Count(), 3);
        // Segments are numbered from 0, so the last entry's segment plus one is the count: {0, 1,
        // 2} gives 3.
        EXPECT_EQ(cache.SegmentCount(), tc.segments.back() + 1);
        EXPECT_EQ(cache.TempFiles().Count(), GetParam() ? cache.SegmentCount() : 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cache.Items().Get(i).Segment, tc.segments[i]) << i;
            EXPECT_EQ(cache.Items().Get(i).Offset, tc.offsets[i]) << i;
        }
        // The last picture of a segment runs to the segment's end, not into the next segment.
        EXPECT_EQ(readBack(cache, 3), argb(c));
        EXPECT_EQ(readBack(cache, 2), argb(b));
        EXPECT_EQ(readBack(cache, 1), argb(a));

        // Saved as text and loaded into a cache with the full limit, the same bytes come back.
        TpgnXMLItem xml;
        cache.SaveToXML(&xml);
        TpgnPictureCache loaded;
        // The loaded cache has the default limit, so all three entries land in one segment
        // whatever limit the saved cache used.
        loaded.LoadFromXML(&xml);
        EXPECT_EQ(loaded.SegmentCount(), 1);
        EXPECT_EQ(readBack(loaded, 2), argb(b));
    }
}

TEST_P(PictureCacheModes, SaveAndLoadKeepEveryEntrysBytes)
{
    // In file mode a limit of 1 puts each picture in its own segment and file, so saving must read
    // three files. Memory mode keeps the default limit.
    TpgnPictureCache cache(GetParam() ? 1 : TpgnPictureCache::DefaultSegmentLimit);
    cache.SetUseFileCache(GetParam());
    const QImage imgs[] = {pattern(3, 4, 1), pattern(8, 2, 2), pattern(5, 5, 3)};
    for (const QImage& img : imgs) {
        auto v = pictureOf(img);
        cache.AddPicture(v.get());
    }

    TpgnXMLItem xml;
    xml.SetName(QStringLiteral("picturecache"));
    // A child present before saving. The Count of 3 below shows that SaveToXML replaces the item's
    // children rather than appending to them.
    xml.Add(QStringLiteral("old")); // replaced
    cache.SaveToXML(&xml);
    ASSERT_EQ(xml.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TpgnXMLItem* item = xml.Items(i);
        EXPECT_EQ(item->Name(), QStringLiteral("item"));
        // Each entry becomes a childless item named "item" whose text is a stream property holding
        // the PNG bytes as uppercase hex.
        EXPECT_EQ(item->Text(), QStringLiteral("stream=\"%1\"").arg(QString::fromLatin1(pngOf(imgs[i]).toHex().toUpper())));
        EXPECT_EQ(item->Count(), 0);
    }

    // Saving twice gives the same text: segments are read from their start each time.
    TpgnXMLItem again;
    cache.SaveToXML(&again);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.Items(i)->Text(), xml.Items(i)->Text());

    for (bool fileMode : {false, true}) {
        TpgnPictureCache loaded;
        // The load replaces whatever the cache held, in either mode, so indexes 1 to 3 are the
        // file's three entries.
        loaded.SetUseFileCache(fileMode);
        auto extra = pictureOf(pattern(2, 2, 7));
        loaded.AddPicture(extra.get()); // dropped by the load
        loaded.LoadFromXML(&xml);
        ASSERT_EQ(loaded.Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(readBack(loaded, i + 1), argb(imgs[i])) << i;
        TpgnXMLItem resaved;
        loaded.SaveToXML(&resaved);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(resaved.Items(i)->Text(), xml.Items(i)->Text());
    }
}

TEST_F(PictureCache, ClearAndDestructionDeleteTheTemporaryFiles)
{
    QStringList names;
    {
        // Limit 1 gives one segment and one temporary file per picture, three in all.
        TpgnPictureCache cache(1);
        cache.SetUseFileCache(true);
        for (int i = 0; i < 3; ++i) {
            auto v = pictureOf(pattern(2, 2, i));
            cache.AddPicture(v.get());
        }
        ASSERT_EQ(cache.TempFiles().Count(), 3);
        names = cache.TempFiles().toQStringList();
        for (const QString& n : names)
            EXPECT_TRUE(QFile::exists(n)) << n.toStdString();

        cache.Clear();
        for (const QString& n : names)
            EXPECT_FALSE(QFile::exists(n)) << n.toStdString();
        EXPECT_EQ(cache.Count(), 0);
        EXPECT_EQ(cache.SegmentCount(), 0);
        EXPECT_EQ(cache.TempFiles().Count(), 0);

        auto v = pictureOf(pattern(2, 2, 0));
        cache.AddPicture(v.get());
        // After Clear, indexes start again at 1.
        EXPECT_EQ(v->ImageIndex(), 1);
        names = cache.TempFiles().toQStringList();
        ASSERT_EQ(names.size(), 1);
        EXPECT_TRUE(QFile::exists(names[0]));
    }
    // names[0] was copied out of the cache, so the file of the new segment can still be checked
    // after the destructor ran.
    EXPECT_FALSE(QFile::exists(names[0]));
}

TEST_F(PictureCache, ModeAndFolderChangeOnlyWhileThereIsNoSegment)
{
    TpgnPictureCache cache;
    cache.SetTempDir(QStringLiteral("/a"));
    auto v = pictureOf(pattern(2, 2, 0));
    cache.AddPicture(v.get());
    // A segment already exists, so both setters leave their values unchanged, and the second add
    // still writes no temporary file.
    cache.SetUseFileCache(true);
    cache.SetTempDir(QStringLiteral("/b"));
    EXPECT_FALSE(cache.UseFileCache());
    EXPECT_EQ(cache.TempDir(), QStringLiteral("/a"));
    cache.AddPicture(v.get());
    EXPECT_EQ(cache.TempFiles().Count(), 0);

    cache.Clear();
    cache.SetUseFileCache(true);
    EXPECT_TRUE(cache.UseFileCache());
    cache.AddPicture(v.get());
    EXPECT_EQ(cache.TempFiles().Count(), 1);
}

TEST_F(PictureCache, DamagedPictureDataEmptiesThePictureAndRaises)
{
    // Lowercase hex of a good 3x3 PNG. Entry 5 reading back correctly below shows the loader takes
    // lowercase digits.
    const QString good = QString::fromLatin1(pngOf(pattern(3, 3, 1)).toHex());
    TpgnXMLItem xml;
    // The "G0" replaces characters 40 and 41, the pair for byte 20 counted from 0, so only 20
    // bytes get stored for that entry.
    const QString streams[] = {
        QStringLiteral("ZZZZ"),                  // not hexadecimal: no bytes
        QStringLiteral("0011AABB"),              // no picture format
        good.left(good.size() / 2),              // cut off
        good.left(40) + QStringLiteral("G0") + good.mid(42), // a bad pair cuts the bytes short there
    };
    for (const QString& s : streams)
        xml.Add(QStringLiteral("item"))->SetProp(QStringLiteral("stream"), s);
    // A good entry after the damaged ones. Reading it back shows the short or empty entries before
    // it did not shift its offset.
    xml.Add(QStringLiteral("item"))->SetProp(QStringLiteral("stream"), good);

    TpgnPictureCache cache;
    cache.LoadFromXML(&xml);
    ASSERT_EQ(cache.Count(), 5);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        auto view = pictureOf(pattern(4, 4, 8));
        view->SetImageIndex(i);
        if (i == 1) {
            // No bytes at all read as an empty picture.
            cache.GetPicture(view.get());
        } else {
            // Entries 2 to 4 hold bytes that do not decode as a picture. GetPicture raises, and
            // the view is still emptied, as the check after this shows.
            EXPECT_TRUE(testsupport::raised([&] { cache.GetPicture(view.get()); })
                            .startsWith(QStringLiteral("EInvalidGraphic: ")));
        }
        EXPECT_TRUE(view->Picture()->IsEmpty());
    }
    // The good picture after the damaged ones keeps its bytes.
    EXPECT_EQ(readBack(cache, 5), argb(pattern(3, 3, 1)));
}

// ---- hexadecimal helpers ----

TEST(PictureCacheHex, StreamToStringReadsFromThePosition)
{
    QByteArray bytes = QByteArray::fromHex("01ABFF");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString s;
    // The buffer holds 01 AB FF. Reading 2 bytes from position 1 gives "ABFF" in uppercase and
    // leaves the position at 3.
    buffer.seek(1);
    pgnPictureCache::pgnStreamToString(buffer, 2, s);
    EXPECT_EQ(s, QStringLiteral("ABFF"));
    EXPECT_EQ(buffer.pos(), 3);

    buffer.seek(0);
    pgnPictureCache::pgnStreamToString(buffer, 0, s);
    EXPECT_EQ(s, QString());
    // Asking for 10 bytes from position 0 of a 3-byte buffer returns the 3 there are.
    pgnPictureCache::pgnStreamToString(buffer, 10, s); // the stream ends first
    EXPECT_EQ(s, QStringLiteral("01ABFF"));
}

TEST(PictureCacheHex, StringToStreamWritesAtThePosition)
{
    struct Case
    {
        QString text;
        const char* expected; // hexadecimal of the whole buffer afterwards
        qint64 pos;           // position afterwards
    };
    // Each case writes at position 2 of 01 02 03 04 05, overwriting bytes in place and growing the
    // buffer when the text runs past the end. The expected hex is lowercase only because
    // QByteArray::toHex writes lowercase. The final position is 2 plus the whole pairs written:
    // "AAB" writes one byte and ends at 3, while "A-BB" fails on its first pair and writes none.
    const Case cases[] = {
        {QStringLiteral("aBcD"), "0102abcd05", 4},
        {QStringLiteral("AABBCCDD"), "0102aabbccdd", 6}, // runs past the end
        {QStringLiteral("AAB"), "0102aa0405", 3},        // a last odd digit is ignored
        {QStringLiteral("AAZZBB"), "0102aa0405", 3},     // stops at a pair that is not hexadecimal
        {QStringLiteral("A-BB"), "0102030405", 2},
        {QString(), "0102030405", 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text.toStdString());
        QByteArray bytes = QByteArray::fromHex("0102030405");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        buffer.seek(2);
        pgnPictureCache::pgnStringToStream(tc.text, buffer);
        EXPECT_EQ(bytes.toHex(), QByteArray(tc.expected));
        EXPECT_EQ(buffer.pos(), tc.pos);
    }
}

} // namespace
