// The designer window's tool bars: building them, their texts and images, the refresh after
// every selection change or modification (UpdateControls), the grid buttons, the guides and
// options items, the style box, the hint balloon and the dock resizes.

#include "designer/window/pgnDesgn.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnDesgnProps.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassStyle.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnRes.h"
#include "objects/pgnDMPClass.h"
#include "preview/pgnToolButton.h"
#include "rtl/FormatSettings.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolBar>

#include <cmath>
#include <optional>

namespace {

// Shows the window's hint balloon while the mouse is over a tool-bar control.
class HintWatcher : public QObject
{
public:
    // Keeps the form without owning it; the form holds this watcher through FHintWatcher, which
    // CreateToolBars creates before any control is built.
    explicit HintWatcher(TpgnDesignerForm* Form) : FForm(Form) {}

protected:
    // Enter shows the balloon for the control under the mouse. Leave or Hide takes it away, so the
    // balloon also goes when a hovered control is hidden. Non-widget objects are ignored.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* control = qobject_cast<QWidget*>(Watched);
        if (control && Event->type() == QEvent::Enter)
            FForm->NewPageBMouseEnter(control);
        else if (control && (Event->type() == QEvent::Leave || Event->type() == QEvent::Hide))
            FForm->NewPageBMouseLeave(control);
        // The event is never eaten, so the watched control still gets its own enter, leave and
        // hide handling.
        return false;
    }

private:
    TpgnDesignerForm* FForm;
};

// Filters the keys of the frame-width box before the box sees them.
class FrameWidthKeys : public QObject
{
public:
    // The form is the Qt parent, so the filter is deleted with the form. CreateToolBars installs
    // it on the frame-width box's line edit, because the edit is the widget that gets the keys.
    explicit FrameWidthKeys(TpgnDesignerForm* Form) : QObject(Form), FForm(Form) {}

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // Returning true from an event filter stops the event. So a key press reaches the box only
        // when FrameWidthCBKeyDown returns true. Every other event passes through untouched.
        if (Event->type() == QEvent::KeyPress)
            return !FForm->FrameWidthCBKeyDown(static_cast<QKeyEvent*>(Event));
        return false;
    }

private:
    TpgnDesignerForm* FForm;
};

// The callout panel of the hint balloon: a light box with a pointer at its top, centred or at
// its left end.
class HintCallout : public QWidget
{
public:
    // Height of the pointer in pixels. NewPageBMouseEnter also uses it to make the panel taller
    // and to place the label below the pointer.
    static constexpr int CalloutLength = 6;

    explicit HintCallout(QWidget* Parent) : QWidget(Parent) {}
    // Set by NewPageBMouseEnter before each show. When false, the tip sits 8 pixels from the left
    // edge instead of at the middle.
    bool Centered = true;

protected:
    // Traces one closed outline: the top edge with its pointer, then the right, bottom and left
    // sides. The half-pixel offsets put the one-pixel pen on pixel centres, and width minus one
    // keeps the right edge inside the widget. For example, at width 101 the centred tip is at 50
    // and the pointer's base runs from 44 to 56.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width() - 1;
        const double h = height() - 1;
        const double c = CalloutLength;
        const double tip = Centered ? w / 2 : 8;
        QPainterPath path;
        path.moveTo(0.5, c + 0.5);
        path.lineTo(tip - c, c + 0.5);
        path.lineTo(tip, 0.5);
        path.lineTo(tip + c, c + 0.5);
        path.lineTo(w, c + 0.5);
        path.lineTo(w, h);
        path.lineTo(0.5, h);
        path.closeSubpath();
        // The fill comes first so the grey outline is drawn on top of it.
        p.fillPath(path, QColor(255, 255, 225));
        p.setPen(QColor(118, 118, 118));
        p.drawPath(path);
    }
};

// A tool button's image cell in the designer's button strip.
struct ImageCell
{
    // Object name of the tool button that gets the image.
    const char* Control;
    // Row and column of the cell, passed unchanged to the button's LoadBitmap.
    int Row;
    int Col;
};

// Read only by LocalizeToolBars, after DrawToolBarImages. Names with no matching button are
// skipped.
const ImageCell kToolBarImages[] = {
    {"PreviewB", 0, 3},           {"CutB", 0, 5},               {"CopyB", 0, 6},
    {"PageSettingsB", 1, 3},      {"UngroupB", 1, 6},           {"GroupB", 1, 7},
    {"BoldB", 2, 0},              {"ItalicB", 2, 1},            {"UnderlineB", 2, 2},
    {"FontColorB", 2, 3},         {"HighlightB", 2, 4},         {"TextAlignLeftB", 2, 5},
    {"TextAlignCenterB", 2, 6},   {"TextAlignRightB", 2, 7},    {"TextAlignBlockB", 2, 8},
    {"TextAlignTopB", 2, 9},      {"TextAlignMiddleB", 3, 0},   {"TextAlignBottomB", 3, 1},
    {"FrameTopB", 3, 2},          {"FrameBottomB", 3, 3},       {"FrameLeftB", 3, 4},
    {"FrameRightB", 3, 5},        {"FrameAllB", 3, 6},          {"FrameNoB", 3, 7},
    {"FillColorB", 3, 8},         {"FrameColorB", 3, 9},        {"ShadowB", 4, 0},
    {"AlignLeftsB", 4, 1},        {"AlignVertCentersB", 4, 2},  {"CenterHorzB", 4, 3},
    {"SpaceHorzB", 4, 4},         {"AlignRightsB", 4, 5},       {"AlignTopsB", 4, 6},
    {"AlignHorzCentersB", 4, 7},  {"SpaceVertB", 4, 9},         {"CenterVertB", 4, 9},
    {"AlignBottomsB", 5, 0},      {"SetToGridB", 5, 7},         {"FontB", 5, 9},
    {"RotateB", 6, 4},            {"FrameStyleB", 7, 1},        {"SameWidthB", 8, 3},
    {"SameHeightB", 8, 4},        {"AlignToGridB", 9, 8},       {"ShowGridB", 12, 7},
};

