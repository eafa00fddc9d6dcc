// The designer window: the objects bar on its left, the band menu, and inserting objects and
// bands on the edited page.

#include "designer/window/pgnDesgn.h"

#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnDesgnFormat.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "objects/pgnDMPClass.h"
#include "preview/pgnToolButton.h"
#include "rtl/Rounding.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The band button's tag, kept apart from the registry indexes that the other bar buttons carry as
// their tag.
constexpr int BandButtonTag = 1000;
// The side, in pixels, of every button on the objects bar.
constexpr int ButtonSize = 30;

// The band menu: object name, tag, text key, and the picture the report tree shows for the band.
struct BandItem
{
    const char* Name;
    int Tag;
    int Text;
    int Image;
};

// The horizontal tags 0–17 go straight to InsertBandClick. Each vertical tag is 100 plus the
// horizontal kind: 106 is master data laid out vertically.
constexpr BandItem HorizontalBands[] = {
    {"ReportTitleMI", 0, 2429, 154},   {"ReportSummaryMI", 1, 2430, 155}, {"PageHeaderMI", 2, 2431, 156},
    {"PageFooterMI", 3, 2432, 157},    {"HeaderMI", 4, 2433, 160},        {"FooterMI", 5, 2434, 161},
    {"MasterDataMI", 6, 2435, 162},    {"DetailDataMI", 7, 2436, 162},    {"SubdetailDataMI", 8, 2437, 162},
    {"Data4levelMI", 9, 2438, 162},    {"Data5levelMI", 10, 2439, 162},   {"Data6levelMI", 11, 2440, 162},
    {"GroupHeaderMI", 12, 2441, 163},  {"GroupFooterMI", 13, 2442, 164},  {"ChildMI", 14, 2443, 165},
    {"ColumnHeaderMI", 15, 2444, 158}, {"ColumnFooterMI", 16, 2445, 159}, {"OverlayMI", 17, 2446, 166},
};

constexpr BandItem VerticalBands[] = {
    {"HeaderMI1", 104, 2448, 160},     {"FooterMI1", 105, 2449, 161},        {"MasterDataMI1", 106, 2450, 162},
    {"DetailDataMI1", 107, 2451, 162}, {"SubdetailDataMI1", 108, 2452, 162}, {"GroupHeaderMI1", 112, 2453, 163},
    {"GroupFooterMI1", 113, 2454, 164}, {"ChildMI1", 114, 2455, 165},
};

// The picture at Index of the text store's strip.
QImage StripImage(int Index)
{
    QImage image;
    pgnResources().LoadImageFromResouce(image, Index);
    return image;
}

// The picture of a registry entry: its own bitmap, else its cell of the strip; none without either.
QImage EntryImage(const TpgnObjectItem& Item)
{
    // A registry entry's own bitmap takes precedence over the strip.
    if (!Item.ButtonBmp.isNull())
        return Item.ButtonBmp;
    return Item.ButtonImageIndex >= 0 ? StripImage(Item.ButtonImageIndex) : QImage();
}

QString Text(int Key)
{
    return pgnResources().Get(QString::number(Key));
}

// The hint of a registry entry: its own text, else the description of its class.
QString EntryHint(const TpgnObjectItem& Item)
{
    if (!Item.ButtonHint.isEmpty())
        return pgnResources().Get(Item.ButtonHint);
    if (!Item.ClassRef)
        return QString();
    // Without a hint, a temporary instance with no owner is made just to ask its description, and
    // it is destroyed on return. A class that is no component falls back to its name.
    std::unique_ptr<rtl::Persistent> probe(Item.ClassRef->Create(nullptr));
    auto* c = dynamic_cast<TpgnComponent*>(probe.get());
    return c ? c->GetDescription() : Item.ClassRef->Name();
}

// The categories a bar button stands for: its object's, or for a category button those of the
// first object filed under it.
TpgnObjectCategories ButtonCategories(int Index)
{
    // An index out of range, or a category with no classes, gives no categories. SwitchToolbar
    // then hides the button on every kind of page.
    const TpgnObjectCollection& reg = pgnObjects();
    if (Index < 0 || Index >= reg.Count())
        return {};
    const TpgnObjectItem& item = reg.Items(Index);
    if (item.ClassRef)
        return item.Category;
    for (int i = 0; i < reg.Count(); ++i)
        if (reg.Items(i).ClassRef && reg.Items(i).CategoryName == item.CategoryName)
            return reg.Items(i).Category;
    return {};
}

