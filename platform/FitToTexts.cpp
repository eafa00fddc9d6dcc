#include "platform/FitToTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionTitleBar>
#include <QTabWidget>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Controls overlapping by up to this much still count as one after the other.
constexpr int FitSlack = 3;
// A control this close to its group's far edge stands at that edge.
constexpr int FitEdge = 16;
// The most margin a grown group keeps beyond its farthest control.
constexpr int FitMargin = 8;
// The room a grown label or box keeps after its text, and the least room before a control that
// follows right after it.
constexpr int FitTextGap = 6;
constexpr int FitTextTouch = 2;
// Push buttons this close to each other stand together (OK beside Cancel).
constexpr int FitButtonGap = 12;

bool IsAcross(Qt::Orientation Axis)
{
    return Axis == Qt::Horizontal;
}

int StartOf(const QRect& R, Qt::Orientation Axis)
{
    return IsAcross(Axis) ? R.x() : R.y();
}

int ExtentOf(const QSize& S, Qt::Orientation Axis)
{
    return IsAcross(Axis) ? S.width() : S.height();
}

// The room a control's own text needs along Axis (for a combo box, the entry it shows); 0 for a
// control without one.
int TextNeed(const QWidget& W, Qt::Orientation Axis)
{
    const bool across = IsAcross(Axis);
    const QFontMetrics fm = W.fontMetrics();
    if (const auto* l = qobject_cast<const QLabel*>(&W)) {
        if (l->text().isEmpty())
            return 0;
        const QMargins m = l->contentsMargins();
        if (across)
            return l->wordWrap() ? 0 : l->sizeHint().width();
        return l->wordWrap() ? l->heightForWidth(l->width())
                             : fm.height() + m.top() + m.bottom() + 2 * l->margin();
    }
    if (qobject_cast<const QCheckBox*>(&W) || qobject_cast<const QRadioButton*>(&W)) {
        if (static_cast<const QAbstractButton&>(W).text().isEmpty())
            return 0;
        return across ? W.sizeHint().width() : fm.height();
    }
    if (const auto* b = qobject_cast<const QPushButton*>(&W)) {
        if (b->text().isEmpty())
            return 0;
        // The caption with a few pixels of the button's frame on either side.
        return across ? fm.size(Qt::TextShowMnemonic, b->text()).width() + 8 : fm.height();
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(&W))
        return across && !g->title().isEmpty() ? fm.size(Qt::TextShowMnemonic, g->title()).width() + 16 : 0;
    if (const auto* c = qobject_cast<const QComboBox*>(&W)) {
        // The entry shown, beside the box's arrow.
        if (!across || c->currentText().isEmpty())
            return 0;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        const QSize text(fm.horizontalAdvance(c->currentText()), fm.height());
        return c->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, c).width();
    }
    return 0;
}

// Containers whose controls may be looked into: Qt's plain ones and its tab pages, not its
// compound controls nor widgets that place their own parts.
bool LooksInto(const QWidget& W)
{
    if (W.property("PlacesItself").toBool())
        return false;
    const QMetaObject* m = W.metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || m == &QGroupBox::staticMetaObject ||
           m == &QTabWidget::staticMetaObject || m == &QStackedWidget::staticMetaObject ||
           m == &QSplitter::staticMetaObject;
}

// Containers whose controls stand at fixed places this may move.
bool PlacesControls(const QWidget& W, bool Root)
{
    if (W.layout())
        return false;
    if (Root)
        return true;
    const QMetaObject* m = W.metaObject();
    return !W.property("PlacesItself").toBool() &&
           (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || m == &QGroupBox::staticMetaObject);
}

std::vector<QWidget*> ChildControls(QWidget& W)
{
    std::vector<QWidget*> kids;
    for (QObject* o : W.children())
        if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow())
            kids.push_back(c);
    return kids;
}

struct TFitItem
{
    QWidget* W;
    QRect Old;   // the place before anything moved
    bool Grown;  // something inside it grew
};

// Where the controls of one container stand along one axis, and where they go.
struct TFitAxis
{
    Qt::Orientation Axis;
    std::vector<int> Start, End, NewStart, NewSize;
    std::vector<bool> Followed; // a control follows right after it (End is where that one starts)
};

std::pair<int, int> CrossBand(const QRect& R, Qt::Orientation Axis)
{
    return IsAcross(Axis) ? std::pair(R.top(), R.bottom()) : std::pair(R.left(), R.right());
}

bool Overlap(std::pair<int, int> A, std::pair<int, int> B)
{
    return A.first <= B.second && B.first <= A.second;
}

void Follow(QWidget& W, QSize Old);

