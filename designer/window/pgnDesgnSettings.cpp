// Settings and texts of the designer window: SaveState, RestoreState and Localize.

#include "designer/window/pgnDesgn.h"
#include "designer/window/pgnDesgnImages.h"

#include "designer/inspector/pgnInsp.h"
#include "designer/trees/pgnReportTree.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "preview/pgnToolButton.h"
#include "rtl/IniFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSplitter>

#include <cmath>

namespace {

// Designer options are kept under the TpgnDesignerForm section, and the inspector's two splitter
// positions under TpgnObjectInspector.
const QString kDesigner = QStringLiteral("TpgnDesignerForm");
const QString kInspector = QStringLiteral("TpgnObjectInspector");

// A stored float that is missing, 0, below 0 or not finite counts as missing.
double storedPositive(const rtl::IniFile& Ini, const QString& Key)
{
    // The value is read with 0 as its default, so an absent key, a NaN, an infinity or a negative
    // number all come back as 0. Callers test for 0: a stored -2 gives 0, and RestoreState treats
    // a Scale of 0 as "no stored settings".
    const double v = Ini.ReadFloat(kDesigner, Key, 0);
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A list kept in one value: its comma text between double quotes, so blanks at either end stay.
void writeList(rtl::IniFile& Ini, const QString& Key, const rtl::StringList& List)
{
    // readList strips this pair of quotes again before the text is parsed back into a list.
    Ini.WriteString(kDesigner, Key, QLatin1Char('"') + List.CommaText() + QLatin1Char('"'));
}

void readList(const rtl::IniFile& Ini, const QString& Key, rtl::StringList& List)
{
    QString text = Ini.ReadString(kDesigner, Key, QString());
    // The text is unwrapped only when it is at least two characters long and starts and ends with
    // a quote. A value stored without quotes is parsed as it is, and a lone '"' is not stripped.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    // The parsed text replaces what List held before.
    List.SetCommaText(text);
}

} // namespace

void TpgnDesignerForm::SaveState()
{
    // A preview designer, or a form with no report, writes nothing.
    if (FIsPreviewDesigner || !FRep)
        return;
    // The ini object is owned here and is released when this method returns. If the report gives
    // none, nothing is saved.
    std::unique_ptr<rtl::IniFile> ini = FRep->GetIniFile();
    if (!ini)
        return;
    // When the file's folder is missing and cannot be created, autosave is switched off and
    // nothing is written. An empty file name skips this check.
    if (!ini->FileName().isEmpty()) {
        const QString folder = QFileInfo(ini->FileName()).absolutePath();
        if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
            ini->SetAutoSave(false);
            return;
        }
    }
    if (FInspector) {
        // A window never shown keeps what it read.
        const bool pending = FInspectorSettingsPending;
        // While the flag is set, the values read have not yet reached the inspector, because
        // ApplyInspectorSettings clears it. Writing the read values back keeps them instead of the
        // inspector's current, unapplied positions.
        ini->WriteInteger(kInspector, QStringLiteral("SplitPos"), pending ? FSplitPos : FInspector->SplitterPos());
        ini->WriteInteger(kInspector, QStringLiteral("Split1Pos"), pending ? FSplit1Pos : FInspector->Splitter1Pos());
    }
    // A window never shown keeps what it read.
    const bool docksPending = FDockSizesPending;
    // The same rule applies to the dock sizes: FDockSizesPending is cleared only by
    // ApplyDockSizes.
    ini->WriteInteger(kDesigner, QStringLiteral("LeftDockSize"), docksPending ? FLeftDockSize : FLeftDockTB->width());
    ini->WriteInteger(kDesigner, QStringLiteral("RightDockSize"),
                      docksPending ? FRightDockSize : FRightDockTB->width());
    // Once the sizes are applied, the report tree's height is stored. Otherwise the read split is
    // kept, and a negative one is stored as 150.
    const int split = !docksPending && FReportTree ? FReportTree->height() : FLeftDockSplit < 0 ? 150 : FLeftDockSplit;
    ini->WriteInteger(kDesigner, QStringLiteral("LeftDockSplit"), split);
    // The units written are FOldUnits, and FUnits itself is set to that value as a side effect.
    FUnits = FOldUnits;
    ini->WriteFloat(kDesigner, QStringLiteral("Scale"), FScale);
    ini->WriteBool(kDesigner, QStringLiteral("ShowGrid"), FShowGrid);
    ini->WriteBool(kDesigner, QStringLiteral("GridAlign"), FGridAlign);
    ini->WriteBool(kDesigner, QStringLiteral("ShowRulers"), FShowRulers);
    ini->WriteBool(kDesigner, QStringLiteral("ShowGuides"), FShowGuides);
    ini->WriteFloat(kDesigner, QStringLiteral("Grid1"), FGridSize1);
    ini->WriteFloat(kDesigner, QStringLiteral("Grid2"), FGridSize2);
    ini->WriteFloat(kDesigner, QStringLiteral("Grid3"), FGridSize3);
    ini->WriteFloat(kDesigner, QStringLiteral("Grid4"), FGridSize4);
    ini->WriteInteger(kDesigner, QStringLiteral("Units"), FUnits);
    ini->WriteString(kDesigner, QStringLiteral("MemoFontName"), FMemoFontName);
    ini->WriteInteger(kDesigner, QStringLiteral("MemoFontSize"), FMemoFontSize);
    ini->WriteBool(kDesigner, QStringLiteral("UseObjectFont"), FUseObjectFont);
    ini->WriteBool(kDesigner, QStringLiteral("EditAfterInsert"), FEditAfterInsert);
    ini->WriteBool(kDesigner, QStringLiteral("LocalizedOI"), FLocalizedOI);
    writeList(*ini, QStringLiteral("RecentFiles"), FRecentFiles);
    // Without a workspace, the three band options keep whatever the file already held.
    if (FWorkspace) {
        ini->WriteBool(kDesigner, QStringLiteral("FreeBands"), FWorkspace->FreeBandsPlacement());
        ini->WriteInteger(kDesigner, QStringLiteral("BandsGap"), FWorkspace->GapBetweenBands());
        ini->WriteBool(kDesigner, QStringLiteral("ShowBandCaptions"), FWorkspace->ShowBandCaptions());
    }
    ini->WriteBool(kDesigner, QStringLiteral("DropFields"), FDropFields);
    // A window without a watch list keeps the one in the file.
    if (IpgnWatchWindow* watches = WatchWindow())
        writeList(*ini, QStringLiteral("WatchList"), rtl::StringList(watches->WatchList()));
    // The window position is written last.
    pgnSaveFormPosition(*ini, *this);
}

