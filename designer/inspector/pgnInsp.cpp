/*
 * Implements the object inspector: rows of properties for the selected objects, painted by hand on
 * PB, with a single line edit and dialog or drop-down buttons placed over the selected row.
 * Selecting objects builds a property list through pgnCreatePropertyList and moves event-typed
 * rows into a second list. Whichever list the tab shows is then flattened, with its expanded
 * sub-properties, into FRows. SetItemIndex chooses a row, first applying any typed text to the
 * previous one, and placeControls moves the editing controls onto the new row. Each edit runs
 * through runEdit, and objects are kept as handles so that freed ones are skipped.
 */
#include "designer/inspector/pgnInsp.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Grid lines and the name cell of the selected row are drawn in this colour.
const TAlphaColor kLineColor = 0xFFD3D3D3;
const TAlphaColor kValueColor = 0xFF000080;
// Width of the dialog and drop-down buttons, and of the click zone right of the boundary that
// toggles a boolean value in mousePress.
const int kButtonWidth = 15;

// The non-bold form is used for values, for the drop-down entries and for the row-height measure,
// so that entries and rows match; bold marks the top-level names in kBoldNames.
TCanvasFont rowFont(bool Bold)
{
    TCanvasFont font{QStringLiteral("Segoe UI"), 10.666667, {}};
    if (Bold)
        font.Style.Include(fsBold);
    return font;
}

// Runs a handler so that no exception leaves it into Qt's event dispatch: the message is shown.
template <class F> void guarded(F&& f)
{
    // Only rtl::Exception and std::exception are caught; any other exception still propagates.
    try {
        f();
    } catch (const rtl::Exception& e) {
        pgnErrorMsg(e.message());
    } catch (const std::exception& e) {
        pgnErrorMsg(QString::fromLocal8Bit(e.what()));
    }
}

bool isEventRow(const TpgnPropertyItem& Item)
{
    // A row without property info is never an event row.
    const rtl::PropInfo* prop = Item.Editor->GetPropInfo();
    if (!prop)
        return false;
    const QString& type = prop->TypeName;
    // The type name must start with "Tpgn" and have its first "Event" as its last five characters.
    // The length check is needed: for "Tpgn", indexOf gives -1 and size - 5 also gives -1, so
    // without it the name would match. "TpgnEvent" (nine characters) is the shortest name that
    // matches.
    return type.startsWith(QLatin1String("Tpgn")) && type.indexOf(QLatin1String("Event")) == type.size() - 5 &&
           type.size() >= 9;
}

// Top-level rows with these names are drawn in bold by paintRow.
const char* const kBoldNames[] = {"Name", "Width", "Height", "Left", "Top"};

// Draws and measures the drop-down's entries: each a row high and as wide as its text is drawn,
// by the editor through the canvas in the rows' font for an owner-drawn row (after room of the
// editor's own), else by Qt in the list's font.
class TDropDownDelegate : public QStyledItemDelegate
{
public:
    TDropDownDelegate(QObject* Parent, const TpgnObjectInspector& Inspector)
        : QStyledItemDelegate(Parent), FInspector(Inspector)
    {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The editor draws the entry only when the selected row's editor is owner-drawn; otherwise
        // Qt paints it.
        TpgnPropertyEditor* editor = ownerDrawing();
        if (!editor) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        platform::PainterCanvas canvas(*Painter);
        canvas.SetFont(rowFont(false));
        guarded([&] { editor->OnDrawLBItem(Index.data().toString(), canvas, QRectF(Option.rect)); });
        // The base paint is not called for owner-drawn entries, so the selection is marked by this
        // one-pixel frame.
        if (Option.state & QStyle::State_Selected) {
            canvas.SetStrokeColor(0xFF000080);
            canvas.SetStrokeThickness(1);
            // The half-pixel inset keeps the one-pixel stroke on pixel centres inside the entry's
            // cell.
            canvas.DrawRect(QRectF(Option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 0, 0);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        int width = 0;
        if (TpgnPropertyEditor* editor = ownerDrawing()) {
            const double text = platform::defaultTextMeasurer()->textWidth(rowFont(false), Index.data().toString());
            // Three pixels of room either side of the text, as Qt's own entries have.
            width = static_cast<int>(std::ceil(text)) + 6 + editor->GetExtraLBSize();
        } else {
            width = QStyledItemDelegate::sizeHint(Option, Index).width();
        }
        // The height is always the inspector's row height, which dropDown relies on when it sizes
        // the pop-up as entries times FRowHeight.
        return QSize(width, FInspector.RowHeight());
    }

private:
    // The delegate asks the inspector on every call, so the row selected when the list opened
    // decides how entries are drawn.
    TpgnPropertyEditor* ownerDrawing() const
    {
        TpgnPropertyItem* item = FInspector.Row(FInspector.ItemIndex());
        return item && item->Editor->GetAttributes().Contains(paOwnerDraw) ? item->Editor.get() : nullptr;
    }

    const TpgnObjectInspector& FInspector;
};

// A component named "A" of class "B" gives "A: B". Objects that are not components give an empty
// text.
QString objectEntryText(const rtl::Persistent* Obj)
{
    const auto* c = dynamic_cast<const rtl::Component*>(Obj);
    return c ? c->Name() + QStringLiteral(": ") + c->ClassName() : QString();
}

// The objects combo's entries: an object handle each, its text ("Name: ClassName", empty for an
// object that is gone) read when shown. A page of thousands of objects is listed at every
// selection; filling an item per object took most of that time.
class TObjectsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void SetHandles(std::vector<int32_t> Handles)
    {
        // The reset makes the combo reread every row. The handles keep the order of the objects
        // given.
        beginResetModel();
        FHandles = std::move(Handles);
        endResetModel();
    }

    int rowCount(const QModelIndex& Parent) const override
    {
        // A flat list: no index has children.
        return Parent.isValid() ? 0 : static_cast<int>(FHandles.size());
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= rowCount(QModelIndex()))
            return {};
        const int32_t h = FHandles[static_cast<size_t>(Index.row())];
        // The handle role is what findData in selectComboEntry and itemData in objectChosen look
        // up.
        if (Role == Qt::UserRole)
            return QVariant::fromValue(h);
        if (Role != Qt::DisplayRole && Role != Qt::EditRole)
            return {};
        // A zero handle, or one whose object is freed, shows as empty text; the object is not
        // dereferenced.
        if (!h || !rtl::ObjectHandles::isLive(h))
            return QString();
        return objectEntryText(dynamic_cast<rtl::Persistent*>(rtl::ObjectHandles::target(h)));
    }