// Links a text resource number to the control that shows it.
struct TextOf
{
    // Number passed to pgnGet to fetch the text.
    int Number;
    // Object name of a tool button, a menu item or a combo box. LocalizeToolBars tries them in
    // that order.
    const char* Control;
};

// A button's text becomes its hint, an item's text becomes its caption, and a box's text goes to
// its "Hint" property. NewPageBMouseEnter later reads the hint or that property.
const TextOf kToolBarTexts[] = {
    {2300, "OpenScriptB"},       {2301, "SaveScriptB"},        {2302, "RunScriptB"},
    {2303, "StepScriptB"},       {2304, "StopScriptB"},        {2305, "EvaluateB"},
    {2476, "BreakPointB"},       {2477, "RunToCursorB"},       {2308, "AlignLeftsB"},
    {2309, "AlignHorzCentersB"}, {2310, "AlignRightsB"},       {2311, "AlignTopsB"},
    {2312, "AlignVertCentersB"}, {2313, "AlignBottomsB"},      {2314, "SpaceHorzB"},
    {2315, "SpaceVertB"},        {2316, "CenterHorzB"},        {2317, "CenterVertB"},
    {2318, "SameWidthB"},        {2319, "SameHeightB"},        {2321, "StyleCB"},
    {2322, "FontNameCB"},        {2323, "FontSizeCB"},         {2324, "BoldB"},
    {2325, "ItalicB"},           {2326, "UnderlineB"},         {2327, "FontColorB"},
    {2328, "HighlightB"},        {2329, "RotateB"},            {2330, "TextAlignLeftB"},
    {2331, "TextAlignCenterB"},  {2332, "TextAlignRightB"},    {2333, "TextAlignBlockB"},
    {2334, "TextAlignTopB"},     {2335, "TextAlignMiddleB"},   {2336, "TextAlignBottomB"},
    {2338, "FrameTopB"},         {2339, "FrameBottomB"},       {2340, "FrameLeftB"},
    {2341, "FrameRightB"},       {2342, "FrameAllB"},          {2343, "FrameNoB"},
    {2344, "ShadowB"},           {2345, "FillColorB"},         {2346, "FrameColorB"},
    {2347, "FrameStyleB"},       {2348, "FrameWidthCB"},       {2353, "PreviewB"},
    {2357, "PageSettingsB"},     {2359, "CutB"},               {2360, "CopyB"},
    {2365, "GroupB"},            {2366, "UngroupB"},           {2367, "ShowGridB"},
    {2368, "AlignToGridB"},      {2369, "SetToGridB"},         {2461, "FontB"},
    {2399, "DeleteGuidesMI"},    {2400, "OptionsMI"},          {2456, "R0MI"},
    {2457, "R45MI"},             {2458, "R90MI"},              {2459, "R180MI"},
    {2460, "R270MI"},            {2462, "BoldMI"},             {2463, "ItalicMI"},
    {2464, "UnderlineMI"},       {2465, "SuperScriptMI"},      {2466, "SubScriptMI"},
    {2467, "CondensedMI"},       {2468, "WideMI"},             {2469, "N12cpiMI"},
    {2470, "N15cpiMI"},
};

// A tool button that runs a menu item's command; the two are enabled together.
struct CommandButton
{
    // Object name of the tool button on the standard bar.
    const char* Button;
    // Object name of the menu item found through MenuItem. Clicking the button triggers this item.
    const char* Item;
};

// Every button of the standard bar that has a menu item doing the same.
const CommandButton kCommandButtons[] = {{"NewB", "NewReportMI"},
                                         {"OpenB", "OpenMI"},
                                         {"SaveB", "SaveMI"},
                                         {"PreviewB", "PreviewMI"},
                                         {"NewPageB", "NewPageMI"},
                                         {"NewDialogB", "NewDialogMI"},
                                         {"DeletePageB", "DeletePageMI"},
                                         {"PageSettingsB", "PageSettingsMI"},
                                         {"CutB", "CutMI"},
                                         {"CopyB", "CopyMI"},
                                         {"PasteB", "PasteMI"},
                                         {"UndoB", "UndoMI"},
                                         {"RedoB", "RedoMI"},
                                         {"GroupB", "GroupMI"},
                                         {"UngroupB", "UngroupMI"}};

// The order matters. Index k is both the style value checked in UpdateControls and the offset in
// each item's Tag, 34 + k, set in CreateToolBars.
const char* const kDMPItems[] = {"BoldMI",   "ItalicMI", "UnderlineMI", "SuperScriptMI", "SubScriptMI",
                                 "CondensedMI", "WideMI",   "N12cpiMI",    "N15cpiMI"};