void TpgnDesignerForm::ReadInspectorSettings(rtl::IniFile* Ini)
{
    // With no ini the defaults are -1 and 65. ApplyInspectorSettings turns -1 into half the
    // inspector's width.
    FSplitPos = Ini ? Ini->ReadInteger(kInspector, QStringLiteral("SplitPos"), -1) : -1;
    FSplit1Pos = Ini ? Ini->ReadInteger(kInspector, QStringLiteral("Split1Pos"), 65) : 65;
    // The flag is set first. While the window is hidden, the values wait for a later
    // ApplyInspectorSettings call.
    FInspectorSettingsPending = true;
    if (isVisible())
        ApplyInspectorSettings();
}

void TpgnDesignerForm::ApplyInspectorSettings()
{
    // Without an inspector the flag stays set, so SaveState keeps writing back the values that
    // were read.
    if (!FInspector || !FInspectorSettingsPending)
        return;
    FInspectorSettingsPending = false;
    // Activating the layout first makes the inspector's width current before the values are
    // checked against it.
    if (layout())
        layout()->activate();
    // The column boundary is a horizontal position: it defaults to, and is kept within, the
    // inspector's width.
    const int width = FInspector->width();
    // With a width of 300, a SplitPos of -1 or 295 (above 290) becomes 150. A Split1Pos of 5
    // (below 10) or 285 (above 280) becomes 65.
    FSplitPos = FSplitPos < 0 || FSplitPos > width - 10 ? width / 2 : FSplitPos;
    FSplit1Pos = FSplit1Pos < 10 || FSplit1Pos > width - 20 ? 65 : FSplit1Pos;
    FInspector->SetSplitterPos(FSplitPos);
    FInspector->SetSplitter1Pos(FSplit1Pos);
}