    // The combo adds an entry as an empty row and then sets its handle; texts are always read
    // from the object.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Index.isValid() || Index.row() >= rowCount(QModelIndex()))
            return false;
        // Only Qt::UserRole is stored. Other roles are accepted and ignored, but dataChanged is
        // still emitted so the combo redraws with the object's current text.
        if (Role == Qt::UserRole)
            FHandles[static_cast<size_t>(Index.row())] = Value.toInt();
        emit dataChanged(Index, Index);
        return true;
    }

    bool insertRows(int Row, int Count, const QModelIndex& Parent) override
    {
        // Row may equal the row count, which appends.
        if (Parent.isValid() || Row < 0 || Row > rowCount(QModelIndex()) || Count <= 0)
            return false;
        beginInsertRows(Parent, Row, Row + Count - 1);
        // New rows hold handle 0, which data shows as empty until setData gives them a handle.
        FHandles.insert(FHandles.begin() + Row, static_cast<size_t>(Count), 0);
        endInsertRows();
        return true;
    }

    bool removeRows(int Row, int Count, const QModelIndex& Parent) override
    {
        // The whole range must lie inside the list, or nothing is removed.
        if (Parent.isValid() || Row < 0 || Count <= 0 || Row + Count > rowCount(QModelIndex()))
            return false;
        beginRemoveRows(Parent, Row, Row + Count - 1);
        FHandles.erase(FHandles.begin() + Row, FHandles.begin() + Row + Count);
        endRemoveRows();
        return true;
    }

private:
    std::vector<int32_t> FHandles;
};

} // namespace