// The container grew from Extent to NewExtent along the axis: a control that reached across it
// stretches, and push buttons standing at its far edge move with that edge.
void Anchor(const std::vector<TFitItem>& Items, TFitAxis& A, int Extent, int NewExtent)
{
    const size_t n = Items.size();
    for (size_t k = 0; k < n; ++k) {
        if (Items[k].W->isHidden())
            continue;
        const int gap = Extent - A.End[k];
        const int room = NewExtent - gap - (A.NewStart[k] + A.NewSize[k]);
        if (gap >= 0 && gap <= FitEdge && A.Start[k] <= FitEdge && room > 0) {
            A.NewSize[k] += room;
            continue;
        }
        if (!qobject_cast<QPushButton*>(Items[k].W))
            continue;
        // A row of push buttons standing close together up to the far edge (OK and Cancel).
        const auto band = CrossBand(Items[k].Old, A.Axis);
        std::vector<size_t> beyond;
        bool onlyButtons = true;
        for (size_t j = 0; j < n; ++j)
            if (j != k && !Items[j].W->isHidden() && A.Start[j] >= A.End[k] - FitSlack &&
                Overlap(band, CrossBand(Items[j].Old, A.Axis))) {
                beyond.push_back(j);
                onlyButtons = onlyButtons && qobject_cast<QPushButton*>(Items[j].W);
            }
        std::sort(beyond.begin(), beyond.end(), [&](size_t L, size_t R) { return A.Start[L] < A.Start[R]; });
        size_t last = k;
        for (size_t j : beyond) {
            if (A.Start[j] - A.End[last] > FitButtonGap)
                onlyButtons = false;
            last = j;
        }
        const int lastGap = Extent - A.End[last];
        const int move = NewExtent - lastGap - (A.NewStart[last] + A.NewSize[last]);
        if (onlyButtons && lastGap >= 0 && lastGap <= FitEdge && move > 0)
            A.NewStart[k] += move;
    }
}

// Puts the controls where A says; a stretched container takes its controls along.
void Place(const std::vector<TFitItem>& Items, const TFitAxis& A)
{
    for (size_t k = 0; k < Items.size(); ++k) {
        QWidget& w = *Items[k].W;
        const QRect r = w.geometry();
        if (IsAcross(A.Axis))
            w.setGeometry(A.NewStart[k], r.y(), A.NewSize[k], r.height());
        else
            w.setGeometry(r.x(), A.NewStart[k], r.width(), A.NewSize[k]);
        if (w.size() != r.size() && PlacesControls(w, false))
            Follow(w, r.size());
    }
}

// W was made larger than Old by its container: its controls follow its edges.
void Follow(QWidget& W, QSize Old)
{
    std::vector<TFitItem> items;
    for (QWidget* c : ChildControls(W))
        items.push_back({c, c->geometry(), false});
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        const int extent = ExtentOf(Old, axis);
        const int newExtent = ExtentOf(W.size(), axis);
        if (newExtent <= extent)
            continue;
        TFitAxis a{axis, {}, {}, {}, {}, {}};
        for (const TFitItem& i : items) {
            a.Start.push_back(StartOf(i.W->geometry(), axis));
            a.NewSize.push_back(ExtentOf(i.W->size(), axis));
            a.End.push_back(a.Start.back() + a.NewSize.back());
        }
        a.NewStart = a.Start;
        Anchor(items, a, extent, newExtent);
        Place(items, a);
    }
}

// The room control K needs along the axis: its text's, with some room after it when it grows or
// when its text would touch the control that follows; 0 without a text.
int NeedOfText(const std::vector<TFitItem>& Items, size_t K, const TFitAxis& A)
{
    QWidget& w = *Items[K].W;
    const int text = TextNeed(w, A.Axis);
    if (text == 0 || !IsAcross(A.Axis) || qobject_cast<QPushButton*>(&w) || qobject_cast<QComboBox*>(&w))
        return text;
    const bool touches = A.Followed[K] && A.End[K] - (A.Start[K] + text) < FitTextTouch;
    return text > A.End[K] - A.Start[K] || touches ? text + FitTextGap : text;
}

// A label or box followed closely by another control reaches up to it (the room its text has).
void ReachFollowers(const std::vector<TFitItem>& Items, TFitAxis& A)
{
    const size_t n = Items.size();
    A.Followed.assign(n, false);
    for (size_t k = 0; k < n; ++k) {
        QWidget& w = *Items[k].W;
        if (!IsAcross(A.Axis) || w.isHidden() || !(qobject_cast<QLabel*>(&w) || qobject_cast<QCheckBox*>(&w) ||
                                                   qobject_cast<QRadioButton*>(&w)))
            continue;
        int follower = INT_MAX;
        for (size_t j = 0; j < n; ++j)
            if (j != k && !Items[j].W->isHidden() && A.Start[j] >= A.End[k] - FitSlack &&
                A.Start[j] < A.End[k] + FitTextGap &&
                Overlap(CrossBand(Items[k].Old, A.Axis), CrossBand(Items[j].Old, A.Axis)))
                follower = std::min(follower, A.Start[j]);
        if (follower != INT_MAX) {
            A.End[k] = std::max(A.Start[k], follower);
            A.Followed[k] = true;
        }
    }
}