void TpgnDesignerForm::ApplyDockSizes()
{
    if (!FDockSizesPending)
        return;
    FDockSizesPending = false;
    if (layout())
        layout()->activate();
    // Sizes that add up to the room there is are taken as they are; the page area takes the rest.
    const int room = std::max(0, FDockSplitter->width() - 2 * FDockSplitter->handleWidth());
    const int left = std::min(FLeftDockSize, room);
    const int right = std::min(FRightDockSize, room - left);
    FDockSplitter->setSizes({left, room - left - right, right});
    // The left dock's vertical split is capped at its height, and a negative split means half of
    // it. A height of 600 with a split of 150 gives {150, 450}.
    const int height = std::max(0, FLeftDockTB->height() - FLeftDockTB->handleWidth());
    const int split = FLeftDockSplit < 0 ? height / 2 : std::min(FLeftDockSplit, height);
    FLeftDockTB->setSizes({split, height - split});
    // The two dock resize handlers run only after the new sizes are in place.
    LeftDockTBResize();
    RightDockTBResize();
}

void TpgnDesignerForm::ApplyDefaults()
{
    // Passing null resets the splitter values to -1 and 65 and marks them pending.
    ReadInspectorSettings(nullptr);
    SetScale(1);
    SetShowGrid(true);
    SetGridAlign(true);
    SetShowRulers(true);
    SetShowGuides(true);
    // The grid sizes are set directly, with the same values ReadSettings falls back to.
    FGridSize1 = 0.1;
    FGridSize2 = 0.1;
    FGridSize3 = 4;
    FGridSize4 = 4;
    SetUnits(duCM);
    // Keeping FOldUnits equal to FUnits makes the next SaveState write centimetres.
    FOldUnits = FUnits;
    if (FWorkspace)
        FWorkspace->SetShowBandCaptions(true);
}