bool HasMembers(const QString& Category)
{
    const TpgnObjectCollection& reg = pgnObjects();
    for (int i = 0; i < reg.Count(); ++i)
        if (reg.Items(i).ClassRef && reg.Items(i).CategoryName == Category)
            return true;
    return false;
}

// What a dot-matrix page offers from a category: the cross-tabs and the non-visual components.
bool OfferedOnDotMatrix(const rtl::ClassInfo& Class)
{
    return Class.Name() == QLatin1String("TpgnCrossView") || Class.Name() == QLatin1String("TpgnDBCrossView") ||
           Class.InheritsFrom(TpgnDialogComponent::staticClassInfo());
}

} // namespace

void TpgnDesignerForm::CreateObjectsToolbar()
{
    DrawToolBarImages(); // the registered objects' pictures, where the strip has none
    auto* layout = new QVBoxLayout(FObjectsTB);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each button gets the same fixed size, hint and tooltip, and is stacked in the order it is
    // made.
    const auto makeButton = [&](const QString& Name, const QString& Hint) {
        auto* b = new TpgnToolButton(FObjectsTB);
        b->setObjectName(Name);
        b->setFixedSize(ButtonSize, ButtonSize);
        b->SetHint(Hint);
        b->setToolTip(Hint);
        layout->addWidget(b);
        return b;
    };
    FObjectSelectB = makeButton(QStringLiteral("ObjectSelectB"), Text(2372));
    FObjectSelectB->SetBitmap(ObjectToolImage(false));
    FObjectSelectB->setCheckable(true);
    FObjectSelectB->setChecked(true);
    connect(FObjectSelectB, &QToolButton::clicked, this,
            [this] { Guarded([this] { SelectToolBClick(FObjectSelectB); }); });
    FObjectBandB = makeButton(QStringLiteral("ObjectBandB"), Text(2377));
    FObjectBandB->SetBitmap(ObjectToolImage(true));
    // ButtonCategories never reads this tag, because SwitchToolbar handles the band button
    // separately.
    FObjectBandB->setProperty("tag", BandButtonTag);
    connect(FObjectBandB, &QToolButton::clicked, this, [this] { Guarded([this] { ObjectBandBClick(); }); });

    const TpgnObjectCollection& reg = pgnObjects();
    const auto addEntry = [&](int Index) {
        const TpgnObjectItem& item = reg.Items(Index);
        TpgnToolButton* b = makeButton(item.ClassRef ? item.ClassRef->Name() : item.CategoryName, EntryHint(item));
        b->setProperty("tag", Index);
        // Category buttons open a popup and are not checkable; only class buttons stay checked.
        b->setCheckable(item.ClassRef != nullptr);
        const QImage image = EntryImage(item);
        if (!image.isNull())
            b->SetBitmap(image);
        connect(b, &QToolButton::clicked, this, [this, Index, b] { Guarded([&] { ObjectsButtonClick(Index, b); }); });
        FObjectButtons.push_back(b);
    };
    // Two passes: first the category buttons that hold at least one class, then the classes with
    // no category. A class filed under a category appears only in that category's popup.
    for (int i = 0; i < reg.Count(); ++i)
        if (!reg.Items(i).ClassRef && HasMembers(reg.Items(i).CategoryName))
            addEntry(i);
    for (int i = 0; i < reg.Count(); ++i)
        if (reg.Items(i).ClassRef && reg.Items(i).CategoryName.isEmpty())
            addEntry(i);
    layout->addStretch(1);

    FObjectsPopup = new QMenu(this);
    FObjectsPopup->setObjectName(QStringLiteral("ObjectsPopup"));
    BuildBandsPopup();
}