// The bars are fixed and cannot be moved or floated, because CreateToolBars places them in plain
// box layouts rather than a main window's dock areas.
QToolBar* newToolBar(QWidget* Parent, const char* Name)
{
    auto* bar = new QToolBar(Parent);
    bar->setObjectName(QString::fromLatin1(Name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    // Tight margins and no spacing keep the 16-pixel buttons packed side by side.
    bar->layout()->setContentsMargins(2, 1, 2, 1);
    bar->layout()->setSpacing(0);
    return bar;
}

// The printer styles of a dot-matrix text object, line or page; nullopt for other objects.
std::optional<TpgnDMPFontStyles> dmpStyle(TpgnComponent* C)
{
    // The casts are tried in order and the first match gives the style. Any other object, or null,
    // yields nullopt.
    if (auto* m = dynamic_cast<TpgnDMPMemoView*>(C))
        return m->FontStyle();
    if (auto* l = dynamic_cast<TpgnDMPLineView*>(C))
        return l->FontStyle();
    if (auto* p = dynamic_cast<TpgnDMPPage*>(C))
        return p->FontStyle();
    return std::nullopt;
}

} // namespace

// ---- building ----

TpgnToolButton* TpgnDesignerForm::AddToolButton(QWidget* Bar, const QString& Name, int Tag, std::function<void()> Click)
{
    // When Bar is a QToolBar the button is added as a tool-bar widget. Otherwise it goes into
    // Bar's layout, so a plain bar must already have one.
    auto* b = new TpgnToolButton(Bar);
    b->setObjectName(Name);
    b->setProperty("Tag", Tag);
    if (auto* tb = qobject_cast<QToolBar*>(Bar))
        tb->addWidget(b);
    else
        Bar->layout()->addWidget(b);
    // With no Click, nothing is connected here and the caller wires its own handler. A given
    // handler always runs through Guarded.
    if (Click)
        connect(b, &QToolButton::clicked, this, [this, Click] { Guarded(Click); });
    // FHintWatcher must already exist; CreateToolBars creates it first for this reason.
    b->installEventFilter(FHintWatcher.get());
    // Each button made here is recorded. CreateToolBars walks this list to put back standard-bar
    // buttons that are left out of its fixed order.
    FButtons.push_back(b);
    return b;
}

// Returns an editable box whose typed text never becomes a list entry, because the insert policy
// is NoInsert. It has the given fixed pixel width.
QComboBox* TpgnDesignerForm::AddToolBox(QToolBar* Bar, const QString& Name, int Tag, int Width)
{
    auto* box = new QComboBox(Bar);
    box->setObjectName(Name);
    box->setProperty("Tag", Tag);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFixedWidth(Width);
    Bar->addWidget(box);
    // The formatting command runs on a choice or Enter only, never per keystroke.
    connect(box, &QComboBox::activated, this, [this, box](int) { Guarded([this, box] { ToolButtonClick(box); }); });
    connect(box->lineEdit(), &QLineEdit::returnPressed, this,
            [this, box] { Guarded([this, box] { ToolButtonClick(box); }); });
    box->installEventFilter(FHintWatcher.get());
    return box;
}

// Builds every bar, menu and the hint panel in one pass. FStandardTB, FCodeTB, FViewMenu, FScaleCB
// and FLangCB must exist before it runs. The hint watcher is created first because AddToolButton
// and AddToolBox install it on each control they make.
void TpgnDesignerForm::CreateToolBars()
{
    FHintWatcher = std::make_unique<HintWatcher>(this);
    FSampleFormat = std::make_unique<TSampleFormat>();

    // The standard bar. Each command button runs its menu item, so the two are one command; the
    // grid buttons are the view state's.
    for (const CommandButton& c : kCommandButtons) {
        // Each button is tied to its menu item, so a click runs the item's command once.
        // EnableCommand keeps the two enabled together.
        QAction* item = MenuItem(QString::fromLatin1(c.Item));
        TpgnToolButton* b = AddToolButton(FStandardTB, QString::fromLatin1(c.Button), 0, nullptr);
        connect(b, &QToolButton::clicked, item, &QAction::trigger);
    }
    // Both grid buttons are checkable. Their handlers read the new check state after Qt toggles
    // it.
    AddToolButton(FStandardTB, QStringLiteral("ShowGridB"), 0, [this] { ShowGridBClick(); })->setCheckable(true);
    AddToolButton(FStandardTB, QStringLiteral("AlignToGridB"), 0, [this] { AlignToGridBClick(); })->setCheckable(true);
    // Made with no Click so the lambda below can pass the button itself to ToolButtonClick.
    TpgnToolButton* fit = AddToolButton(FStandardTB, QStringLiteral("SetToGridB"), 31, nullptr);
    connect(fit, &QToolButton::clicked, this, [this, fit] { Guarded([this, fit] { ToolButtonClick(fit); }); });
    // The bar in its order: buttons by name, a separator for "|"; anything else keeps its place
    // before the zoom box.
    auto* standard = static_cast<QBoxLayout*>(FStandardTB->layout());
    std::vector<QWidget*> others;
    // Empties the standard layout. Separators are deleted, so the list below adds the only ones.
    // Buttons and the scale box are detached but not deleted, and are re-added below. Any other
    // widget is kept aside to return after the buttons.
    while (QLayoutItem* item = standard->takeAt(0)) {
        QWidget* w = item->widget();
        if (dynamic_cast<TpgnToolSeparator*>(w))
            delete w;
        else if (w && w != FScaleCB && !dynamic_cast<TpgnToolButton*>(w))
            others.push_back(w);
        delete item;
    }
    // "|" entries add a separator. A name with no button is skipped, and its separators still
    // appear.
    for (const char* name : {"NewB", "OpenB", "SaveB", "PreviewB", "|", "NewPageB", "NewDialogB", "DeletePageB",
                             "PageSettingsB", "|", "CutB", "CopyB", "PasteB", "|", "UndoB", "RedoB", "|", "GroupB",
                             "UngroupB", "|", "ShowGridB", "AlignToGridB", "SetToGridB", "|"}) {
        if (name[0] == '|')
            standard->addWidget(new TpgnToolSeparator(FStandardTB));
        else if (TpgnToolButton* b = Button(QString::fromLatin1(name)))
            standard->addWidget(b);
    }
    // Any standard-bar button made through AddToolButton that is missing from the list is appended
    // after the listed ones, so it is not lost.
    for (TpgnToolButton* b : FButtons)
        if (b->parentWidget() == FStandardTB && standard->indexOf(b) < 0)
            standard->addWidget(b);
    for (QWidget* w : others)
        standard->addWidget(w);
    standard->addWidget(FScaleCB);
    // The scale and language boxes were not made by AddToolBox, so they get the hint watcher here
    // explicitly.
    for (TpgnToolButton* b : FButtons)
        b->installEventFilter(FHintWatcher.get());
    FScaleCB->installEventFilter(FHintWatcher.get());
    FLangCB->installEventFilter(FHintWatcher.get());

    // Makes a formatting button whose click hands the button itself to ToolButtonClick. Pressed
    // only decides whether the button is checkable, so it can show the state of the selected
    // object.
    auto format = [this](QToolBar* Bar, const char* Name, int Tag, bool Pressed = false) {
        TpgnToolButton* b = AddToolButton(Bar, QString::fromLatin1(Name), Tag, nullptr);
        b->setCheckable(Pressed);
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([this, b] { ToolButtonClick(b); }); });
        return b;
    };

    FTextTB = newToolBar(this, "TextTB");
    FStyleCB = AddToolBox(FTextTB, QStringLiteral("StyleCB"), 33, 110);
    FFontNameCB = AddToolBox(FTextTB, QStringLiteral("FontNameCB"), 0, 130);
    FFontSizeCB = AddToolBox(FTextTB, QStringLiteral("FontSizeCB"), 1, 48);
    // The size list is fixed. A size not in it, such as 13, can still be typed or shown because
    // the box is editable.
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FFontSizeCB->addItem(QString::number(size));
    // Fills the font names before the first refresh shows one.
    UpdateFontNames();
    // Leaves the size box blank until UpdateControls shows the size of a selected object.
    FFontSizeCB->setCurrentIndex(-1);
    FTextTB->addWidget(new TpgnToolSeparator(FTextTB));
    format(FTextTB, "BoldB", 2, true);
    format(FTextTB, "ItalicB", 3, true);
    format(FTextTB, "UnderlineB", 4, true);
    // In a dot-matrix report the button pops up the printer-style menu just below itself.
    // Otherwise it opens the font command.
    AddToolButton(FTextTB, QStringLiteral("FontB"), 0, [this] {
        // A dot-matrix report has printer styles in place of fonts.
        TpgnToolButton* font = Button(QStringLiteral("FontB"));
        if (FRep && FRep->DotMatrixReport())
            FDMPPopup->popup(font->mapToGlobal(QPoint(0, font->height())));
        else
            FontBClick(font);
    });
    TpgnToolButton* fontColor = AddToolButton(FTextTB, QStringLiteral("FontColorB"), 5, nullptr);
    connect(fontColor, &QToolButton::clicked, this,
            [this, fontColor] { Guarded([this, fontColor] { FontColorBClick(fontColor); }); });
    TpgnToolButton* highlight = AddToolButton(FTextTB, QStringLiteral("HighlightB"), 6, nullptr);
    connect(highlight, &QToolButton::clicked, this,
            [this, highlight] { Guarded([this, highlight] { HighlightBClick(highlight); }); });
    TpgnToolButton* rotate = AddToolButton(FTextTB, QStringLiteral("RotateB"), 0, nullptr);
    connect(rotate, &QToolButton::clicked, this, [this, rotate] { Guarded([this, rotate] { RotateBClick(rotate); }); });
    FTextTB->addWidget(new TpgnToolSeparator(FTextTB));
    format(FTextTB, "TextAlignLeftB", 7, true);
    format(FTextTB, "TextAlignCenterB", 8, true);
    format(FTextTB, "TextAlignRightB", 9, true);
    format(FTextTB, "TextAlignBlockB", 10, true);
    FTextTB->addWidget(new TpgnToolSeparator(FTextTB));
    format(FTextTB, "TextAlignTopB", 11, true);
    format(FTextTB, "TextAlignMiddleB", 12, true);
    format(FTextTB, "TextAlignBottomB", 13, true);

    FFrameTB = newToolBar(this, "FrameTB");
    format(FFrameTB, "FrameTopB", 20, true);
    format(FFrameTB, "FrameBottomB", 21, true);
    format(FFrameTB, "FrameLeftB", 22, true);
    format(FFrameTB, "FrameRightB", 23, true);
    FFrameTB->addWidget(new TpgnToolSeparator(FFrameTB));
    format(FFrameTB, "FrameAllB", 24);
    format(FFrameTB, "FrameNoB", 25);
    FFrameTB->addWidget(new TpgnToolSeparator(FFrameTB));
    format(FFrameTB, "ShadowB", 32, true);
    for (const char* name : {"FillColorB", "FrameColorB"}) {
        // The second letter tells the two apart: 'i' in FillColorB gives Tag 26, and 'r' in
        // FrameColorB gives 27. Both go to FontColorBClick, which gets the button.
        TpgnToolButton* b = AddToolButton(FFrameTB, QString::fromLatin1(name), name[1] == 'i' ? 26 : 27, nullptr);
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([this, b] { FontColorBClick(b); }); });
    }
    TpgnToolButton* style = AddToolButton(FFrameTB, QStringLiteral("FrameStyleB"), 28, nullptr);
    connect(style, &QToolButton::clicked, this, [this, style] { Guarded([this, style] { FrameStyleBClick(style); }); });
    FFrameWidthCB = AddToolBox(FFrameTB, QStringLiteral("FrameWidthCB"), 29, 48);
    // The filter sits on the line edit, not the box, because the edit is the widget that receives
    // the key presses.
    FFrameWidthCB->lineEdit()->installEventFilter(new FrameWidthKeys(this));

    FAlignTB = newToolBar(this, "AlignTB");
    const struct
    {
        const char* Name;
        void (TpgnDesignerForm::*Click)();
    } aligns[] = {{"AlignLeftsB", &TpgnDesignerForm::AlignLeftsBClick},
                  {"AlignHorzCentersB", &TpgnDesignerForm::AlignHorzCentersBClick},
                  {"AlignRightsB", &TpgnDesignerForm::AlignRightsBClick},
                  {"AlignTopsB", &TpgnDesignerForm::AlignTopsBClick},
                  {"AlignVertCentersB", &TpgnDesignerForm::AlignVertCentersBClick},
                  {"AlignBottomsB", &TpgnDesignerForm::AlignBottomsBClick},
                  {"SpaceHorzB", &TpgnDesignerForm::SpaceHorzBClick},
                  {"SpaceVertB", &TpgnDesignerForm::SpaceVertBClick},
                  {"CenterHorzB", &TpgnDesignerForm::CenterHorzBClick},
                  {"CenterVertB", &TpgnDesignerForm::CenterVertBClick},
                  {"SameWidthB", &TpgnDesignerForm::SameWidthBClick},
                  {"SameHeightB", &TpgnDesignerForm::SameHeightBClick}};
    // Separators go before indexes 3, 6, 8 and 10. That splits the bar into groups of 3, 3, 2, 2
    // and 2 buttons. The first ten get Tag 60 and the two size buttons get 0.
    for (size_t i = 0; i < std::size(aligns); ++i) {
        if (i == 3 || i == 6 || i == 8 || i == 10)
            FAlignTB->addWidget(new TpgnToolSeparator(FAlignTB));
        const auto click = aligns[i].Click;
        // The member pointer is copied into the lambda, so each button calls its own handler on
        // this form.
        AddToolButton(FAlignTB, QString::fromLatin1(aligns[i].Name), i < 10 ? 60 : 0, [this, click] { (this->*click)(); });
    }

    FExtraToolsTB = newToolBar(this, "ExtraToolsTB");
    // The bar is hidden, but it still takes its place in the first row of the top tool box.
    FExtraToolsTB->hide();

    // The script buttons stay hidden: their commands are reached through the keys. Loading and
    // saving script files is not offered.
    const struct
    {
        const char* Name;
        std::function<void()> Click;
    } scriptButtons[] = {{"OpenScriptB", nullptr},
                         {"SaveScriptB", nullptr},
                         {"RunScriptB", [this] { RunScriptBClick(false); }},
                         {"RunToCursorB", [this] { RunToCursorBClick(); }},
                         {"StepScriptB", [this] { RunScriptBClick(true); }},
                         {"StopScriptB", [this] { StopScriptBClick(); }},
                         {"EvaluateB", [this] { EvaluateBClick(); }},
                         {"BreakPointB", [this] { BreakPointBClick(); }}};
    // The buttons are created for their names and hints only, and all of them stay hidden. The two
    // with a null Click have no handler connected.
    for (const auto& script : scriptButtons)
        AddToolButton(FCodeTB, QString::fromLatin1(script.Name), 0, script.Click)->hide();

    // The top tool box: the standard bar, then the text and frame bars, then the alignment bar; the
    // default window width holds each row whole.
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("TopToolBox"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The window's own layout is treated as a box layout. The standard bar is taken out of it and
    // placed in the first row of the new box, which is then inserted at the top.
    auto* root = static_cast<QBoxLayout*>(layout());
    root->removeWidget(FStandardTB);
    for (const std::vector<QWidget*>& row : {std::vector<QWidget*>{FStandardTB, FExtraToolsTB},
                                             std::vector<QWidget*>{FTextTB, FFrameTB}, std::vector<QWidget*>{FAlignTB}}) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : row)
            line->addWidget(w);
        // The trailing stretch keeps each row's bars packed to the left when the window is wider
        // than the row.
        line->addStretch(1);
        rows->addLayout(line);
    }
    root->insertWidget(0, box);

    // The rotation and dot-matrix style menus; the angle rides in each item's HelpContext.
    FRotationPopup = new QMenu(this);
    FRotationPopup->setObjectName(QStringLiteral("RotationPopup"));
    const struct
    {
        const char* Name;
        int Angle;
    } angles[] = {{"R0MI", 0}, {"R45MI", 45}, {"R90MI", 90}, {"R180MI", 180}, {"R270MI", 270}};
    // Every rotation item shares Tag 30. The angle is the only thing that tells them apart, and
    // ToolButtonClick receives the item itself.
    for (const auto& a : angles) {
        QAction* item = AddItem(FRotationPopup, QString::fromLatin1(a.Name), nullptr);
        item->setProperty("Tag", 30);
        item->setProperty("HelpContext", a.Angle);
        connect(item, &QAction::triggered, this, [this, item] { Guarded([this, item] { ToolButtonClick(item); }); });
    }
    FDMPPopup = new QMenu(this);
    FDMPPopup->setObjectName(QStringLiteral("DMPPopup"));
    // Qt toggles a checkable item before emitting triggered. The handler flips it back with
    // signals blocked, so ToolButtonClick sees the old state. For example, clicking an unchecked
    // item gives Checked true, the item is reset to unchecked, and the command sees unchecked. The
    // next UpdateControls then sets the marks from the object's styles.
    for (int k = 0; k < 9; ++k) {
        QAction* item = AddItem(FDMPPopup, QString::fromLatin1(kDMPItems[k]), nullptr);
        item->setCheckable(true);
        item->setProperty("Tag", 34 + k);
        // The command reads the check mark as it was before the click.
        connect(item, &QAction::triggered, this, [this, item](bool Checked) {
            Guarded([this, item, Checked] {
                const QSignalBlocker block(item);
                item->setChecked(!Checked);
                ToolButtonClick(item);
            });
        });
    }

    AddItem(FViewMenu, QStringLiteral("DeleteGuidesMI"), [this] { DeleteGuidesCmdExecute(); });
    FViewMenu->addSeparator();
    AddItem(FViewMenu, QStringLiteral("OptionsMI"), [this] { OptionsCmdExecute(); });

    // The panel ignores the mouse, so it never takes enter or leave events from the controls it
    // covers.
    auto* panel = new HintCallout(this);
    panel->setObjectName(QStringLiteral("HintPanel"));
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is a child of the panel. NewPageBMouseEnter places it below the pointer each time
    // it shows the panel.
    FHintLabel = new QLabel(panel);
    FHintLabel->setObjectName(QStringLiteral("Label1"));
    FHintPanel = panel;
    FHintPanel->hide();

    // Applies the stored grid state once the grid buttons exist.
    SetShowGrid(FShowGrid);
    SetGridAlign(FGridAlign);
}