TpgnObjectInspector::TpgnObjectInspector(TpgnCustomDesigner* Designer, QWidget* Parent)
    : QWidget(Parent), FDesigner(Designer)
{
    setWindowTitle(QStringLiteral("Object Inspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Label1 = new QLabel(pgnResources().Get(QStringLiteral("2000")), this);
    Label1->setFixedHeight(18);
    Label1->setContentsMargins(2, 1, 0, 0);
    layout->addWidget(Label1);
    layout->addSpacing(2);
    ObjectsCB = new QComboBox(this);
    // The model has the combo as its parent and is freed with it.
    ObjectsCB->setModel(new TObjectsModel(ObjectsCB));
    ObjectsCB->setFixedHeight(21);
    layout->addWidget(ObjectsCB);
    layout->addSpacing(4);
    Tabs = new QTabBar(this);
    // Tab 0 shows properties and tab 1 shows events; EventsTab and tabChanged depend on this
    // order.
    Tabs->addTab(pgnResources().Get(QStringLiteral("oiProp")));
    Tabs->addTab(pgnResources().Get(QStringLiteral("oiEvent")));
    Tabs->setExpanding(false);
    layout->addWidget(Tabs);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    Box = new QScrollArea(Splitter1);
    Box->setFrameShape(QFrame::StyledPanel);
    Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutForm sizes Panel to the rows itself, which sets the scroll range.
    Box->setWidgetResizable(false);
    Panel = new QWidget;
    Panel->setObjectName(QStringLiteral("backgroundstyle"));
    Box->setWidget(Panel);
    // PB is the surface every row is painted on. Mouse tracking lets mouseMove set the split
    // cursor without a button held, and the opaque flag holds because paintRows fills the whole
    // area.
    PB = new QWidget(Panel);
    PB->setMouseTracking(true);
    PB->setAttribute(Qt::WA_OpaquePaintEvent);
    // One line edit serves every row; placeControls moves it onto the selected row.
    Edit1 = new QLineEdit(Panel);
    Edit1->setFrame(false);
    {
        QFont f(QStringLiteral("Segoe UI"));
        f.setPixelSize(11);
        Edit1->setFont(f);
    }
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    EditPanel = new QWidget(Panel);
    EditBtn = new QToolButton(EditPanel);
    EditBtn->setText(QStringLiteral("..."));
    ComboPanel = new QWidget(Panel);
    ComboBtn = new QToolButton(ComboPanel);
    ComboBtn->setText(QStringLiteral("v"));
    Edit1->hide();
    EditPanel->hide();
    ComboPanel->hide();

    // Below the rows, the hint panel shows the selected property's name and its description.
    HintPanel = new QWidget(Splitter1);
    HintPanel->setMinimumHeight(20);
    auto* hint = new QVBoxLayout(HintPanel);
    hint->setContentsMargins(2, 0, 2, 0);
    hint->setSpacing(0);
    PropL = new QLabel(HintPanel);
    QFont bold = PropL->font();
    bold.setBold(true);
    PropL->setFont(bold);
    PropL->setFixedHeight(16);
    DescrL = new QLabel(HintPanel);
    DescrL->setWordWrap(true);
    DescrL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->addWidget(PropL);
    hint->addWidget(DescrL, 1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({300, 65});

    PopupMenu1 = new QMenu(this);
    // Each command becomes both a context-menu entry and a set of shortcuts on Edit1.
    const struct
    {
        const char* Text;
        QList<QKeySequence> Keys;
        std::function<void(QLineEdit*)> Run;
        bool Modifies;
    } commands[] = {
        {"Cut", {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
         [](QLineEdit* e) { e->cut(); }, true},
        {"Paste", {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
         [](QLineEdit* e) { e->paste(); }, true},
        {"Copy", {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
         [](QLineEdit* e) { e->copy(); }, false},
    };
    for (const auto& c : commands) {
        QAction* action = PopupMenu1->addAction(QString::fromLatin1(c.Text));
        action->setShortcuts(c.Keys);
        // The shortcuts fire only while Edit1 has focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, run = c.Run, modifies = c.Modifies] {
            if (Edit1->isVisible()) {
                run(Edit1);
                // Cut and Paste mark the text as typed, so the next row change or Enter applies
                // it. Copy leaves FTyped as it is.
                FTyped = FTyped || modifies;
            }
        });
        Edit1->addAction(action);
    }
    connect(Edit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Edit1->mapToGlobal(p)); });

    // Pop-up frame holding LB, shown by dropDown. Its Hide event in eventFilter turns updates back
    // on.
    Popup = new QFrame(this, Qt::Popup);
    Popup->setFrameShape(QFrame::NoFrame);
    LB = new QListWidget(Popup); // fills the pop-up, placed with it
    // One pixel of frame: a sunken box is two, which left the entries short of their height and
    // brought a scroll bar.
    LB->setFrameStyle(QFrame::Box | QFrame::Plain);
    LB->setLineWidth(1);
    LB->setMinimumSize(0, 0);
    LB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LB->setUniformItemSizes(true);
    // The delegate holds a reference to this inspector and is owned by LB.
    LB->setItemDelegate(new TDropDownDelegate(LB, *this));
    Popup->installEventFilter(this);
    LB->installEventFilter(this);

    // The row height: the text height of "Wg" in the form's font, from the canvas measurer.
    {
        auto measurer = platform::defaultTextMeasurer();
        // Three pixels are added to the measured height and rounded: a measured height of 13.4
        // gives lround(16.4) = 16.
        FRowHeight = static_cast<int>(std::lround(
            measurer->textSize(rowFont(false), QStringLiteral("Wg"), std::numeric_limits<double>::max(), false)
                .height() +
            3));
    }

    // These filters send PB painting and mouse input, Edit1 keys, viewport resize and wheel, LB
    // keys and the pop-up's hide to eventFilter.
    PB->installEventFilter(this);
    Edit1->installEventFilter(this);
    Box->viewport()->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so values the inspector writes never
    // count as typed.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { FTyped = true; });
    // Button handlers run under guarded, so an exception shows as a message instead of leaving the
    // slot.
    connect(EditBtn, &QToolButton::clicked, this, [this] { guarded([this] { dialogButton(); }); });
    connect(ComboBtn, &QToolButton::clicked, this, [this] { guarded([this] { dropDown(); }); });
    connect(LB, &QListWidget::itemClicked, this, [this] { guarded([this] { listClicked(); }); });
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { tabChanged(i); });
    connect(ObjectsCB, &QComboBox::currentIndexChanged, this, [this](int i) { objectChosen(i); });

    resize(240, 420);
}

TpgnObjectInspector::~TpgnObjectInspector() = default;

// ---- rows ----

void TpgnObjectInspector::appendRows(TpgnPropertyList* List, int Level)
{
    // Depth-first: an expanded item's sub-properties follow it at once, one level deeper, and
    // collapsed ones add nothing. An expanded A with two sub-properties gives A (0), then its subs
    // (1, 1). FRows holds pointers into the lists and must be rebuilt whenever they change.
    for (int i = 0; i < List->Count(); ++i) {
        TpgnPropertyItem* item = List->GetPropertyItem(i);
        FRows.push_back({item, Level});
        if (item->Expanded && item->SubProperty)
            appendRows(item->SubProperty.get(), Level + 1);
    }
}

void TpgnObjectInspector::buildRows()
{
    FRows.clear();
    // With no list (nothing selected) there are no rows.
    if (FList)
        appendRows(FList, 0);
}

TpgnPropertyItem* TpgnObjectInspector::Row(int Index) const
{
    // Out-of-range indexes, including -1 for no selection, give null, so Row(FItemIndex) can
    // always be called.
    return Index >= 0 && Index < RowCount() ? FRows[static_cast<size_t>(Index)].Item : nullptr;
}

int TpgnObjectInspector::RowLevel(int Index) const
{
    return Index >= 0 && Index < RowCount() ? FRows[static_cast<size_t>(Index)].Level : 0;
}

bool TpgnObjectInspector::EventsTab() const
{
    return Tabs->currentIndex() == 1;
}

// ---- selection ----

void TpgnObjectInspector::SetObjects(const std::vector<rtl::Persistent*>& Value)
{
    std::vector<int32_t> handles;
    handles.reserve(Value.size());
    for (rtl::Persistent* obj : Value)
        handles.push_back(rtl::ObjectHandles::handleOf(obj));
    // Any current-index change the reset causes is then ignored by objectChosen.
    FUpdatingObjectsCB = true;
    static_cast<TObjectsModel*>(ObjectsCB->model())->SetHandles(std::move(handles));
    FUpdatingObjectsCB = false;
}

void TpgnObjectInspector::SetSelectedObjects(const std::vector<rtl::Persistent*>& Value)
{
    // Both the pointers and their handles are kept; liveSelection uses the handles to learn which
    // objects still exist. The rows are always rebuilt.
    FSelectedObjects = Value;
    FSelectedHandles.clear();
    for (rtl::Persistent* obj : Value)
        FSelectedHandles.push_back(rtl::ObjectHandles::handleOf(obj));
    rebuild();
}

void TpgnObjectInspector::Inspect(const std::vector<rtl::Persistent*>& AObjects)
{
    // The combo lists exactly the inspected objects.
    SetObjects(AObjects);
    SetSelectedObjects(AObjects);
}

std::vector<rtl::Persistent*> TpgnObjectInspector::liveSelection() const
{
    // Objects freed since they were selected are dropped, never touched.
    std::vector<rtl::Persistent*> live;
    // The order of the selection is kept.
    for (int32_t h : FSelectedHandles)
        if (h && rtl::ObjectHandles::isLive(h))
            if (auto* obj = dynamic_cast<rtl::Persistent*>(rtl::ObjectHandles::target(h)))
                live.push_back(obj);
    return live;
}

bool TpgnObjectInspector::followObjects()
{
    // Rows built for the same objects holding the same sub-objects are still right.
    const std::vector<rtl::Persistent*> live = liveSelection();
    // The vector comparison depends on order. Returns true only when the rows were rebuilt.
    if (FPropertyList && live == FSelectedObjects && pgnPropertyListKey(live) == FRowsKey)
        return false;
    SetSelectedObjects(live);
    return true;
}

void TpgnObjectInspector::UpdateProperties()
{
    // Asked for by an object while one of the rows' editors writes to it: the editor must outlive
    // its write, so runEdit follows the objects once it has returned.
    if (FEditing)
        return;
    // A rebuild has already refreshed everything, so values are refreshed only when none took
    // place.
    if (!followObjects())
        refreshValues();
}

void TpgnObjectInspector::refreshValues()
{
    selectComboEntry();
    // Cleared before the row is selected again, so typed text is thrown away instead of applied,
    // and Edit1 shows the stored value.
    FTyped = false;
    if (FItemIndex >= 0)
        SetItemIndex(FItemIndex);
    else
        selectRemembered();
}

void TpgnObjectInspector::selectComboEntry()
{
    FUpdatingObjectsCB = true;
    // A single object gets its entry found by handle, appended if the combo lacks it; several or
    // no objects show no entry.
    if (FSelectedObjects.size() == 1) {
        rtl::Persistent* obj = FSelectedObjects.front();
        const int32_t h = rtl::ObjectHandles::handleOf(obj);
        int index = ObjectsCB->findData(QVariant::fromValue(h));
        if (index < 0) {
            // TObjectsModel keeps only the handle; the text shown is read from the object.
            ObjectsCB->addItem(objectEntryText(obj), QVariant::fromValue(h));
            index = ObjectsCB->count() - 1;
        } else {
            ObjectsCB->setItemText(index, objectEntryText(obj)); // shows a new name at once
        }
        ObjectsCB->setCurrentIndex(index);
    } else {
        ObjectsCB->setCurrentIndex(-1);
    }
    FUpdatingObjectsCB = false;
}

void TpgnObjectInspector::rebuild()
{
    // FList and FRows point into the lists about to be replaced, so they are cleared before those
    // lists go.
    FList = nullptr;
    FRows.clear();
    FEventList.reset();
    // Callers holding an editor pointer compare this counter to learn that the editor they hold is
    // gone (applyValue, mousePress).
    ++FRebuilds;
    FPropertyList = pgnCreatePropertyList(FSelectedObjects, FDesigner);
    // After the rows: their editors have already given the sub-objects their handles.
    FRowsKey = pgnPropertyListKey(FSelectedObjects);
    if (FPropertyList) {
        FEventList = std::make_unique<TpgnPropertyList>(FDesigner);
        // i advances only when no row is extracted, because Extract shifts the next row down into
        // place i.
        for (int i = 0; i < FPropertyList->Count();) {
            if (isEventRow(*FPropertyList->GetPropertyItem(i)))
                FEventList->Append(FPropertyList->Extract(i));
            else
                ++i;
        }
        FList = EventsTab() ? FEventList.get() : FPropertyList.get();
    }
    selectComboEntry();
    // Reset with FTyped, so that selectRemembered does not apply old typed text to a row of the
    // new list.
    FItemIndex = -1;
    FTyped = false;
    layoutForm();
    selectRemembered();
}

void TpgnObjectInspector::selectRemembered()
{
    // The row named FLastPosition is chosen, or row 0 when no row has that name. In the second
    // case SetItemIndex overwrites FLastPosition with row 0's name, so the old name is restored. A
    // property missing from one selection is then chosen again for a later selection that has it.
    if (RowCount() > 0) {
        int index = 0;
        for (int i = 0; i < RowCount(); ++i)
            if (Row(i)->Editor->GetName() == FLastPosition) {
                index = i;
                break;
            }
        const QString kept = FLastPosition;
        SetItemIndex(index);
        if (index == 0 && Row(0)->Editor->GetName() != kept)
            FLastPosition = kept; // remembered for the next selection
    } else {
        SetItemIndex(-1);
    }
}

void TpgnObjectInspector::SetItemIndex(int Value)
{
    PropL->clear();
    DescrL->clear();
    // An index past the end becomes the last row, and any negative index becomes -1.
    if (Value >= RowCount())
        Value = RowCount() - 1;
    if (Value < 0)
        Value = -1;
    Edit1->setVisible(RowCount() > 0);
    if (RowCount() == 0) {
        FItemIndex = -1;
        placeControls();
        return;
    }
    // Typed text goes to the row being left before the new row is taken.
    if (FItemIndex >= 0 && FTyped) {
        applyValue(FItemIndex, Edit1->text());
        Value = std::min(Value, RowCount() - 1); // the value may have built other rows
    }
    FItemIndex = Value;
    // With Value -1, no row is shown and placeControls hides the controls.
    if (TpgnPropertyItem* item = Row(Value)) {
        const QString name = item->Editor->GetName();
        FLastPosition = name;
        PropL->setText(name);
        if (rtl::Persistent* obj = item->Editor->GetComponent()) {
            const QString general = QStringLiteral("prop") + name;
            const QString special = general + QLatin1Char('.') + obj->ClassName();
            // The class-specific key is tried first, e.g. "propWidth.B" for an object of class B.
            // Get returning the key unchanged counts as no entry and falls back to "propWidth".
            QString text = pgnResources().Get(special);
            if (text == special)
                text = pgnResources().Get(general);
            DescrL->setText(text);
        }
    }
    placeControls();
}

// ---- layout ----

void TpgnObjectInspector::placeControls()
{
    // While the drop-down is open (FDisableUpdate), the controls stay where they are.
    if (FDisableUpdate)
        return;
    // paintRows skips paints during the moves; the update at the end repaints once.
    FUpdatingPB = true;
    TpgnPropertyItem* item = Row(FItemIndex);
    if (!item) {
        EditPanel->hide();
        ComboPanel->hide();
        Edit1->hide();
        FUpdatingPB = false;
        PB->update();
        return;
    }
    const TpgnPropertyAttributes attrs = item->Editor->GetAttributes();
    EditPanel->setVisible(attrs.Contains(paDialog));
    ComboPanel->setVisible(attrs.Contains(paValueList));
    Edit1->setReadOnly(attrs.Contains(paReadOnly));
    // The row's top pixel plus one: row 3 at height 16 gives y = 49.
    const int y = static_cast<int>(std::lround(FItemIndex * FRowHeight + 1));
    // Each visible button takes kButtonWidth from the edit's width. A 240-wide PB with the
    // boundary at 120 and a dialog button gives 240 - 120 - 2 - 15 = 103.
    int w = PB->width() - FSplitterPos - 2;
    for (QWidget* panel : {EditPanel, ComboPanel}) {
        if (!panel->isVisible())
            continue;
        panel->setGeometry(PB->width() - kButtonWidth, y - 1, kButtonWidth, FRowHeight - 1);
        panel->findChild<QToolButton*>()->setGeometry(0, 0, kButtonWidth, FRowHeight - 1);
        panel->raise();
        w -= kButtonWidth;
    }
    QString value;
    // If GetValue throws, the message is shown and the edit stays empty.
    guarded([&] { value = item->Editor->GetValue(); });
    Edit1->setText(value);
    // The text shown is now the stored value, not typed text.
    FTyped = false;
    Edit1->setGeometry(FSplitterPos + 2, y, std::max(0, w), FRowHeight - 2);
    Edit1->show();
    Edit1->raise();
    Edit1->selectAll();
    // Keep the row in view.
    QScrollBar* bar = Box->verticalScrollBar();
    const int top = bar->value();
    const int visible = Box->viewport()->height();
    // Scrolls only as far as needed: down until the row's bottom shows, or up until its top does.
    if (y + FRowHeight > top + visible)
        bar->setValue(y + FRowHeight - visible);
    else if (y < top)
        bar->setValue(y - 1);
    FUpdatingPB = false;
    PB->update();
}

void TpgnObjectInspector::layoutForm()
{
    // Rows are rebuilt here, so this also follows expanding, collapsing and tab changes.
    buildRows();
    const int width = Box->viewport()->width();
    // Panel and PB are as tall as all rows and as wide as the viewport.
    Panel->resize(width, RowCount() * FRowHeight);
    PB->setGeometry(0, 0, width, RowCount() * FRowHeight);
    // Half the rows' width until the inspector is shown or the boundary is placed.
    if (!FSplitterPlaced || FSplitterPos >= width)
        FSplitterPos = width / 2;
    // FSplitterPlaced is set only once the inspector is visible, so layouts done before showing it
    // do not fix the boundary.
    if (isVisible())
        FSplitterPlaced = true;
    placeControls();
}

void TpgnObjectInspector::DoResize()
{
    layoutForm();
}

void TpgnObjectInspector::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    layoutForm();
}

