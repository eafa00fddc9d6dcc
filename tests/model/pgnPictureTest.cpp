// Pictures: drawing stretched, in proportion, centred and at their own size; AutoSize and
// Transparent; data from linked files and blob fields (with the files that must never be read);
// property differences with and without a picture store; the template record and the old "Data"
// record.

#include "model/pgnClassLine.h"
#include "model/pgnRes.h"
#include "model/pgnXMLSerializer.h"
#include "platform/BitmapCodec.h"

#include "tests/model/ReportStandIn.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Raised.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

namespace {

using testsupport::raised;
using testsupport::RecordingCanvas;

// Opaque ARGB values with alpha FF, so they compare equal to what QImage::pixel returns for an
// RGB32 image filled with them.
constexpr QRgb kPictureRed = 0xFFFF0000;
constexpr QRgb kPictureBlue = 0xFF0000FF;

// Format_RGB32 keeps every pixel opaque, so each pixel reads back exactly as Color with alpha FF.
QImage filled(int W, int H, QRgb Color)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Color);
    return image;
}

// Encodes into memory with Qt's image writer. The tests compare these bytes with SourceBytes, so a
// picture loaded from them must keep them unchanged.
QByteArray encoded(const QImage& Image, const char* Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, Format).write(Image);
    return bytes;
}

// A 3 x 2 GIF written by hand (Qt writes none).
const QByteArray kGif("\x47\x49\x46\x38\x39\x61\x03\x00\x02\x00\x81\x00\x00\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00"
                      "\x00\x00\x2C\x00\x00\x00\x00\x03\x00\x02\x00\x00\x02\x04\x44\xA8\x11\x29\x00\x3B",
                      43);

// The picture store of prepared pages: keeps the bytes and numbers the pictures from 1.
class TStore : public IpgnPictureStore
{
public:
    // Index 0 means no picture. An empty picture gets 0 and is not appended. Otherwise the bytes
    // are appended and the new list size becomes the index, so the first stored picture is 1. Each
    // call appends, even bytes already stored; the Diff test relies on this when an equal picture
    // gets 2.
    void AddPicture(TpgnPictureView* Picture) override
    {
        if (Picture->Picture()->IsEmpty()) {
            Picture->SetImageIndex(0);
            return;
        }
        Stored << Picture->Picture()->SaveToBytes();
        Picture->SetImageIndex(static_cast<int>(Stored.size()));
    }
    QList<QByteArray> Stored;
};

// A report that evaluates names from a table and may have prepared pages.
class TPictureReport : public modeltest::TTestReport
{
public:
    TPictureReport() : TTestReport(nullptr) {}
    // Each bracketed name in a file link is looked up in Values. A name not there throws, and the
    // data test expects GetData to pass this message on unchanged.
    rtl::Variant Calc(const QString& Expr) override
    {
        if (!Values.contains(Expr))
            throw rtl::Exception(QStringLiteral("Undeclared identifier: '%1'").arg(Expr));
        return Values.value(Expr);
    }
    void SetSelfValue(TpgnReportComponent*) override {}
    // Store is nullptr until a test sets it, and Diff then stores nothing.
    IpgnPictureStore* PictureStore() override { return Store; }

    QMap<QString, rtl::Variant> Values;
    IpgnPictureStore* Store = nullptr;
};

// A data set with one blob field "Photo".
class TBlobDataSet : public TpgnDataSet
{
public:
    TBlobDataSet() : TpgnDataSet(nullptr) {}
    // Only "Photo" is a blob field. With any other field name, GetData leaves the picture as it
    // was.
    bool IsBlobField(const QString& FieldName) override { return FieldName == QLatin1String("Photo"); }
    // Ignores the field name and copies Blob only into a TpgnBlobStream. Any other object is left
    // untouched.
    void AssignBlobTo(const QString&, rtl::Persistent* Obj) override
    {
        if (auto* blob = dynamic_cast<TpgnBlobStream*>(Obj))
            blob->SetBytes(Blob);
    }
    QByteArray Blob;
};

// Draws at offset 0,0 with the same X and Y scale and returns the canvas log. Each log line names
// one drawing call with its coordinates.
QStringList drawnPicture(TpgnPictureView& Picture, double Scale = 1)
{
    RecordingCanvas canvas;
    Picture.Draw(canvas, Scale, Scale, 0, 0);
    return canvas.log();
}