void TpgnDesignerForm::LocalizeToolBars()
{
    // Each text goes to the first control found under the name: a button, then a menu item, then a
    // combo box. A name matching none of them is skipped.
    for (const TextOf& t : kToolBarTexts) {
        const QString name = QString::fromLatin1(t.Control);
        const QString text = pgnGet(t.Number);
        if (TpgnToolButton* b = Button(name))
            b->SetHint(text);
        else if (QAction* a = MenuItem(name))
            a->setText(text);
        else if (QComboBox* c = Box(name))
            c->setProperty("Hint", text);
    }
    // Runs before the buttons load their cells from kToolBarImages.
    DrawToolBarImages();
    for (const ImageCell& i : kToolBarImages)
        if (TpgnToolButton* b = Button(QString::fromLatin1(i.Control)))
            b->LoadBitmap(i.Row, i.Col);
}

// A name from either column of kCommandButtons switches both the button and its menu item and
// returns. For example, EnableCommand("CutMI", false) disables CutB and CutMI. Any other name sets
// the first control found: a button, a menu item, then a combo box.
void TpgnDesignerForm::EnableCommand(const QString& Name, bool Value)
{
    for (const CommandButton& c : kCommandButtons)
        if (Name == QLatin1String(c.Button) || Name == QLatin1String(c.Item)) {
            if (TpgnToolButton* b = Button(QString::fromLatin1(c.Button)))
                b->SetEnabled(Value);
            if (QAction* a = MenuItem(QString::fromLatin1(c.Item)))
                a->setEnabled(Value);
            return;
        }
    if (TpgnToolButton* b = Button(Name))
        b->SetEnabled(Value);
    else if (QAction* a = MenuItem(Name))
        a->setEnabled(Value);
    else if (QComboBox* box = Box(Name))
        box->setEnabled(Value);
}