void TpgnObjectInspector::SetSplitterPos(int Value)
{
    FSplitterPos = Value;
    FSplitterPlaced = true;
    placeControls();
}

int TpgnObjectInspector::Splitter1Pos() const
{
    // The splitter position is the hint panel's height.
    return HintPanel->height();
}

void TpgnObjectInspector::SetSplitter1Pos(int Value)
{
    const int total = Splitter1->height();
    // The rows get what remains: total 365, value 65 and handle 3 give 297.
    Splitter1->setSizes({std::max(0, total - Value - Splitter1->handleWidth()), Value});
}

// ---- values ----

// Runs an edit through a row's editor. The edit may replace a sub-object the rows show (a
// barcode's type replaces its properties object), and the object may ask for an update while the
// editor is still writing: the rows are built again only after the editor has returned, and only
// when the objects they show changed, so no row is left on a freed object.
void TpgnObjectInspector::runEdit(const std::function<void()>& Edit)
{
    FEditing = true;
    try {
        Edit();
    } catch (...) {
        FEditing = false;
        followObjects();
        throw;
    }
    FEditing = false;
    followObjects();
}

void TpgnObjectInspector::applyValue(int Index, const QString& Text)
{
    TpgnPropertyItem* item = Row(Index);
    if (!item)
        return;
    TpgnPropertyEditor* editor = item->Editor.get();
    // The counter is taken before the edit. If it has changed, the rows were rebuilt and editor
    // points to a freed editor.
    const int builds = FRebuilds;
    // Built again, the rows show the stored value already and the editor is gone.
    const auto showStored = [&] {
        if (FRebuilds == builds)
            guarded([&] { Edit1->setText(editor->GetValue()); });
    };
    try {
        // On success, FTyped is cleared and Edit1 shows the value as stored, which may be spelled
        // differently from the text. Then doModify runs.
        runEdit([&] { pgnSetTypedValue(*editor, Text); });
        FTyped = false;
        showStored(); // the stored spelling
        doModify();
        PB->update();
    } catch (const rtl::Exception& e) {
        FTyped = false;
        pgnErrorMsg(e.message());
        showStored();
    } catch (const std::exception& e) {
        FTyped = false;
        pgnErrorMsg(QString::fromLocal8Bit(e.what()));
        showStored();
    }
}