// Moves and grows Items, the controls of one container, along Axis; Extent is the container's size
// along it, Least the size it must reach at least. Returns its new size along Axis.
int Reflow(std::vector<TFitItem>& Items, int Extent, Qt::Orientation Axis, int Least)
{
    const size_t n = Items.size();
    TFitAxis a{Axis, std::vector<int>(n), std::vector<int>(n), std::vector<int>(n), std::vector<int>(n), {}};
    for (size_t k = 0; k < n; ++k) {
        a.Start[k] = StartOf(Items[k].Old, Axis);
        a.End[k] = a.Start[k] + ExtentOf(Items[k].Old.size(), Axis);
    }
    ReachFollowers(Items, a);
    std::vector<int>& need = a.NewSize;
    for (size_t k = 0; k < n; ++k) {
        QWidget& w = *Items[k].W;
        need[k] = ExtentOf(w.size(), Axis);
        if (w.isHidden())
            continue;
        need[k] = std::max(need[k], NeedOfText(Items, k, a));
        if (Items[k].Grown && (qobject_cast<QTabWidget*>(&w) || w.layout()))
            need[k] = std::max(need[k], ExtentOf(w.minimumSizeHint(), Axis));
    }
    // Push buttons of one size in a row or a column (OK and Cancel) stay of one size.
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            if (j != k && qobject_cast<QPushButton*>(Items[k].W) && qobject_cast<QPushButton*>(Items[j].W) &&
                !Items[k].W->isHidden() && !Items[j].W->isHidden() && Items[k].Old.size() == Items[j].Old.size() &&
                (Items[k].Old.x() == Items[j].Old.x() || Items[k].Old.y() == Items[j].Old.y()))
                need[k] = std::max(need[k], need[j]);
    // What lies at or after a grown control moves on by its growth and by the moves before it.
    std::vector<int> shift(n, 0);
    const auto shiftAt = [&](int Position) {
        int s = 0;
        for (size_t k = 0; k < n; ++k) {
            const int grow = need[k] - (a.End[k] - a.Start[k]);
            if (grow > 0 && !Items[k].W->isHidden() && a.End[k] - FitSlack <= Position)
                s = std::max(s, shift[k] + grow);
        }
        return s;
    };
    for (size_t round = 0; round <= n; ++round) {
        bool changed = false;
        for (size_t k = 0; k < n; ++k)
            if (const int s = shiftAt(a.Start[k]); s != shift[k]) {
                shift[k] = s;
                changed = true;
            }
        if (!changed)
            break;
    }
    // The container holds its controls with the margin each had, up to FitMargin.
    int newExtent = std::max(Extent, Least);
    for (size_t k = 0; k < n; ++k) {
        a.NewStart[k] = a.Start[k] + shift[k];
        if (!Items[k].W->isHidden())
            newExtent = std::max(newExtent, a.NewStart[k] + need[k] + std::clamp(Extent - a.End[k], 0, FitMargin));
    }
    if (newExtent > Extent)
        Anchor(Items, a, Extent, newExtent);
    Place(Items, a);
    return newExtent;
}

// A group box's controls start below its title.
void MakeRoomForTitle(std::vector<TFitItem>& Items, const QGroupBox& Group)
{
    if (Group.title().isEmpty())
        return;
    int top = INT_MAX;
    for (const TFitItem& i : Items)
        if (!i.W->isHidden())
            top = std::min(top, i.Old.top());
    const int lack = Group.fontMetrics().height() + 1 - top;
    if (top == INT_MAX || lack <= 0)
        return;
    for (TFitItem& i : Items) {
        i.W->move(i.W->x(), i.W->y() + lack);
        i.Old.translate(0, lack);
    }
}

// Makes W Size large; a size fixed along an axis stays fixed, at the new size, and no maximum
// keeps it smaller.
void GrowTo(QWidget& W, QSize Size)
{
    const QSize min = W.minimumSize();
    const QSize max = W.maximumSize();
    W.setMaximumSize(max.width() == min.width() ? Size.width() : std::max(max.width(), Size.width()),
                     max.height() == min.height() ? Size.height() : std::max(max.height(), Size.height()));
    W.setMinimumSize(max.width() == min.width() ? Size.width() : min.width(),
                     max.height() == min.height() ? Size.height() : min.height());
    W.resize(Size);
}