// Searches only the text, frame, alignment and extra bars by object name. The standard and code
// bars are never returned, and an unknown name gives null.
QToolBar* TpgnDesignerForm::ToolBar(const QString& Name) const
{
    for (QToolBar* bar : {FTextTB, FFrameTB, FAlignTB, FExtraToolsTB})
        if (bar && bar->objectName() == Name)
            return bar;
    return nullptr;
}

QComboBox* TpgnDesignerForm::Box(const QString& Name) const
{
    // findChild searches all descendants of the form recursively and returns the first box with
    // that object name.
    return findChild<QComboBox*>(Name);
}

// ---- the refresh ----

void TpgnDesignerForm::UpdateControls()
{
    // The flag stays true for the whole refresh, while the box and button states below are set
    // from code.
    FUpdatingControls = true;
    const size_t n = FSelectedObjects.size();
    // Only the first selected object drives the shown values. With several objects selected, the
    // values are cleared but the controls stay enabled.
    TpgnComponent* c = n > 0 ? FSelectedObjects.front() : nullptr;
    const bool pageShown = FPage != nullptr;
    const bool dmpPage = dynamic_cast<TpgnDMPPage*>(FPage) != nullptr;
    const bool cIsDmpPage = dynamic_cast<TpgnDMPPage*>(c) != nullptr;
    const bool cIsMemo = dynamic_cast<TpgnCustomMemoView*>(c) != nullptr;
    TpgnFont* font = pgnPublishedFont(c);
    TpgnFrame* frame = pgnPublishedFrame(c);
    const bool hasColor = pgnPublishesColor(c);
    auto press = [this](const char* Name, bool Value) {
        if (TpgnToolButton* b = Button(QString::fromLatin1(Name)))
            b->setChecked(Value);
    };
    auto enable = [this](const char* Name, bool Value) { EnableCommand(QString::fromLatin1(Name), Value); };

    if (n == 1) {
        if (font) {
            ShowInBox(FFontNameCB, font->Name());
            // The size is rounded to a whole number before display, so 10.6 shows as "11".
            ShowInBox(FFontSizeCB, QString::number(std::nearbyint(font->Size())));
            press("BoldB", font->Style().Contains(fsBold));
            press("ItalicB", font->Style().Contains(fsItalic));
            press("UnderlineB", font->Style().Contains(fsUnderline));
        } else {
            ShowInBox(FFontNameCB, QString());
            ShowInBox(FFontSizeCB, QString());
            for (const char* b : {"BoldB", "ItalicB", "UnderlineB"})
                press(b, false);
        }
        auto* memo = dynamic_cast<TpgnCustomMemoView*>(c);
        press("TextAlignLeftB", memo && memo->HAlign() == haLeft);
        press("TextAlignCenterB", memo && memo->HAlign() == haCenter);
        press("TextAlignRightB", memo && memo->HAlign() == haRight);
        press("TextAlignBlockB", memo && memo->HAlign() == haBlock);
        press("TextAlignTopB", memo && memo->VAlign() == vaTop);
        press("TextAlignMiddleB", memo && memo->VAlign() == vaCenter);
        press("TextAlignBottomB", memo && memo->VAlign() == vaBottom);
        // Dot-matrix text keeps whatever the style box showed before. An empty style selects the
        // first entry, which UpdateStyles fills with the no-style text.
        if (memo && !dynamic_cast<TpgnDMPMemoView*>(memo)) {
            if (memo->Style().isEmpty())
                FStyleCB->setCurrentIndex(FStyleCB->count() > 0 ? 0 : -1);
            else
                ShowInBox(FStyleCB, memo->Style());
        }
        // The width list is rebuilt on each single-object refresh, using the current decimal
        // separator. For example, 0.5 becomes "0,5" when the separator is a comma, and 1.0 prints
        // as "1".
        FFrameWidthCB->clear();
        for (double w : {0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0})
            FFrameWidthCB->addItem(QString::number(w).replace(QLatin1Char('.'), rtl::formatSettings().DecimalSeparator));
        press("FrameTopB", frame && frame->Typ().Contains(ftTop));
        press("FrameBottomB", frame && frame->Typ().Contains(ftBottom));
        press("FrameLeftB", frame && frame->Typ().Contains(ftLeft));
        press("FrameRightB", frame && frame->Typ().Contains(ftRight));
        press("ShadowB", frame && frame->DropShadow());
        ShowInBox(FFrameWidthCB, frame ? pgnFloatToStr(frame->Width()) : QString());
    } else {
        // Several objects, or none, give blank boxes and released buttons. Nothing here decides
        // whether they are enabled.
        for (QComboBox* box : {FFontNameCB, FFontSizeCB, FFrameWidthCB})
            ShowInBox(box, QString());
        for (const char* b : {"BoldB", "ItalicB", "UnderlineB", "TextAlignLeftB", "TextAlignCenterB", "TextAlignRightB",
                              "TextAlignBlockB", "TextAlignTopB", "TextAlignMiddleB", "TextAlignBottomB", "FrameTopB",
                              "FrameBottomB", "FrameLeftB", "FrameRightB", "ShadowB"})
            press(b, false);
    }

    // Example: a single text object on a report page enables the font controls. When a dot-matrix
    // page is shown they stay disabled, even for a multiple selection.
    const bool fontOk = ((font && !cIsDmpPage && pageShown) || n > 1) && !dmpPage;
    for (const char* name : {"FontNameCB", "FontSizeCB", "BoldB", "ItalicB", "UnderlineB", "FontColorB"})
        enable(name, fontOk);
    // FontB stays usable on dot-matrix objects because it opens the printer-style menu there.
    const bool dmpObject = dmpStyle(c).has_value() || dynamic_cast<TpgnDMPCommand*>(c);
    enable("FontB", (font && !cIsDmpPage && pageShown) || dmpObject || n > 1);
    const bool textOk = (cIsMemo && pageShown) || n > 1;
    for (const char* name : {"TextAlignLeftB", "TextAlignCenterB", "TextAlignRightB", "TextAlignBlockB",
                             "TextAlignTopB", "TextAlignMiddleB", "TextAlignBottomB"})
        enable(name, textOk);
    for (const char* name : {"StyleCB", "HighlightB", "RotateB"})
        enable(name, textOk && !dmpPage);
    const bool lineOrShape = dynamic_cast<TpgnLineView*>(c) || dynamic_cast<TpgnShapeView*>(c);
    // Lines and shapes have no frame sides or shadow here. The frame colour, style and width below
    // still apply to them.
    const bool framesOk = (frame && !lineOrShape && !cIsDmpPage && pageShown) || n > 1;
    for (const char* name : {"FrameTopB", "FrameBottomB", "FrameLeftB", "FrameRightB", "FrameAllB", "FrameNoB", "ShadowB"})
        enable(name, framesOk);
    const bool frameLookOk = ((frame && !cIsDmpPage && pageShown) || n > 1) && !dmpPage;
    for (const char* name : {"FrameColorB", "FrameStyleB", "FrameWidthCB"})
        enable(name, frameLookOk);
    // Depends on the first selected object only, with no special case for several selected
    // objects.
    enable("FillColorB", hasColor && !cIsDmpPage && pageShown && !dmpPage);

    const std::optional<TpgnDMPFontStyles> styles = dmpStyle(c);
    // A selection without printer styles, including an empty one, clears all nine check marks.
    for (int k = 0; k < 9; ++k)
        if (QAction* a = MenuItem(QString::fromLatin1(kDMPItems[k])))
            a->setChecked(styles && styles->Contains(static_cast<TpgnDMPFontStyle>(k)));

    EnableUndoRedo();
    // With no page shown, Cut and Copy stay enabled. On a page they need a selection whose first
    // object is not the page itself.
    const bool cutOk = !pageShown || (n > 0 && c != FPage);
    enable("CutB", cutOk);
    enable("CopyB", cutOk);
    enable("PasteB", (FClipboard && FClipboard->PasteAvailable()) || !pageShown);
    enable("PageSettingsB", dynamic_cast<TpgnReportPage*>(FPage) && CheckOp(drDontChangePageOptions));
    enable("DeletePageB", CanDeletePage());
    enable("SaveB", FModified && CheckOp(drDontSaveReport));
    // True when the first selected object is something other than the page. It gates delete,
    // set-to-grid and ordering.
    const bool besidesPage = n > 0 && pageShown && c != FPage;
    for (const char* name : {"DeleteMI", "SetToGridB", "BringtoFrontMI", "SendtoBackMI"})
        enable(name, besidesPage);
    // Grouping also excludes the report object itself.
    const bool groupOk = besidesPage && c != FRep;
    enable("GroupB", groupOk);
    enable("UngroupB", groupOk);
    enable("SelectAllMI", FObjects.size() > 2 || !pageShown);
    enable("EditMI", n == 1 && pageShown);
    // The zoom box is only enabled while a report page is shown.
    FScaleCB->setEnabled(dynamic_cast<TpgnReportPage*>(FPage) != nullptr);
    FUpdatingControls = false;
}