void TpgnDesignerForm::BuildBandsPopup()
{
    FBandsPopup = new QMenu(this);
    FBandsPopup->setObjectName(QStringLiteral("BandsPopup"));
    const auto add = [this](QMenu* Menu, const BandItem& Item) {
        QAction* a = Menu->addAction(Text(Item.Text));
        a->setObjectName(QString::fromLatin1(Item.Name));
        a->setData(Item.Tag);
        a->setIcon(QIcon(QPixmap::fromImage(StripImage(Item.Image))));
        const int tag = Item.Tag;
        connect(a, &QAction::triggered, this, [this, tag] { Guarded([this, tag] { InsertBandClick(tag); }); });
    };
    // Horizontal bands fill the top level of the menu; vertical bands go into a submenu.
    for (const BandItem& item : HorizontalBands)
        add(FBandsPopup, item);
    QMenu* vertical = FBandsPopup->addMenu(Text(2447));
    vertical->menuAction()->setObjectName(QStringLiteral("VerticalbandsMI"));
    for (const BandItem& item : VerticalBands)
        add(vertical, item);
}

void TpgnDesignerForm::SwitchToolbar()
{
    if (!FObjectSelectB)
        return;
    // Each switch puts the bar back on the select tool.
    SelectToolBClick(FObjectSelectB);
    const bool codeTab = FPage == nullptr;
    const bool dialog = dynamic_cast<TpgnDialogPage*>(FPage) != nullptr;
    const bool dotMatrix = dynamic_cast<TpgnDMPPage*>(FPage) != nullptr;
    // A dot-matrix page counts only as dot-matrix, so it shows the ctDMP buttons rather than the
    // ctReport ones.
    const bool report = !dotMatrix && dynamic_cast<TpgnReportPage*>(FPage) != nullptr;
    const bool data = dynamic_cast<TpgnDataPage*>(FPage) != nullptr;
    const auto visible = [&](TpgnObjectCategories C, bool BandButton) {
        if (codeTab)
            return false;
        if (dialog)
            return C.Contains(ctDialog);
        if (dotMatrix)
            return BandButton || C.Contains(ctDMP);
        if (report)
            return BandButton || C.Contains(ctReport);
        if (data)
            return C.Contains(ctData);
        return false;
    };
    // The band button shows only on report and dot-matrix pages.
    FObjectBandB->setVisible(visible({}, true));
    for (TpgnToolButton* b : FObjectButtons)
        b->setVisible(visible(ButtonCategories(b->property("tag").toInt()), false));
}

void TpgnDesignerForm::SelectToolBClick(QObject* Sender)
{
    // Unchecks every bar button, then checks the clicked one if it can be checked. After a
    // category button no button is checked. A popup action is no tool button, so it leaves the
    // check states as they are.
    if (auto* b = dynamic_cast<TpgnToolButton*>(Sender)) {
        for (TpgnToolButton* other : FObjectButtons)
            other->setChecked(false);
        if (FObjectSelectB)
            FObjectSelectB->setChecked(false);
        b->setChecked(b->isCheckable());
    }
    // Clearing the insertion returns the workspace to selecting. For a class, ObjectsButtonClick
    // sets the insertion again afterwards.
    if (FWorkspace)
        FWorkspace->SetInsertion(nullptr, 0, 0, 0);
}

void TpgnDesignerForm::ObjectBandBClick()
{
    FBandsPopup->popup(FObjectBandB->mapToGlobal(QPoint(FObjectBandB->width(), 0)));
}

