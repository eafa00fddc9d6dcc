// What the designer registers at start-up: its object buttons, component editors, property
// editors and the properties the inspector hides.

#include "designer/inspector/pgnDesgnEditors.h"

#include "model/pgnClass.h"
#include "model/pgnClassMemo.h"
#include "model/pgnFMX.h"
#include "objects/pgnDMPClass.h"

#include <mutex>

namespace {

void registerObjects()
{
    // All object buttons below go into the one collection pgnObjects answers.
    TpgnObjectCollection& objects = pgnObjects();
    // Every registration passes this empty image; the numbers after the flags tell the buttons
    // apart.
    const QImage none;
    const QString draw = QStringLiteral("Draw");
    // Only memo, subreport and the plain line get a trailing set of ct values; the rest are
    // registered without one.
    objects.RegisterObject1(&TpgnMemoView::staticClassInfo(), none, QString(), QString(), 0, 102, {ctData, ctReport});
    objects.RegisterObject1(&TpgnPictureView::staticClassInfo(), none, QString(), QString(), 0, 103);
    objects.RegisterObject1(&TpgnSubreport::staticClassInfo(), none, QString(), QString(), 0, 104, {ctReport, ctDMP});
    objects.RegisterObject1(&TpgnSysMemoView::staticClassInfo(), none, QString(), QString(), 0, 132);
    // The Draw category is registered before the line and shape objects that name it.
    objects.RegisterCategory(draw, none, QStringLiteral("obCatDraw"), 106);
    objects.RegisterCategory(QStringLiteral("Other"), none, QStringLiteral("obCatOther"), 179);
    const rtl::ClassInfo* line = &TpgnLineView::staticClassInfo();
    objects.RegisterObject1(line, none, QString(), draw, 0, 105, {ctData, ctReport});
    // Indexed by flags - 1: flags 1 takes 107 and flags 4 takes 152.
    const int lineImages[] = {107, 150, 151, 152};
    // The line class is registered five times in Draw: flags 0 as the plain line, then 1 to 4 with
    // the obDiagLine hint.
    for (int flags = 1; flags <= 4; ++flags)
        objects.RegisterObject1(line, none, QStringLiteral("obDiagLine"), draw, flags, lineImages[flags - 1]);
    const struct
    {
        const char* Hint;
        int Image;
    } shapes[] = {{"obRect", 108}, {"obRoundRect", 109}, {"obEllipse", 110}, {"obTrian", 111}, {"obDiamond", 131}};
    // Flags index the shapes table, e.g. flags 2 gives the hint obEllipse with image 110.
    for (int flags = 0; flags < 5; ++flags)
        objects.RegisterObject1(&TpgnShapeView::staticClassInfo(), none, QString::fromLatin1(shapes[flags].Hint), draw,
                                flags, shapes[flags].Image);
}

void registerComponentEditors()
{
    // One editor class is given per object class. The DMP memo shares TpgnMemoEditor, and the DMP
    // line shares TpgnLineEditor.
    TpgnComponentEditorCollection& editors = pgnComponentEditors();
    editors.Register(&TpgnReportPage::staticClassInfo(), pgnComponentEditorClass<TpgnPageEditor>());
    // TpgnView gets the plain view editor; the memo, line and picture views get their own below.
    editors.Register(&TpgnView::staticClassInfo(), pgnComponentEditorClass<TpgnViewEditor>());
    editors.Register(&TpgnMemoView::staticClassInfo(), pgnComponentEditorClass<TpgnMemoEditor>());
    editors.Register(&TpgnSysMemoView::staticClassInfo(), pgnComponentEditorClass<TpgnSysMemoEditor>());
    editors.Register(&TpgnDMPMemoView::staticClassInfo(), pgnComponentEditorClass<TpgnMemoEditor>());
    editors.Register(&TpgnLineView::staticClassInfo(), pgnComponentEditorClass<TpgnLineEditor>());
    editors.Register(&TpgnDMPLineView::staticClassInfo(), pgnComponentEditorClass<TpgnLineEditor>());
    editors.Register(&TpgnPictureView::staticClassInfo(), pgnComponentEditorClass<TpgnPictureEditor>());
    editors.Register(&TpgnBand::staticClassInfo(), pgnComponentEditorClass<TpgnBandEditor>());
    editors.Register(&TpgnDataBand::staticClassInfo(), pgnComponentEditorClass<TpgnDataBandEditor>());
    editors.Register(&TpgnHeader::staticClassInfo(), pgnComponentEditorClass<TpgnHeaderEditor>());
    editors.Register(&TpgnPageHeader::staticClassInfo(), pgnComponentEditorClass<TpgnPageHeaderEditor>());
    editors.Register(&TpgnPageFooter::staticClassInfo(), pgnComponentEditorClass<TpgnPageFooterEditor>());
    editors.Register(&TpgnGroupHeader::staticClassInfo(), pgnComponentEditorClass<TpgnGroupHeaderEditor>());
    editors.Register(&TpgnColumnHeader::staticClassInfo(), pgnComponentEditorClass<TpgnColumnHeaderEditor>());
    editors.Register(&TpgnColumnFooter::staticClassInfo(), pgnComponentEditorClass<TpgnColumnFooterEditor>());
    editors.Register(&TpgnOverlay::staticClassInfo(), pgnComponentEditorClass<TpgnOverlayEditor>());
    editors.Register(&TpgnDialogControl::staticClassInfo(), pgnComponentEditorClass<TpgnDialogControlEditor>());
    editors.Register(&TpgnSubreport::staticClassInfo(), pgnComponentEditorClass<TpgnSubreportEditor>());
}

void registerPropertyEditors()
{
    TpgnPropertyEditorCollection& e = pgnPropertyEditors();
    const QString dbl = QStringLiteral("Double");
    const rtl::ClassInfo* component = &TpgnComponent::staticClassInfo();
    const rtl::ClassInfo* page = &TpgnReportPage::staticClassInfo();
    // The X and Y editors differ only in FRatio, 9.6 against 17.
    const auto& locX = pgnPropertyEditorClass<TpgnLocSizeXProperty>();
    const auto& locY = pgnPropertyEditorClass<TpgnLocSizeYProperty>();
    const auto& paperX = pgnPropertyEditorClass<TpgnPaperXProperty>();
    const auto& paperY = pgnPropertyEditorClass<TpgnPaperYProperty>();
    // Left and Width take the X editor, Top and Height the Y editor, on every component.
    e.Register(dbl, component, QStringLiteral("Left"), locX);
    e.Register(dbl, component, QStringLiteral("Top"), locY);
    e.Register(dbl, component, QStringLiteral("Width"), locX);
    e.Register(dbl, component, QStringLiteral("Height"), locY);
    // Paper sizes and margins use the millimetre editors, widths with X and heights with Y.
    e.Register(dbl, page, QStringLiteral("PaperWidth"), paperX);
    e.Register(dbl, page, QStringLiteral("PaperHeight"), paperY);
    e.Register(dbl, page, QStringLiteral("LeftMargin"), paperX);
    e.Register(dbl, page, QStringLiteral("RightMargin"), paperX);
    e.Register(dbl, page, QStringLiteral("TopMargin"), paperY);
    e.Register(dbl, page, QStringLiteral("BottomMargin"), paperY);
    // PaperSize here and PrintOnSheet below share TpgnPaperProperty.
    e.Register(QStringLiteral("Integer"), page, QStringLiteral("PaperSize"), pgnPropertyEditorClass<TpgnPaperProperty>());
    // The event editor is registered through its own call rather than by type.
    e.RegisterEventEditor(pgnPropertyEditorClass<TpgnEventProperty>());
    // A null class with an empty name registers by type alone, for any class and property.
    e.Register(QStringLiteral("Boolean"), nullptr, QString(), pgnPropertyEditorClass<TpgnBooleanProperty>());
    e.Register(QStringLiteral("TpgnFrame"), nullptr, QString(), pgnPropertyEditorClass<TpgnFrameProperty>());
    // TBitmap gets two registrations in a row, the picture editor's and then the bitmap editor's;
    // which one the inspector uses is the collection's rule.
    e.Register(QStringLiteral("TBitmap"), nullptr, QString(), pgnPropertyEditorClass<TpgnPictureProperty>());
    e.Register(QStringLiteral("TBitmap"), nullptr, QString(), pgnPropertyEditorClass<TpgnBitmapProperty>());
    e.Register(QStringLiteral("TpgnDataSet"), nullptr, QString(), pgnPropertyEditorClass<TpgnDataSetProperty>());
    // The DataField editor applies only to String properties named DataField on TpgnView and its
    // subclasses.
    e.Register(QStringLiteral("String"), &TpgnView::staticClassInfo(), QStringLiteral("DataField"),
               pgnPropertyEditorClass<TpgnDataFieldProperty>());
    e.Register(QStringLiteral("TStrings"), nullptr, QString(), pgnPropertyEditorClass<TpgnStringsProperty>());
    // Only the Memo property of custom memo views gets the memo dialog; other TWideStrings
    // properties do not.
    e.Register(QStringLiteral("TWideStrings"), &TpgnCustomMemoView::staticClassInfo(), QStringLiteral("Memo"),
               pgnPropertyEditorClass<TpgnMemoProperty>());
    e.Register(QStringLiteral("TBrushKind"), nullptr, QString(), pgnPropertyEditorClass<TpgnBrushProperty>());
    e.Register(QStringLiteral("TpgnFrameStyle"), nullptr, QString(), pgnPropertyEditorClass<TpgnFrameStyleProperty>());
    const auto& displayFormat = pgnPropertyEditorClass<TpgnDisplayFormatProperty>();
    // DisplayFormat is registered for both the memo and the DMP memo, with one editor class.
    e.Register(QStringLiteral("String"), &TpgnMemoView::staticClassInfo(), QStringLiteral("DisplayFormat"), displayFormat);
    e.Register(QStringLiteral("String"), &TpgnDMPMemoView::staticClassInfo(), QStringLiteral("DisplayFormat"),
               displayFormat);
    e.Register(QStringLiteral("String"), &TpgnMemoView::staticClassInfo(), QStringLiteral("Style"),
               pgnPropertyEditorClass<TpgnStyleProperty>());
    // Column width and gap of data bands are shown through the X length editor, like Left and
    // Width.
    e.Register(dbl, &TpgnDataBand::staticClassInfo(), QStringLiteral("ColumnWidth"), locX);
    e.Register(dbl, &TpgnDataBand::staticClassInfo(), QStringLiteral("ColumnGap"), locX);
    e.Register(QStringLiteral("String"), &TpgnPrintOptions::staticClassInfo(), QStringLiteral("Printer"),
               pgnPropertyEditorClass<TpgnPrinterProperty>());
    e.Register(QStringLiteral("Integer"), &TpgnPrintOptions::staticClassInfo(), QStringLiteral("PrintOnSheet"),
               pgnPropertyEditorClass<TpgnPaperProperty>());
    // These three names get their length editors on any class that has a Double of that name.
    e.Register(dbl, nullptr, QStringLiteral("NextCrossGap"), locX);
    e.Register(dbl, nullptr, QStringLiteral("AddWidth"), locX);
    e.Register(dbl, nullptr, QStringLiteral("AddHeight"), locY);
}

void hideProperties()
{
    // Props is one semicolon-separated list of property names per class.
    const struct
    {
        const rtl::ClassInfo* Class;
        const char* Props;
    } hidden[] = {
        {&TpgnReport::staticClassInfo(),
         "DefaultLanguage;IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;Variables;DataSetName;DotMatrixReport;"
         "OldStyleProgress;ShowProgress;StoreInDFM;ParentReport"},
        {&TpgnEngineOptions::staticClassInfo(), "NewSilentMode;MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache"},
        // PictureCacheInFile is the host's, as the others: loading a template keeps the host's value.
        {&TpgnPreviewOptions::staticClassInfo(),
         "AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode;PictureCacheInFile"},
        {&TpgnReportOptions::staticClassInfo(), "CreateDate;LastChange;Compressed;Password"},
        {&TpgnReportPage::staticClassInfo(), "Bin;BinOtherPages;ColumnWidth;ColumnPositions;DataSetName;HGuides;VGuides"},
        {&TpgnDMPPage::staticClassInfo(), "BackPicture;Color;Font;Frame"},
        {&TpgnReportComponent::staticClassInfo(), "GroupIndex"},
        {&TpgnView::staticClassInfo(), "DataSetName"},
        {&TpgnBand::staticClassInfo(), "Vertical"},
        {&TpgnDataBand::staticClassInfo(), "DataSetName"},
        {&TpgnGroupHeader::staticClassInfo(), "DrillName"},
        // The platform font of the report objects.
        {&TpgnFont::staticClassInfo(), "Height;Pitch"},
        {&TpgnHighlight::staticClassInfo(), "Active"},
        {&TpgnPictureView::staticClassInfo(), "ImageIndex"},
        {&TpgnSubreport::staticClassInfo(), "Page"},
        {&TpgnDataPage::staticClassInfo(), "Left;Tag;Top;Visible"},
        {&TpgnCustomMemoView::staticClassInfo(), "FirstParaBreak;LastParaBreak;FirstParaRTL"},
    };
    // Each list is widened with fromLatin1 and handed to pgnHideProperties in one call.
    for (const auto& h : hidden)
        pgnHideProperties(h.Class, QString::fromLatin1(h.Props));
}

} // namespace

void pgnDesgnEditorsRegister()
{
    // Repeated or concurrent calls run the block once. If the block throws, std::call_once leaves
    // the flag unset, so a later call runs it again.
    static std::once_flag once;
    std::call_once(once, [] {
        // pgnDsgnIntfInitialize runs before any registration; objects, component editors, property
        // editors and hidden properties follow in that order.
        pgnDsgnIntfInitialize();
        registerObjects();
        registerComponentEditors();
        registerPropertyEditors();
        hideProperties();
    });
}