void TpgnDesignerForm::EnableUndoRedo()
{
    EnableCommand(QStringLiteral("UndoB"), FUndoBuffer && FUndoBuffer->UndoCount() > 1);
    // Redo also needs a page to be shown.
    EnableCommand(QStringLiteral("RedoB"), FUndoBuffer && FUndoBuffer->RedoCount() > 0 && FPage);
}

void TpgnDesignerForm::ShowInBox(QComboBox* Box, const QString& Text)
{
    // findText returns -1 for a missing text, which clears the selection. The edit text is then
    // set, so a value outside the list, such as size 13, still shows.
    Box->setCurrentIndex(Box->findText(Text));
    Box->setEditText(Text);
}

// ---- grid, guides, options, styles ----

void TpgnDesignerForm::ShowGridBClick()
{
    // Runs after Qt has toggled the button, so its new check state is the value applied.
    SetShowGrid(Button(QStringLiteral("ShowGridB"))->isChecked());
}

void TpgnDesignerForm::AlignToGridBClick()
{
    SetGridAlign(Button(QStringLiteral("AlignToGridB"))->isChecked());
}

void TpgnDesignerForm::DeleteGuidesCmdExecute()
{
    // Only report pages have guides. On any other page the command does nothing and nothing is
    // marked modified.
    auto* page = dynamic_cast<TpgnReportPage*>(FPage);
    if (!page)
        return;
    page->ClearGuides();
    if (FWorkspace)
        FWorkspace->update();
    SetModified(true);
}