void TpgnDesignerForm::ObjectsButtonClick(int Index, QObject* Sender)
{
    SelectToolBClick(Sender);
    if (!FPage || !FWorkspace)
        return;
    const TpgnObjectCollection& reg = pgnObjects();
    if (Index < 0 || Index >= reg.Count())
        return;
    const TpgnObjectItem& item = reg.Items(Index);
    // A category rebuilds its popup on each click from the classes filed under it. On a dot-matrix
    // page only cross-tabs and non-visual components are listed.
    if (!item.ClassRef) {
        FObjectsPopup->clear();
        const bool dotMatrix = dynamic_cast<TpgnDMPPage*>(FPage) != nullptr;
        for (int i = 0; i < reg.Count(); ++i) {
            const TpgnObjectItem& member = reg.Items(i);
            if (!member.ClassRef || member.CategoryName != item.CategoryName)
                continue;
            if (dotMatrix && !OfferedOnDotMatrix(*member.ClassRef))
                continue;
            QAction* a = FObjectsPopup->addAction(EntryHint(member));
            a->setData(i);
            const QImage image = EntryImage(member);
            if (!image.isNull())
                a->setIcon(QIcon(QPixmap::fromImage(image)));
            // Each action calls back with its own registry index and itself as Sender, which then
            // takes the class path.
            connect(a, &QAction::triggered, this, [this, i, a] { Guarded([&] { ObjectsButtonClick(i, a); }); });
        }
        // The popup opens at the button's right edge.
        if (auto* w = dynamic_cast<QWidget*>(Sender))
            FObjectsPopup->popup(w->mapToGlobal(QPoint(w->width(), 0)));
        return;
    }
    // The class knows its own default size: a probe on the page tells it.
    double w = 0;
    double h = 0;
    {
        // The probe is made on FPage and destroyed at the end of this block.
        std::unique_ptr<rtl::Persistent> probe(item.ClassRef->Create(FPage));
        if (auto* c = dynamic_cast<TpgnComponent*>(probe.get())) {
            w = c->Width();
            h = c->Height();
        }
    }
    // If the probe reports 0 by 0, or is no component, the default size for the current unit is
    // used.
    if (w == 0 && h == 0) {
        const TpgnPoint size = GetDefaultObjectSize();
        w = size.X;
        h = size.Y;
    }
    FWorkspace->SetInsertion(item.ClassRef, w, h, item.Flags);
}

TpgnPoint TpgnDesignerForm::GetDefaultObjectSize() const
{
    // Default sizes per unit, e.g. 2.5 cm by 0.5 cm in centimetres, and 80 by 16 in pixels.
    switch (FUnits) {
    case duCM: return pgnPoint(2.5 * pg1cm, 0.5 * pg1cm);
    case duInches: return pgnPoint(pg1in, 0.2 * pg1in);
    case duPixels: return pgnPoint(80, 16);
    case duChars: return pgnPoint(96, 17);
    }
    return pgnPoint(80, 16);
}

double TpgnDesignerForm::DefaultBandHeight() const
{
    switch (FUnits) {
    case duCM: return 6 * pg01cm;
    case duInches: return 3 * pg01in;
    case duPixels: return 20;
    case duChars: return 17;
    }
    return 20;
}

// Finds the top of the space below the lowest horizontal band: bottom edge + band header + 4,
// rounded to the grid. With bottom 100, header 20 and grid 8: 124 / 8 = 15.5, which rounds half to
// even to 16, giving 128, which then goes through Round8.
double TpgnDesignerForm::FindFreeSpace() const
{
    double bottom = 0;
    if (FPage)
        for (TpgnComponent* c : FPage->Objects())
            if (auto* band = dynamic_cast<TpgnBand*>(c); band && !band->Vertical())
                bottom = std::max(bottom, band->Top() + band->Height());
    double result = bottom + (FWorkspace ? FWorkspace->BandHeader() : 0) + 4;
    const double step = FWorkspace ? FWorkspace->GridY() : 0;
    if (step > 0)
        result = rtl::roundHalfEven(result / step) * step;
    return Round8(result);
}

void TpgnDesignerForm::ApplyFormatSample(TpgnCustomMemoView* Memo)
{
    if (FSampleFormat && Memo)
        FSampleFormat->ApplySample(Memo);
}