void TpgnObjectInspector::doModify()
{
    // A single object's name may have changed, so its combo entry is redrawn.
    if (FSelectedObjects.size() == 1)
        selectComboEntry();
    if (OnModify)
        OnModify();
}

// ---- painting ----

void TpgnObjectInspector::paintRows()
{
    // Paints that arrive while placeControls moves the controls are skipped.
    if (FUpdatingPB)
        return;
    platform::PainterCanvas canvas(*PB);
    canvas.SetFillColor(0xFFFFFFFF);
    canvas.FillRect(QRectF(PB->rect()), 0, 0);
    // While the drop-down is open, only the white background is drawn.
    if (FDisableUpdate)
        return;
    for (int i = 0; i < RowCount(); ++i)
        if (i != FItemIndex)
            paintRow(canvas, i);
    // The selected row comes last so that its name fill covers the pixel that the row above's
    // divider line reaches into.
    if (FItemIndex >= 0 && FItemIndex < RowCount())
        paintRow(canvas, FItemIndex);
}

void TpgnObjectInspector::paintRow(TCanvas& Canvas, int Index)
{
    TpgnPropertyItem* item = Row(Index);
    TpgnPropertyEditor& editor = *item->Editor;
    const double h = FRowHeight;
    const double top = Index * h;
    const double width = PB->width();
    // The row height is set before drawing, for owner-drawn editors.
    editor.SetItemHeight(FRowHeight);
    Canvas.SetStroke(TCanvasStroke());
    Canvas.SetStrokeColor(kLineColor);
    Canvas.SetStrokeThickness(1);
    // Each row's bottom line lies on its last pixel; the half-pixel offsets put one-pixel lines on
    // pixel centres.
    const double bottom = std::round(top + h - 1) + 0.5;
    Canvas.DrawLine(QPointF(0.5, bottom), QPointF(std::round(width) + 0.5, bottom));
    // The selected row gets a filled name cell and no divider; the other rows get a divider just
    // left of FSplitterPos.
    if (Index == FItemIndex) {
        Canvas.SetFillColor(kLineColor);
        Canvas.FillRect(QRectF(QPointF(0, std::round(top)), QPointF(FSplitterPos, std::round(top + h - 1))), 0, 0);
    } else {
        const double x = FSplitterPos - 1 + 0.5;
        Canvas.DrawLine(QPointF(x, std::round(top) + 0.5), QPointF(x, std::round(top + h) + 0.5));
    }
    const int level = RowLevel(Index);
    // Rows are indented 12 pixels per level: level 2 gives x0 = 25, a box from 26.5 to 34.5, and a
    // name starting at 37.
    const double x0 = 12 * level + 1;
    const double y = top + 1;
    // Rows with sub-properties get a box with a minus sign, which becomes a plus when collapsed.
    if (item->SubProperty) {
        Canvas.SetStrokeColor(0xFF808080);
        Canvas.DrawRect(QRectF(QPointF(std::round(x0) + 1.5, std::round(y) + 2.5),
                               QPointF(std::round(x0) + 9.5, std::round(y) + 10.5)),
                        0, 0);
        Canvas.SetStrokeColor(0xFF000000);
        Canvas.DrawLine(QPointF(std::round(x0 + 3) + 0.5, std::round(y + 6) + 0.5),
                        QPointF(std::round(x0 + 7) + 0.5, std::round(y + 6) + 0.5));
        if (!item->Expanded)
            Canvas.DrawLine(QPointF(std::round(x0 + 5) + 0.5, std::round(y + 4) + 0.5),
                            QPointF(std::round(x0 + 5) + 0.5, std::round(y + 8) + 0.5));
    }
    const QString name = editor.GetName();
    bool bold = false;
    if (level == 0)
        for (const char* b : kBoldNames)
            bold = bold || name == QLatin1String(b);
    const TCanvasSaveState saved = Canvas.SaveState();
    // The name is clipped to the name column.
    Canvas.IntersectClipRect(QRectF(QPointF(x0 + 12, top), QPointF(FSplitterPos - 1, top + h)));
    Canvas.SetFont(rowFont(bold));
    Canvas.SetFillColor(0xFF000000);
    Canvas.FillText(QRectF(QPointF(x0 + 12, y), QPointF(FSplitterPos - 1, top + h)), name, false, 1,
                    TTextAlign::Leading, TTextAlign::Leading);
    Canvas.RestoreState(saved);
    // The selected row's value is shown by Edit1, so it is not painted.
    if (Index == FItemIndex)
        return;
    const TCanvasSaveState valueState = Canvas.SaveState();
    Canvas.IntersectClipRect(QRectF(QPointF(FSplitterPos + 2, top), QPointF(width, top + h)));
    Canvas.SetFont(rowFont(false));
    Canvas.SetFillColor(kValueColor);
    guarded([&] {
        if (editor.GetAttributes().Contains(paOwnerDraw))
            editor.OnDrawItem(Canvas, QRectF(QPointF(FSplitterPos + 2, top + 1), QPointF(width, top + h + 1)));
        else
            Canvas.FillText(QRectF(QPointF(FSplitterPos + 2, top + 1), QPointF(width + 2, top + 1 + h)),
                            editor.GetValue(), false, 1, TTextAlign::Leading, TTextAlign::Leading);
    });
    Canvas.RestoreState(valueState);
}