// The width a window needs for its title bar to show its title whole; 0 for a widget that is no
// window or has no title. The desktop draws the bar, in its own font and buttons, so this is an
// estimate on the generous side: the title in the title-bar font made bold (as desktops commonly
// draw titles), four square buttons as high as the style's title bar (menu, minimise, maximise,
// close) and a margin at either end.
int TitleNeed(const QWidget& W)
{
    if (!W.isWindow() || W.windowTitle().isEmpty())
        return 0;
    QStyleOptionTitleBar option;
    option.initFrom(&W);
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    const int button = W.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &W);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(W.windowTitle()) + 4 * button + 2 * FitMargin;
}

// A control a layout manages: it asks for the room its text needs.
bool AskLayoutForText(QWidget& W)
{
    bool grew = false;
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        const int text = TextNeed(W, axis);
        if (text <= ExtentOf(W.size(), axis) || W.isHidden())
            continue;
        grew = true;
        if (IsAcross(axis)) {
            W.setMaximumWidth(std::max(W.maximumWidth(), text));
            W.setMinimumWidth(text);
        } else {
            W.setMaximumHeight(std::max(W.maximumHeight(), text));
            W.setMinimumHeight(text);
        }
    }
    return grew;
}

bool Fit(QWidget& W, bool Root)
{
    // A stack places only the page shown: the others are fitted to the same room.
    if (auto* stack = qobject_cast<QStackedWidget*>(&W); stack && stack->currentWidget())
        for (int i = 0; i < stack->count(); ++i)
            stack->widget(i)->setGeometry(stack->currentWidget()->geometry());
    std::vector<TFitItem> items;
    for (QWidget* c : ChildControls(W))
        items.push_back({c, c->geometry(), false});
    bool grew = false;
    for (TFitItem& i : items)
        if (LooksInto(*i.W))
            i.Grown = Fit(*i.W, false);

    if (qobject_cast<QStackedWidget*>(&W)) {
        // Every page as large as the largest, its controls following its edges.
        QSize common;
        for (const TFitItem& i : items)
            common = common.expandedTo(i.W->size());
        for (TFitItem& i : items)
            if (const QSize old = i.W->size(); old != common) {
                i.W->resize(common);
                if (PlacesControls(*i.W, false))
                    Follow(*i.W, old);
            }
    }
    if (!PlacesControls(W, Root)) {
        // A layout places these: it is asked for the room instead.
        for (TFitItem& i : items) {
            if (i.Grown && !qobject_cast<QTabWidget*>(i.W) && !i.W->layout()) {
                i.W->setMaximumSize(i.W->maximumSize().expandedTo(i.W->size()));
                i.W->setMinimumSize(i.W->size());
            }
            grew = AskLayoutForText(*i.W) || i.Grown || grew;
        }
        return grew;
    }
    if (auto* group = qobject_cast<QGroupBox*>(&W))
        MakeRoomForTitle(items, *group);
    const QSize old = W.size();
    const int width = Reflow(items, old.width(), Qt::Horizontal, Root ? TitleNeed(W) : 0);
    const int height = Reflow(items, old.height(), Qt::Vertical, 0);
    if (width == old.width() && height == old.height())
        return grew;
    GrowTo(W, QSize(width, height));
    return true;
}

} // namespace

void platform::fitToTexts(QWidget& Window)
{
    // Shown where no one sees it, so that every layout has given its controls their places.
    const bool wasHidden = !Window.isVisible();
    if (wasHidden) {
        Window.setAttribute(Qt::WA_DontShowOnScreen, true);
        Window.show();
    }
    Fit(Window, true);
    if (QLayout* layout = Window.layout()) {
        layout->activate();
        Window.resize(Window.size().expandedTo(Window.minimumSizeHint()));
        // The layout takes the controls along when the title asks for more.
        if (const int title = TitleNeed(Window); title > Window.width())
            GrowTo(Window, QSize(title, Window.height()));
    }
    // The pages not shown take the size the page shown has now, their controls following.
    for (QStackedWidget* stack : Window.findChildren<QStackedWidget*>())
        if (const QWidget* current = stack->currentWidget())
            for (int i = 0; i < stack->count(); ++i)
                if (QWidget* page = stack->widget(i); page != current && page->size() != current->size()) {
                    const QSize old = page->size();
                    page->setGeometry(current->geometry());
                    if (PlacesControls(*page, false))
                        Follow(*page, old);
                }
    if (wasHidden) {
        Window.hide();
        Window.setAttribute(Qt::WA_DontShowOnScreen, false);
    }
}