void TpgnDesignerForm::ReadSettings(rtl::IniFile& Ini)
{
    ReadInspectorSettings(&Ini);
    // Negative stored sizes are clamped to 0, so after a read FLeftDockSplit is never negative.
    FLeftDockSize = std::max(0, Ini.ReadInteger(kDesigner, QStringLiteral("LeftDockSize"), 200));
    FRightDockSize = std::max(0, Ini.ReadInteger(kDesigner, QStringLiteral("RightDockSize"), 150));
    FLeftDockSplit = std::max(0, Ini.ReadInteger(kDesigner, QStringLiteral("LeftDockSplit"), 150));
    FDockSizesPending = true;
    if (isVisible())
        ApplyDockSizes();
    // RestoreState calls this only when the stored Scale is positive, so from there a 0 does not
    // reach SetScale.
    SetScale(storedPositive(Ini, QStringLiteral("Scale")));
    SetShowGrid(Ini.ReadBool(kDesigner, QStringLiteral("ShowGrid"), true));
    SetGridAlign(Ini.ReadBool(kDesigner, QStringLiteral("GridAlign"), true));
    SetShowRulers(Ini.ReadBool(kDesigner, QStringLiteral("ShowRulers"), true));
    SetShowGuides(Ini.ReadBool(kDesigner, QStringLiteral("ShowGuides"), true));
    // These fallbacks go, by index, with the keys Grid1 to Grid4. A missing or non-positive stored
    // size takes its fallback.
    const double grids[] = {0.1, 0.1, 4, 4};
    double* fields[] = {&FGridSize1, &FGridSize2, &FGridSize3, &FGridSize4};
    for (int i = 0; i < 4; ++i) {
        const double v = storedPositive(Ini, QStringLiteral("Grid%1").arg(i + 1));
        *fields[i] = v > 0 ? v : grids[i];
    }
    int units = Ini.ReadInteger(kDesigner, QStringLiteral("Units"), 0);
    // Any stored number outside the range duCM to duChars becomes centimetres.
    if (units < duCM || units > duChars)
        units = duCM;
    SetUnits(static_cast<TpgnDesignerUnits>(units));
    FOldUnits = FUnits;
    FMemoFontName = Ini.ReadString(kDesigner, QStringLiteral("MemoFontName"), QString());
    // An empty name or a size of 0 or less is replaced by DefaultMemoFont.
    FMemoFontSize = Ini.ReadInteger(kDesigner, QStringLiteral("MemoFontSize"), 0);
    DefaultMemoFont();
    FUseObjectFont = Ini.ReadBool(kDesigner, QStringLiteral("UseObjectFont"), true);
    FEditAfterInsert = Ini.ReadBool(kDesigner, QStringLiteral("EditAfterInsert"), false);
    readList(Ini, QStringLiteral("RecentFiles"), FRecentFiles);
    if (FWorkspace) {
        FWorkspace->SetFreeBandsPlacement(Ini.ReadBool(kDesigner, QStringLiteral("FreeBands"), false));
        FWorkspace->SetGapBetweenBands(Ini.ReadInteger(kDesigner, QStringLiteral("BandsGap"), 4));
        FWorkspace->SetShowBandCaptions(Ini.ReadBool(kDesigner, QStringLiteral("ShowBandCaptions"), true));
    }
    FDropFields = Ini.ReadBool(kDesigner, QStringLiteral("DropFields"), true);
    // The watch list is converted one string at a time into a QStringList, and the watches are
    // re-evaluated afterwards. Without a watch window the key is not read.
    if (IpgnWatchWindow* watches = WatchWindow()) {
        rtl::StringList list;
        readList(Ini, QStringLiteral("WatchList"), list);
        QStringList expressions;
        for (int i = 0; i < list.Count(); ++i)
            expressions << list.Strings(i);
        watches->SetWatchList(expressions);
        UpdateWatches();
    }
}

void TpgnDesignerForm::DefaultMemoFont()
{
    // A name made only of blanks counts as empty.
    if (FMemoFontName.trimmed().isEmpty())
        FMemoFontName = QStringLiteral("Arial");
    if (FMemoFontSize <= 0)
        FMemoFontSize = 10;
}

void TpgnDesignerForm::RestoreState(bool RestoreDefault, bool RestoreMainForm)
{
    // Autosave is switched off before anything is read.
    std::unique_ptr<rtl::IniFile> ini = FRep ? FRep->GetIniFile() : nullptr;
    if (ini)
        ini->SetAutoSave(false);
    try {
        // Defaults are used when there is no ini, when defaults are asked for, or when no positive
        // Scale is stored. RestoreMainForm restores only the window position; otherwise every
        // setting is read.
        if (!ini || RestoreDefault || storedPositive(*ini, QStringLiteral("Scale")) == 0)
            ApplyDefaults();
        else if (RestoreMainForm)
            pgnRestoreFormPosition(*ini, *this);
        else
            ReadSettings(*ini);
    } catch (...) {
        // Any exception from the read ends in ApplyDefaults, even if part of the read already took
        // effect.
        ApplyDefaults();
    }
}

// ---- texts and images ----