void TpgnDesignerForm::OnInsertObject()
{
    if (!FWorkspace || !FPage)
        return;
    const TpgnInsertion ins = FWorkspace->Insertion();
    const auto toSelectTool = [this] {
        FWorkspace->SetInsertion(nullptr, 0, 0, 0);
        if (FObjectSelectB)
            SelectToolBClick(FObjectSelectB);
    };
    // A refused insertion, or a drop with a negative Top, ends the insertion tool.
    if (!CheckOp(drDontInsertObject) || ins.Top < 0) {
        toSelectTool();
        return;
    }
    // With no class or a zero size, the tool stays armed and nothing is made.
    if (!ins.ComponentClass || (ins.Width == 0 && ins.Height == 0))
        return;
    const bool subreport = ins.ComponentClass->InheritsFrom(TpgnSubreport::staticClassInfo());
    // A subreport needs a page of its own; where no page may be made, it is not made either.
    if (subreport && !CheckOp(drDontCreatePage)) {
        toSelectTool();
        return;
    }
    TpgnComponent* obj = TpgnComponent::DesignCreate(*ins.ComponentClass, FPage, ins.Flags);
    obj->SetBounds(ins.Left, ins.Top, ins.Width, ins.Height);
    obj->CreateUniqueName();
    // Line classes keep the tool armed at the original size, so several lines can be drawn in a
    // row. Every other class returns to the select tool.
    if (ins.ComponentClass->InheritsFrom(TpgnCustomLineView::staticClassInfo()))
        FWorkspace->SetInsertion(ins.ComponentClass, ins.OriginalWidth, ins.OriginalHeight, ins.Flags);
    else
        toSelectTool();
    // A new text object takes the format sample. On a data page it is also set not to be WYSIWYG.
    if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(obj)) {
        ApplyFormatSample(memo);
        if (dynamic_cast<TpgnDataPage*>(FPage))
            memo->SetWysiwyg(false);
    }
    // The new object's absolute bounds are compared with each container. The first container that
    // wholly encloses it gets the object, and the search stops there even if ContainerAdd refuses.
    const double l = obj->AbsLeft();
    const double t = obj->AbsTop();
    const double r = l + obj->Width();
    const double b = t + obj->Height();
    bool adopted = false;
    for (TpgnComponent* c : std::vector<TpgnComponent*>(FObjects)) {
        if (c == obj || !c->pgComponentStyle().Contains(csContainer))
            continue;
        const double cl = c->AbsLeft();
        const double ct = c->AbsTop();
        if (l >= cl && t >= ct && r <= cl + c->Width() && b <= ct + c->Height()) {
            adopted = c->ContainerAdd(obj);
            break;
        }
    }
    // The object joins FObjects directly when no container took it.
    if (!adopted)
        FObjects.push_back(obj);
    // The new object becomes the only selected object.
    FSelectedObjects = {obj};
    if (TpgnDesigner* comp = pgnDesignerComponent(); comp && comp->OnInsertObject)
        comp->OnInsertObject(obj);
    if (auto* sub = dynamic_cast<TpgnSubreport*>(obj)) {
        // A new page, linked before the snapshot so that one undo entry holds both.
        Lock();
        // The page kind follows the report: a dot-matrix report gets a dot-matrix page.
        TpgnReportPage* page = FRep->DotMatrixReport() ? new TpgnDMPPage(FRep) : new TpgnReportPage(FRep);
        FPage = page;
        page->CreateUniqueName();
        page->SetDefaults();
        sub->SetPage(page);
        ReloadPages(FRep->PagesCount() - 1);
        SetModified(true);
    } else {
        SetModified(true);
        // Edit after insert is skipped for dialog controls and dialog components.
        if (FEditAfterInsert && !dynamic_cast<TpgnDialogControl*>(obj) && !dynamic_cast<TpgnDialogComponent*>(obj))
            OnEditObject();
    }
    FWorkspace->raise();
}

void TpgnDesignerForm::InsertBandClick(int Tag)
{
    if (!FPage || !FWorkspace)
        return;
    // Tag % 100 gives the band kind, and a tag of 100 or more means vertical: 106 gives kind 6
    // laid out vertically.
    const rtl::ClassInfo* cls = pgnBandClass(Tag % 100);
    if (!cls)
        return;
    auto* band = dynamic_cast<TpgnBand*>(TpgnComponent::DesignCreate(*cls, FPage, 0));
    if (!band)
        return;
    band->CreateUniqueName();
    const double height = DefaultBandHeight();
    // A vertical band is placed at left = height and made that wide. A horizontal band goes to the
    // free space, or to a top of 10000 when bands are not placed freely.
    if (Tag >= 100) {
        band->SetVertical(true);
        band->SetLeft(height);
        band->SetWidth(height);
    } else {
        band->SetTop(FWorkspace->FreeBandsPlacement() ? FindFreeSpace() : 10000);
        band->SetHeight(height);
    }
    FObjects.push_back(band);
    FSelectedObjects = {band};
    SetModified(true);
    // The selection change is announced here, unlike in OnInsertObject.
    OnSelectionChanged(this);
    if (FObjectSelectB)
        SelectToolBClick(FObjectSelectB);
    // The new band goes straight to editing when FEditAfterInsert is set.
    if (FEditAfterInsert)
        OnEditObject();
}