// ---- mouse ----

void TpgnObjectInspector::toggleExpanded(int Index)
{
    TpgnPropertyItem* item = Row(Index);
    if (!item || !item->SubProperty)
        return;
    // The item's flag alone decides its rows; layoutForm rebuilds FRows and keeps FItemIndex as
    // the same number.
    item->Expanded = !item->Expanded;
    layoutForm();
}

void TpgnObjectInspector::mousePress(QMouseEvent* Event)
{
    // A new press clears the flag, so a double click on a row with no expander still toggles it.
    FDisableDblClick = false;
    if (RowCount() == 0)
        return;
    const int x = static_cast<int>(Event->position().x());
    const int y = static_cast<int>(Event->position().y());
    // mouseMove sets this cursor near the boundary, so a press there starts dragging it.
    if (PB->cursor().shape() == Qt::SplitHCursor) {
        FDown = true;
        return;
    }
    // y = 50 at height 16 gives row 3; a y past the last row gives null.
    const int r = y / FRowHeight;
    TpgnPropertyItem* item = Row(r);
    // A click in the first kButtonWidth pixels right of the boundary on a boolean row toggles the
    // value through Edit without selecting the row.
    if (x > FSplitterPos && x < FSplitterPos + kButtonWidth && item &&
        item->Editor->ClassName() == QLatin1String("TpgnBooleanProperty")) {
        const int builds = FRebuilds;
        bool changed = false;
        runEdit([&] { changed = item->Editor->Edit(); });
        if (changed)
            doModify();
        // Edit1 is refreshed only when no rebuild freed item and the toggled row is the selected
        // one.
        if (FRebuilds == builds && r == FItemIndex)
            placeControls();
        PB->update();
        return;
    }
    // SetItemIndex may apply typed text and rebuild, so the row is fetched again below instead of
    // reusing item.
    SetItemIndex(r);
    Edit1->setFocus();
    const int level = RowLevel(FItemIndex);
    // A click over the expander column toggles the row and suppresses the double click that would
    // toggle it back.
    if (x > 12 * level && x < 12 * level + 13 && Row(FItemIndex) && Row(FItemIndex)->SubProperty) {
        toggleExpanded(FItemIndex);
        FDisableDblClick = true;
    }
}