namespace {

// Pairs a number in the designer string table with the object name of the control that shows that
// text.
struct TextEntry
{
    int Number;
    const char* Control;
};

// Number of the designer string table and control; later controls add their rows.
const TextEntry kTexts[] = {
    {2350, "NewB"},        {2351, "OpenB"},         {2352, "SaveB"},        {2354, "NewPageB"},
    {2355, "NewDialogB"},  {2356, "DeletePageB"},   {2361, "PasteB"},       {2363, "UndoB"},
    {2364, "RedoB"},       {2370, "ScaleCB"},       {2378, "FileMenu"},     {2379, "EditMenu"},
    {2383, "ReportMenu"},  {2387, "ViewMenu"},      {2397, "ShowRulersMI"}, {2398, "ShowGuidesMI"},
    {2401, "HelpMenu"},    {2405, "UndoMI"},        {2406, "RedoMI"},       {2409, "PasteMI"},
    {2413, "DeletePageMI"}, {2415, "EditMI"},       {2418, "NewMI"},        {2419, "NewReportMI"},
    {2420, "NewPageMI"},   {2421, "NewDialogMI"},   {2422, "OpenMI"},       {2423, "SaveMI"},
    {2424, "SaveAsMI"},    {2428, "ExitMI"},        {2420, "NewPageMI1"},   {2421, "NewDialogMI1"},
    {2413, "DeletePageMI1"}, {2426, "PageSettingsMI1"},
};

// Pairs a control's object name with the row and column of its cell in the button image strip.
struct ImageEntry
{
    const char* Control;
    int Row;
    int Col;
};

// Several controls share one cell: for example SaveB, SaveMI and SaveAsMI all use row 0, column 2.
const ImageEntry kImages[] = {
    {"NewB", 0, 0},        {"NewReportMI", 0, 0}, {"OpenB", 0, 1},      {"OpenMI", 0, 1},
    {"SaveB", 0, 2},       {"SaveMI", 0, 2},      {"SaveAsMI", 0, 2},   {"NewDialogB", 0, 4},
    {"NewDialogMI", 0, 4}, {"PasteB", 0, 7},      {"PasteMI", 0, 7},    {"UndoB", 0, 8},
    {"UndoMI", 0, 8},      {"RedoB", 0, 9},       {"RedoMI", 0, 9},     {"NewPageB", 1, 0},
    {"NewPageMI", 1, 0},   {"DeletePageB", 1, 2}, {"DeletePageMI", 1, 2}, {"NewPageMI1", 1, 0},
    {"NewDialogMI1", 0, 4}, {"DeletePageMI1", 1, 2}, {"PageSettingsMI1", 1, 3},
};

} // namespace

void TpgnDesignerForm::Localize()
{
    // The strip images are drawn before the image table below loads cells from it.
    pgnDrawDesignerButtonImages();
    LocalizeCommands();
    // Each name is looked up in a fixed order: tool button (hint), menu action (text), QMenu
    // (title), combo box (TagString property). The first match wins, and a name that matches none
    // of them is skipped.
    for (const TextEntry& e : kTexts) {
        const QString name = QString::fromLatin1(e.Control);
        const QString text = pgnGet(e.Number);
        if (TpgnToolButton* b = Button(name))
            b->SetHint(text);
        else if (QAction* a = MenuItem(name))
            a->setText(text);
        else if (auto* menu = findChild<QMenu*>(name))
            // Kept with its "&": Alt and the marked letter open the menu.
            menu->setTitle(pgnResources().GetWithMnemonic(QString::number(e.Number)));
        else if (auto* box = findChild<QComboBox*>(name))
            box->setProperty("TagString", text);
    }
    // Only tool buttons and menu actions get an image; menus and combo boxes are left as they are.
    for (const ImageEntry& e : kImages) {
        const QString name = QString::fromLatin1(e.Control);
        if (TpgnToolButton* b = Button(name)) {
            b->LoadBitmap(e.Row, e.Col);
        } else if (QAction* a = MenuItem(name)) {
            a->setIcon(pgnStripIcon(e.Row, e.Col));
        }
    }
    // The tool bars are localized last, after the command texts and the tables.
    LocalizeToolBars();
}