// Puts an 8-byte header before Bytes. The first four bytes are fixed; the last four are
// overwritten with Length, little-endian. For a 68-byte PNG the header therefore ends 44 00 00 00.
QByteArray withHeader(const QByteArray& Bytes, quint32 Length)
{
    QByteArray header("\x01\x00\x00\x01\x00\x00\x00\x00", 8);
    qToLittleEndian<quint32>(Length, header.data() + 4);
    return header + Bytes;
}

} // namespace

// ---- drawing ----

TEST(PictureDrawing, StretchedInProportionCentredOrAtItsOwnSize)
{
    struct Case
    {
        const char* Name;
        int BitmapW, BitmapH;
        std::function<void(TpgnPictureView&)> Setup;
        double Scale;
        QStringList Expected;
    };
    // The background fill of the bounds 10,20 with size 100 x 100, logged as corners 10,20 and
    // 110,120. White is the default Color.
    const QString white = QStringLiteral("fillrect 10,20 110,120 #FFFFFFFF");
    // Proportional fit uses the smaller ratio. For 200 x 100 in 100 x 100 that is min(0.5, 1) =
    // 0.5, giving 100 x 50 from 10,20 to 110,70. Centring adds (100 - 50) / 2 = 25 to the top. For
    // 50 x 200 the fit is 25 x 100, moved right by 37.5 to 47.5. At scale 2 the bounds double to
    // 20,40-220,240 and the picture moves down 50. At its own size, 200 x 100 centred starts at 10
    // + (100 - 200) / 2 = -40, so the clip keeps it inside.
    const Case cases[] = {
        {"200 x 100 in 100 x 100 keeps its proportion", 200, 100, [](TpgnPictureView&) {}, 1,
         {white, "bitmap 200x100 0,0 200,100 -> 10,20 110,70 fast"}},
        {"and moves down 25 when centred", 200, 100, [](TpgnPictureView& p) { p.SetCenter(true); }, 1,
         {white, "bitmap 200x100 0,0 200,100 -> 10,45 110,95 fast"}},
        {"a tall bitmap is narrowed, centred by half pixels", 50, 200, [](TpgnPictureView& p) { p.SetCenter(true); }, 1,
         {white, "bitmap 50x200 0,0 50,200 -> 47.5,20 72.5,120 fast"}},
        {"without proportion it fills the bounds", 200, 100,
         [](TpgnPictureView& p) {
             p.SetKeepAspectRatio(false);
             p.SetCenter(true);
         },
         1, {white, "bitmap 200x100 0,0 200,100 -> 10,20 110,120 fast"}},
        {"smooth only with HightQuality", 200, 100, [](TpgnPictureView& p) { p.SetHightQuality(true); }, 1,
         {white, "bitmap 200x100 0,0 200,100 -> 10,20 110,70 smooth"}},
        {"at scale 2", 200, 100, [](TpgnPictureView& p) { p.SetCenter(true); }, 2,
         {"fillrect 20,40 220,240 #FFFFFFFF", "bitmap 200x100 0,0 200,100 -> 20,90 220,190 fast"}},
        {"its own size, centred and clipped to the bounds", 200, 100,
         [](TpgnPictureView& p) {
             p.SetStretched(false);
             p.SetCenter(true);
         },
         1,
         {white, "save 0", "clip 10,20 110,120", "bitmap 200x100 0,0 200,100 -> -40,20 160,120 fast", "restore 0"}},
        {"its own size at scale 2, from the top left", 30, 10, [](TpgnPictureView& p) { p.SetStretched(false); }, 2,
         {"fillrect 20,40 220,240 #FFFFFFFF", "save 0", "clip 20,40 220,240",
          "bitmap 30x10 0,0 30,10 -> 20,40 80,60 fast", "restore 0"}},
        {"transparent: no background; the frame comes last", 200, 100,
         [](TpgnPictureView& p) {
             // Transparent skips the white fill, and the log shows the frame line after the
             // bitmap. A 1-wide line sits on half pixels: 10.5,20.5.
             p.SetTransparent(true);
             p.Frame()->SetTyp({ftTop});
         },
         1, {"bitmap 200x100 0,0 200,100 -> 10,20 110,70 fast", "line 10.5,20.5 110.5,20.5 w=1 #FF000000 solid"}},
        {"an empty bitmap draws only background and frame", 0, 0,
         [](TpgnPictureView& p) { p.Frame()->SetTyp({ftTop}); }, 1,
         {white, "line 10.5,20.5 110.5,20.5 w=1 #FF000000 solid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnPictureView picture(nullptr);
        picture.SetBounds(10, 20, 100, 100);
        // A width of 0 leaves the picture empty.
        if (c.BitmapW > 0)
            picture.Picture()->Assign(filled(c.BitmapW, c.BitmapH, kPictureRed));
        // Setup runs after the bounds and bitmap are set, so its switches act on a loaded picture.
        c.Setup(picture);
        EXPECT_EQ(drawnPicture(picture, c.Scale), c.Expected);
    }
}

// Draws on a real bitmap instead of a log. Blue 200 x 100 centred in 10,20,100,100 covers columns
// 10..109 and rows 45..94. So 60,45 and 109,94 are the first and last blue pixels, rows 30 and 100
// keep the background, and 5,5 keeps the sheet's green.
TEST(PictureDrawing, PixelsOfACentredPicture)
{
    TBitmap sheet(120, 140);
    sheet.Clear(0xFF00FF00);
    TpgnPictureView picture(nullptr);
    picture.SetBounds(10, 20, 100, 100);
    picture.SetCenter(true);
    picture.Picture()->Assign(filled(200, 100, kPictureBlue));
    picture.Draw(sheet.Canvas(), 1, 1, 0, 0);
    const QImage& image = sheet.Image();
    EXPECT_EQ(image.pixel(60, 30), 0xFFFFFFFFu); // background above the picture
    EXPECT_EQ(image.pixel(60, 45), kPictureBlue);
    EXPECT_EQ(image.pixel(109, 94), kPictureBlue);
    EXPECT_EQ(image.pixel(60, 100), 0xFFFFFFFFu); // below it
    EXPECT_EQ(image.pixel(5, 5), 0xFF00FF00u);    // outside the object
}

// ---- properties ----

TEST(PictureProperties, DefaultsAutoSizeAndTransparent)
{
    TpgnPictureView picture(nullptr);
    EXPECT_EQ(picture.Color(), 0xFFFFFFFFu);
    EXPECT_TRUE(picture.KeepAspectRatio());
    EXPECT_TRUE(picture.Stretched());
    EXPECT_EQ(picture.TransparentColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(picture.IsPictureStored());
    EXPECT_FALSE(picture.IsImageIndexStored());
    EXPECT_TRUE(picture.Picture()->IsEmpty());
    EXPECT_FALSE(picture.pgComponentStyle().Contains(csDefaultDiff));
    EXPECT_EQ(picture.GetDescription(), pgnResources().Get(QStringLiteral("obPicture")));

    // Color follows Transparent: 0 while it is on, white again when it is off.
    picture.SetTransparent(true);
    EXPECT_EQ(picture.Color(), 0u);
    picture.SetTransparent(false);
    EXPECT_EQ(picture.Color(), 0xFFFFFFFFu);

    picture.SetBounds(0, 0, 50, 50);
    picture.Picture()->Assign(filled(30, 20, kPictureRed));
    // With AutoSize off, assigning a picture leaves the bounds alone. Turning it on resizes to the
    // picture at once, and later loads resize again, as the 3 x 2 GIF shows.
    EXPECT_EQ(picture.Width(), 50); // AutoSize is off
    picture.SetAutoSize(true);
    EXPECT_EQ(picture.Width(), 30);
    EXPECT_EQ(picture.Height(), 20);
    picture.Picture()->LoadFromBytes(kGif);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);

    // Setting Picture assigns; nullptr empties.
    TBitmap other;
    other.LoadFromBytes(encoded(filled(7, 4, kPictureBlue), "png"));
    // SetPicture copies the other bitmap's source bytes; nullptr empties the picture instead.
    picture.SetPicture(&other);
    EXPECT_EQ(picture.Picture()->SourceBytes(), other.SourceBytes());
    EXPECT_EQ(picture.Width(), 7);
    picture.SetPicture(nullptr);
    EXPECT_TRUE(picture.Picture()->IsEmpty());

    // Reads the published property names from the class info. Color is not among them, although
    // the view has it.
    QStringList names;
    for (const rtl::PropInfo* p : TpgnPictureView::staticClassInfo().Properties())
        names << p->Name;
    for (const char* n : {"Cursor", "AutoSize", "Center", "DataField", "DataSet", "DataSetName", "Frame", "FileLink",
                          "ImageIndex", "KeepAspectRatio", "Picture", "Stretched", "TagStr", "URL", "HightQuality",
                          "Transparent", "TransparentColor"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    EXPECT_FALSE(names.contains(QStringLiteral("Color")));
}

// ---- data ----

class PictureData : public ::testing::Test
{
protected:
    // Every data test writes into this folder, so a failed folder stops the test here.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString File(const QString& Name, const QByteArray& Bytes) { return testsupport::writeFile(FDir, Name, Bytes); }

    QTemporaryDir FDir;
    TPictureReport FReport;
    // Created with FReport, so link expressions go through FReport.Calc and Diff sees whatever
    // FReport.Store holds.
    TpgnPictureView* FPicture = new TpgnPictureView(&FReport);
};

TEST_F(PictureData, EachFormatLoadsWithItsSizeFromAFileLinkAndFromABlob)
{
    struct Format
    {
        const char* Name;
        QByteArray Bytes;
        int W, H;
    };
    const Format formats[] = {{"png", encoded(filled(5, 4, kPictureRed), "png"), 5, 4},
                              {"jpeg", encoded(filled(6, 3, kPictureRed), "jpeg"), 6, 3},
                              {"bmp", encoded(filled(7, 2, kPictureRed), "bmp"), 7, 2},
                              {"gif", kGif, 3, 2}};
    TBlobDataSet data;
    for (const Format& f : formats) {
        SCOPED_TRACE(f.Name);
        // Each pass first loads through the file link with no data set. It then clears the link
        // and loads the same bytes from the blob.
        FPicture->SetDataSet(nullptr);
        FPicture->SetFileLink(File(QStringLiteral("p.") + QLatin1String(f.Name), f.Bytes));
        FPicture->GetData();
        EXPECT_EQ(FPicture->Picture()->Width(), f.W);
        EXPECT_EQ(FPicture->Picture()->Height(), f.H);
        EXPECT_EQ(FPicture->Picture()->SourceBytes(), f.Bytes);

        // Emptying the picture first makes the blob load show its own width and height.
        FPicture->Picture()->SetSize(0, 0);
        FPicture->SetFileLink(QString());
        FPicture->SetDataSet(&data);
        FPicture->SetDataField(QStringLiteral("Photo"));
        data.Blob = f.Bytes;
        FPicture->GetData();
        EXPECT_EQ(FPicture->Picture()->Width(), f.W);
        EXPECT_EQ(FPicture->Picture()->Height(), f.H);
    }
    // Detaches the local data set before it goes out of scope, while FPicture still exists.
    FPicture->SetDataSet(nullptr);
}

TEST_F(PictureData, TheFileLinkIsExpandedAndOnlyARegularFileIsRead)
{
    const QString png = File(QStringLiteral("photo 7.png"), encoded(filled(5, 4, kPictureRed), "png"));
    FReport.Values.insert(QStringLiteral("Dir"), FDir.path());
    FReport.Values.insert(QStringLiteral("No"), 7);
    // Both bracketed names are evaluated: [Dir] becomes the folder path and [No] becomes 7,
    // matching the file written above.
    FPicture->SetFileLink(QStringLiteral("[Dir]/photo [No].png"));
    FPicture->GetData();
    EXPECT_EQ(FPicture->Picture()->Width(), 5);
    // Expansion works on a copy, so FileLink still holds the template text after GetData.
    EXPECT_EQ(FPicture->FileLink(), QStringLiteral("[Dir]/photo [No].png")); // the template keeps its text

    const QString fifo = FDir.filePath(QStringLiteral("fifo"));
    // A FIFO has no writer here, so opening it for reading would block. The test expects GetData
    // to return without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = FDir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Whatever the link names that is no regular file empties the picture without a message and
    // without waiting: a missing file, a FIFO, a folder, a device, a web address.
    for (const QString& name : {FDir.filePath(QStringLiteral("missing.png")), fifo, folder,
                                QStringLiteral("/dev/zero"), QStringLiteral("http://example.com/a.png")}) {
        // Assigning a picture before each name makes the emptying visible.
        FPicture->Picture()->Assign(filled(2, 2, kPictureRed));
        FPicture->SetFileLink(name);
        // raised returns the thrown exception as "Class: message", and an empty string when
        // nothing was thrown.
        EXPECT_EQ(raised([&] { FPicture->GetData(); }), QString()) << name.toStdString();
        EXPECT_TRUE(FPicture->Picture()->IsEmpty()) << name.toStdString();
    }

    // A regular file that does not decode raises EFOpenError naming the path, unlike the names
    // above, which raise nothing.
    const QString text = File(QStringLiteral("notes.png"), "plain text");
    FPicture->SetFileLink(text);
    EXPECT_EQ(raised([&] { FPicture->GetData(); }),
              QStringLiteral("EFOpenError: Cannot read file \"%1\". Unsupported image format").arg(text));

    // Errors of the expressions propagate.
    FPicture->SetFileLink(QStringLiteral("[Missing].png"));
    EXPECT_EQ(raised([&] { FPicture->GetData(); }), QStringLiteral("Exception: Undeclared identifier: 'Missing'"));
}

TEST_F(PictureData, BlobsWithAndWithoutTheirHeader)
{
    const QByteArray png = encoded(filled(5, 4, kPictureRed), "png");
    TBlobDataSet data;
    FPicture->SetDataSet(&data);
    FPicture->SetDataField(QStringLiteral("Photo"));

    // A header whose stored length equals the rest of the blob is removed before decoding.
    data.Blob = withHeader(png, static_cast<quint32>(png.size()));
    FPicture->GetData();
    EXPECT_EQ(FPicture->Picture()->Width(), 5);
    EXPECT_EQ(FPicture->Picture()->SourceBytes(), png); // the header is not part of the picture

    // A header whose length does not match stays with the data, which then does not decode.
    data.Blob = withHeader(png, static_cast<quint32>(png.size() + 1));
    EXPECT_TRUE(raised([&] { FPicture->GetData(); }).startsWith(QStringLiteral("EInvalidGraphic: ")));
    // Seven bytes go to the decoder unchanged.
    data.Blob = QByteArray("\x01\x00\x00\x01\x00\x00\x00", 7);
    // A failed decode keeps the previous picture, still 5 wide.
    EXPECT_TRUE(raised([&] { FPicture->GetData(); }).startsWith(QStringLiteral("EInvalidGraphic: ")));
    EXPECT_EQ(FPicture->Picture()->Width(), 5);

    // A record without a picture empties it.
    data.Blob.clear();
    FPicture->GetData();
    EXPECT_TRUE(FPicture->Picture()->IsEmpty());

    // Not a blob field: the picture is left alone.
    FPicture->Picture()->Assign(filled(2, 2, kPictureRed));
    FPicture->SetDataField(QStringLiteral("Name"));
    FPicture->GetData();
    EXPECT_EQ(FPicture->Picture()->Width(), 2);
    FPicture->SetDataSet(nullptr);
}

// ---- property differences ----

TEST_F(PictureData, DiffStoresAChangedPictureOnceAndAlwaysWritesImageIndex)
{
    TStore store;
    TpgnPictureView source(nullptr);

    // Without a store nothing is stored and the picture stays marked as changed.
    FPicture->Picture()->Assign(filled(4, 4, kPictureRed));
    // Assign marks the picture as changed.
    EXPECT_TRUE(FPicture->PictureChanged());
    // Without a store the index written is 0, and the changed mark stays for a later Diff.
    EXPECT_EQ(FPicture->Diff(&source), QStringLiteral("  ImageIndex=\"0\""));
    EXPECT_TRUE(FPicture->PictureChanged());

    FReport.Store = &store;
    EXPECT_EQ(FPicture->Diff(&source), QStringLiteral("  ImageIndex=\"1\""));
    // Storing clears the mark, so the next Diff writes the same index 1 without storing again.
    EXPECT_FALSE(FPicture->PictureChanged());
    EXPECT_EQ(FPicture->Diff(&source), QStringLiteral("  ImageIndex=\"1\""));
    EXPECT_EQ(store.Stored.size(), 1);

    // Equal pictures are stored again; an emptied one gets index 0.
    FPicture->Picture()->Assign(filled(4, 4, kPictureRed));
    // A new Assign of equal pixels counts as a change and is stored as 2. Emptying then gives 0
    // and adds nothing, leaving two stored.
    EXPECT_EQ(FPicture->Diff(&source), QStringLiteral("  ImageIndex=\"2\""));
    FPicture->Picture()->SetSize(0, 0);
    EXPECT_EQ(FPicture->Diff(&source), QStringLiteral("  ImageIndex=\"0\""));
    EXPECT_EQ(store.Stored.size(), 2);

    // The view's differences after the extra blank; Transparent and TransparentColor against fixed
    // values, not the template.
    FPicture->SetBounds(0, 0, 10, 10);
    source.SetBounds(0, 0, 10, 10);
    FPicture->SetTransparent(true);
    source.SetTransparent(true);
    FPicture->SetTransparentColor(0xFF000000);
    source.SetTransparentColor(0xFF000000);
    FPicture->SetTagStr(QStringLiteral("a&b"));
    EXPECT_EQ(FPicture->Diff(&source),
              QStringLiteral("  TagStr=\"a&#38;b\" ImageIndex=\"0\" Transparent=\"1\" TransparentColor=\"-16777216\""));
}

// ---- templates ----

TEST(PictureTemplate, ThePictureIsOneBitmapRecordAndReadsBackUnchanged)
{
    // Pins the number format so the written text does not depend on locale settings.
    rtl::ScopedFormatSettings pin{testsupport::pointSettings()};
    TpgnXMLSerializer serializer(nullptr);
    const QByteArray jpeg = encoded(filled(6, 3, kPictureRed), "jpeg");

    TpgnPictureView picture(nullptr);
    // An empty picture writes no Picture attribute.
    EXPECT_EQ(serializer.ObjToXML(&picture).contains(QStringLiteral("Picture")), false);

    picture.Picture()->LoadFromBytes(jpeg);
    const QString text = serializer.ObjToXML(&picture);
    EXPECT_TRUE(text.contains(QStringLiteral(" Picture.PropData=\""))) << text.toStdString();
    // ImageIndex is not written, because IsImageIndexStored defaults to false.
    EXPECT_FALSE(text.contains(QStringLiteral("ImageIndex")));

    TpgnPictureView back(nullptr);
    serializer.XMLToObj(text, &back);
    EXPECT_EQ(serializer.Errors().Count(), 0);
    EXPECT_EQ(back.Picture()->SourceBytes(), jpeg);
    EXPECT_EQ(back.Picture()->Image(), picture.Picture()->Image());
    // Reading back and writing again gives the same text, and the JPEG bytes are kept as they
    // were, not re-encoded.
    EXPECT_EQ(serializer.ObjToXML(&back), text);

    // The undo buffer's switches: the index instead of the bitmap.
    picture.SetIsPictureStored(false);
    picture.SetIsImageIndexStored(true);
    picture.SetImageIndex(3);
    const QString indexOnly = serializer.ObjToXML(&picture);
    EXPECT_FALSE(indexOnly.contains(QStringLiteral("Picture")));
    EXPECT_TRUE(indexOnly.contains(QStringLiteral(" ImageIndex=\"3\"")));
}

TEST(PictureTemplate, TheOldDataRecordIsReadButNeverWritten)
{
    const QByteArray png = encoded(filled(5, 4, kPictureRed), "png");
    // Writes one property named Data with a binary value, as an old template would hold it.
    auto record = [](const QByteArray& Bytes) {
        QByteArray data;
        rtl::RecordWriter w(data);
        w.WritePropName(QStringLiteral("Data"));
        w.WriteBinary(Bytes);
        return data;
    };
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
        int Width;
    };
    // The first case is length byte 7, the seven-character class name, four bytes, then the
    // picture. Each case starts from a 2 x 2 picture. Width 0 means a record too short for its
    // header empties the picture rather than keeping it.
    const Case cases[] = {
        {"length byte, class name, four bytes, picture", QByteArray("\x07TBitmap\x00\x00\x00\x00", 12) + png, 5},
        {"shorter than its header", QByteArray("\x07TBit", 5), 0},
        {"only the length byte", QByteArray("\xFF", 1), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnPictureView picture(nullptr);
        picture.Picture()->Assign(filled(2, 2, kPictureBlue));
        const QByteArray data = record(c.Bytes);
        rtl::RecordReader reader(data);
        // Reads the one Data property through the view's defined-property hook.
        rtl::ReadDefinedProperty(picture, reader, nullptr);
        EXPECT_EQ(picture.Picture()->Width(), c.Width);
    }
    TpgnPictureView picture(nullptr);
    picture.Picture()->LoadFromBytes(png);
    // Nothing is written back through that hook, even for a loaded picture.
    EXPECT_TRUE(rtl::WriteDefinedProperties(picture, nullptr, nullptr).isEmpty());
}