void TpgnDesignerForm::OptionsCmdExecute()
{
    // The units are remembered before the dialog runs, so FOldUnits follows them only when the
    // dialog actually changed them.
    const TpgnDesignerUnits before = FUnits;
    pgnRunDesignerDialog(QStringLiteral("TpgnOptionsEditor"), nullptr);
    if (FUnits != before)
        FOldUnits = FUnits;
    if (FWorkspace) {
        // A dialog-type grid takes its step from FGridSize4 on both axes.
        if (FWorkspace->GridType() == gtDialog) {
            FWorkspace->SetGridX(FGridSize4);
            FWorkspace->SetGridY(FGridSize4);
        }
        KeepLastSnapshot(); // captions, gaps and free placement stack the bands anew
        FWorkspace->UpdateView();
    }
    // The code window is repainted as well.
    if (FCodeWindow)
        FCodeWindow->Control()->update();
}

void TpgnDesignerForm::UpdateStyles()
{
    // Signals are blocked so the clear and refill do not announce index changes. The first entry
    // is always the no-style text, which UpdateControls picks for an empty style.
    const QSignalBlocker block(FStyleCB);
    FStyleCB->clear();
    FStyleCB->addItem(pgnResources().Get(QStringLiteral("dsNoStyle")));
    if (FRep && FRep->Styles()) {
        rtl::StringList names;
        FRep->Styles()->GetList(names);
        for (int i = 0; i < names.Count(); ++i)
            FStyleCB->addItem(names.Strings(i));
    }
}