void TpgnObjectInspector::mouseMove(QMouseEvent* Event)
{
    const int x = static_cast<int>(Event->position().x());
    if (!FDown) {
        // Not dragging: the split cursor shows from 4 pixels left to 2 pixels right of the
        // boundary.
        PB->setCursor(x > FSplitterPos - 4 && x < FSplitterPos + 2 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    // A drag keeps the boundary more than 30 pixels from either edge.
    if (x > 30 && x < PB->width() - 30) {
        FSplitterPos = x;
        FSplitterPlaced = true;
    }
    placeControls();
}

void TpgnObjectInspector::mouseDoubleClick()
{
    if (FDisableDblClick) {
        FDisableDblClick = false;
        return;
    }
    // Rows without sub-properties ignore double clicks here.
    if (Row(FItemIndex) && Row(FItemIndex)->SubProperty)
        toggleExpanded(FItemIndex);
}

// ---- keys and buttons ----

bool TpgnObjectInspector::editKey(QKeyEvent* Event)
{
    if (RowCount() == 0)
        return false;
    TpgnPropertyItem* item = Row(FItemIndex);
    // A page is the number of rows that fit in the view, at least 1: a viewport 300 high at rows
    // of 16 gives lround(18.75) = 19.
    const int page = std::max(1, static_cast<int>(std::lround(double(Box->viewport()->height()) / FRowHeight)));
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Dialog rows open their dialog on Enter; other rows apply the text only when it was
        // typed.
        if (item && item->Editor->GetAttributes().Contains(paDialog))
            dialogButton();
        else if (FTyped)
            applyValue(FItemIndex, Edit1->text());
        Edit1->selectAll();
        return true;
    case Qt::Key_Escape:
        // Cleared first so that SetItemIndex throws the typed text away and shows the stored
        // value.
        FTyped = false;
        SetItemIndex(FItemIndex);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Marked as typed here because the key may change the text.
        FTyped = true;
        return false; // the line edit still edits
    case Qt::Key_Up:
        if (FItemIndex > 0)
            SetItemIndex(FItemIndex - 1);
        return true;
    case Qt::Key_Down:
        if (FItemIndex < RowCount() - 1)
            SetItemIndex(FItemIndex + 1);
        return true;
    case Qt::Key_PageUp:
        SetItemIndex(std::max(0, FItemIndex - page));
        return true;
    case Qt::Key_PageDown:
        SetItemIndex(std::min(RowCount() - 1, FItemIndex + page));
        return true;
    default:
        // Keys returned false go on to Edit1.
        return false;
    }
}

void TpgnObjectInspector::dialogButton()
{
    TpgnPropertyItem* item = Row(FItemIndex);
    if (!item)
        return;
    bool changed = false;
    // dialogButton runs Edit for any row, since a double click in Edit1 also calls it.
    runEdit([&] { changed = item->Editor->Edit(); });
    if (changed) {
        // Selecting the row again shows the new value in Edit1.
        SetItemIndex(FItemIndex);
        doModify();
    }
}

void TpgnObjectInspector::dropDown()
{
    TpgnPropertyItem* item = Row(FItemIndex);
    if (!item)
        return;
    TpgnPropertyEditor& editor = *item->Editor;
    // GetValues fills the editor's Values; with no entries, nothing opens.
    editor.GetValues();
    LB->clear();
    LB->addItems(editor.Values());
    if (LB->count() == 0)
        return;
    // The button stays disabled until the pop-up hides.
    ComboBtn->setEnabled(false);
    const QString current = editor.GetValue();
    for (int i = 0; i < LB->count(); ++i)
        if (LB->item(i)->text() == current)
            LB->setCurrentRow(i);
    // As wide as the widest entry as the list draws it, beside the scroll bar when not all show.
    int width = LB->sizeHintForColumn(0) + 2 * LB->frameWidth();
    // At most eight entries show; with more, a scroll bar's width is added.
    const int shown = std::min(8, LB->count());
    if (LB->count() > 8)
        width += LB->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, LB);
    const int column = PB->width() - FSplitterPos;
    const QPoint anchor = Edit1->mapToGlobal(QPoint(0, Edit1->height()));
    int left;
    // A list narrower than the value column is widened to column + 1 and left-aligned with the
    // edit. A wider one ends near the edit's right edge: column 120 and width 150 put left at
    // anchor - 32.
    if (width < column) {
        width = column + 1;
        left = anchor.x() - 3;
    } else {
        left = anchor.x() + static_cast<int>(std::lround(column - width)) - 2;
    }
    left = std::max(0, left);
    const int height = shown * FRowHeight + 2 * LB->frameWidth();
    Popup->setGeometry(left, anchor.y(), width, height);
    LB->setGeometry(0, 0, width, height);
    // Rows and controls stay frozen until the pop-up's Hide event clears this in eventFilter.
    FDisableUpdate = true;
    Popup->show();
    LB->setFocus();
}

void TpgnObjectInspector::listClicked()
{
    // Hiding the pop-up clears FDisableUpdate through eventFilter, so placeControls below takes
    // effect.
    Popup->hide();
    if (QListWidgetItem* entry = LB->currentItem())
        Edit1->setText(entry->text());
    Edit1->setFocus();
    Edit1->selectAll();
    // The chosen entry is applied even if it equals the current value.
    applyValue(FItemIndex, Edit1->text());
    placeControls();
}

void TpgnObjectInspector::tabChanged(int Index)
{
    if (Index == 1 && FDesigner && FDesigner->IsPreviewDesigner()) {
        // setCurrentIndex(0) enters tabChanged again with 0, which shows the property list.
        Tabs->setCurrentIndex(0);
        return;
    }
    FList = Index == 1 ? FEventList.get() : FPropertyList.get();
    // Typed text is thrown away rather than applied to a row of the other list.
    FItemIndex = -1;
    FTyped = false;
    layoutForm();
    if (RowCount() > 0)
        SetItemIndex(0);
}

void TpgnObjectInspector::objectChosen(int Index)
{
    // Changes made by the inspector itself, and the cleared entry (-1), are ignored.
    if (FUpdatingObjectsCB || Index < 0)
        return;
    const int32_t h = ObjectsCB->itemData(Index).toInt();
    // A freed object's entry selects nothing.
    if (!h || !rtl::ObjectHandles::isLive(h))
        return;
    auto* obj = dynamic_cast<rtl::Persistent*>(rtl::ObjectHandles::target(h));
    SetSelectedObjects({obj});
    Edit1->setFocus();
    if (OnSelectionChanged)
        OnSelectionChanged(obj);
}

// ---- events ----

bool TpgnObjectInspector::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == PB) {
        switch (Event->type()) {
        case QEvent::Paint:
            paintRows();
            // Every paint of PB is done by paintRows.
            return true;
        case QEvent::MouseButtonPress:
            guarded([&] { mousePress(static_cast<QMouseEvent*>(Event)); });
            return true;
        case QEvent::MouseMove:
            mouseMove(static_cast<QMouseEvent*>(Event));
            return true;
        case QEvent::MouseButtonRelease:
            FDown = false;
            return true;
        case QEvent::MouseButtonDblClick:
            guarded([&] { mouseDoubleClick(); });
            return true;
        default:
            break;
        }
    } else if (Watched == Box->viewport()) {
        if (Event->type() == QEvent::Resize)
            layoutForm();
        else if (Event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(Event);
            // Each 120-unit notch scrolls one row; smaller deltas divide to 0 and do not scroll.
            const int notches = wheel->angleDelta().y() / 120;
            Box->verticalScrollBar()->setValue(Box->verticalScrollBar()->value() - notches * FRowHeight);
            return true;
        }
    } else if (Watched == Edit1) {
        if (Event->type() == QEvent::KeyPress) {
            bool handled = false;
            guarded([&] { handled = editKey(static_cast<QKeyEvent*>(Event)); });
            // Keys that editKey does not take reach the line edit.
            return handled;
        }
        if (Event->type() == QEvent::MouseButtonDblClick) {
            guarded([&] { dialogButton(); });
            return true;
        }
    } else if (Watched == LB && Event->type() == QEvent::KeyPress) {
        // Enter chooses, as in a combo box's list; the list moves on the other keys itself and
        // Escape closes the pop-up.
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { listClicked(); });
            return true;
        }
    } else if (Watched == Popup && Event->type() == QEvent::Hide) {
        FDisableUpdate = false;
        ComboBtn->setEnabled(true);
    }
    return QWidget::eventFilter(Watched, Event);
}

void TpgnObjectInspector::keyPressEvent(QKeyEvent* Event)
{
    const TpgnDesignerHooks& hooks = pgnDesignerHooks();
    bool handled = false;
    // Keys that reach the inspector itself go to the designer's handler first, and to QWidget only
    // when it does not take them.
    if (hooks.KeyDown)
        guarded([&] { handled = hooks.KeyDown(Event); });
    if (!handled)
        QWidget::keyPressEvent(Event);
}

void TpgnObjectInspector::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // When the inspector loses activation, selecting the row again applies any typed text to it.
    // This is skipped while the drop-down is open.
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && !FDisableUpdate && FItemIndex >= 0)
        guarded([this] { SetItemIndex(FItemIndex); });
}