void TpgnDesignerForm::UpdateFontNames()
{
    const QSignalBlocker block(FFontNameCB);
    // The shown name is kept and restored after the refill, even if it is no longer in the list.
    const QString shown = FFontNameCB->currentText();
    FFontNameCB->clear();
    rtl::StringList fonts;
    FillFontsList(fonts);
    for (int i = 0; i < fonts.Count(); ++i)
        FFontNameCB->addItem(fonts.Strings(i));
    ShowInBox(FFontNameCB, shown);
}

// ---- the hint balloon ----

void TpgnDesignerForm::NewPageBMouseEnter(QWidget* Control)
{
    // The text comes from the button's hint, then from the "Hint" property that LocalizeToolBars
    // sets on boxes, then from "TagString". With no text, no balloon is shown.
    if (!Control || !FHintPanel)
        return;
    QString text;
    if (auto* b = dynamic_cast<TpgnToolButton*>(Control))
        text = b->Hint();
    else
        text = Control->property("Hint").toString();
    if (text.isEmpty())
        text = Control->property("TagString").toString();
    if (text.isEmpty())
        return;
    FHintLabel->setText(text);
    // Wrapped text is measured in a 1000 by 300 area. The panel adds 6 pixels on each side, and
    // the pointer plus 10 pixels of height.
    const QRect r = QFontMetrics(FHintLabel->font()).boundingRect(QRect(0, 0, 1000, 300), Qt::TextWordWrap, text);
    const int w = r.width() + 12;
    const int h = r.height() + HintCallout::CalloutLength + 10;
    const QPoint below = Control->mapTo(this, QPoint(0, Control->height()));
    // Example: a button at x 2 and 23 wide, with a balloon 112 wide, gives 2 + 11 - 56 = -43. That
    // is below zero, so the panel starts at x 2 with its tip at the left instead of centred.
    const int centredLeft = below.x() + Control->width() / 2 - w / 2;
    auto* panel = static_cast<HintCallout*>(FHintPanel);
    panel->Centered = centredLeft >= 0;
    panel->setGeometry(panel->Centered ? centredLeft : below.x(), below.y(), w, h);
    FHintLabel->setGeometry(6, HintCallout::CalloutLength + 5, r.width(), r.height());
    // Raised so the balloon paints above the workspace and the bars.
    panel->raise();
    panel->show();
}

void TpgnDesignerForm::NewPageBMouseLeave(QWidget* Control)
{
    (void)Control;
    // Hides the balloon whichever control is left, since only one balloon is ever shown.
    if (FHintPanel)
        FHintPanel->hide();
}

// ---- docks ----

void TpgnDesignerForm::LeftDockTBResize()
{
    // Tells the layout to recompute the inspector's size after the dock changes.
    if (FInspector)
        FInspector->updateGeometry();
}

void TpgnDesignerForm::RightDockTBResize()
{
    // The tree is found by object name anywhere under the right dock. If there is none, nothing
    // happens.
    if (QWidget* tree = FRightDockTB->findChild<QWidget*>(QStringLiteral("DataTree")))
        tree->updateGeometry();
}
