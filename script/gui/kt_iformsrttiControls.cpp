#include "script/gui/kt_iformsrttiControls.h"

#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "script/gui/kt_iformsrtti.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>
#include <optional>

namespace kt_iformsrtti {

QMetaProperty qtProperty(const QObject& Obj, const QString& Name)
{
    const QMetaObject* m = Obj.metaObject();
    for (int i = 0; i < m->propertyCount(); ++i)
        if (Name.compare(QLatin1String(m->property(i).name()), Qt::CaseInsensitive) == 0)
            return m->property(i);
    return QMetaProperty();
}

QString listIndexError(int Index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(Index);
}

// ---- Children and their order ----

QList<QWidget*> childControls(const QWidget& Parent)
{
    QList<QWidget*> result;
    for (QObject* child : Parent.children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            result << w;
    return result;
}

QList<QWidget*> ownedControls(const QWidget& W)
{
    const QString name = ktFormsClassName(&W);
    for (const char* holder : {"TForm", "TPanel", "TCalloutPanel", "TGroupBox", "TExpander", "TControl",
                               "TStyledControl", "TWinControl", "TThumb"})
        if (name == QLatin1String(holder))
            return childControls(W);
    return {};
}

int controlIndex(const QWidget& W)
{
    const QWidget* parent = W.isWindow() ? nullptr : W.parentWidget();
    return parent ? int(childControls(*parent).indexOf(&W)) : -1;
}

namespace {

// Puts W at Index among Others, the controls of its parent without W (Index in 0..Others.size()).
void restack(QWidget& W, const QList<QWidget*>& Others, int Index)
{
    if (Index >= Others.size())
        W.raise(); // on top: the end of the parent's list
    else
        W.stackUnder(Others[Index]);
}

} // namespace

void setControlIndex(QWidget& W, int Index)
{
    QWidget* parent = W.isWindow() ? nullptr : W.parentWidget();
    if (!parent)
        return;
    QList<QWidget*> others = childControls(*parent);
    if (Index < 0 || Index >= others.size())
        throw rtl::EListError(listIndexError(Index));
    others.removeOne(&W);
    restack(W, others, Index);
}

namespace {

// Makes Child a control of Parent, at Index or (none) on top.
void placeControl(QWidget& Parent, QWidget& Child, std::optional<int> Index)
{
    // A control inside itself would make a cycle of parents.
    if (&Child == &Parent || Child.isAncestorOf(&Parent))
        throw rtl::Exception(QStringLiteral("A control cannot be its own parent"));
    QList<QWidget*> others = childControls(Parent);
    others.removeOne(&Child);
    const int at = Index.value_or(int(others.size()));
    if (at < 0 || at > others.size())
        throw rtl::EListError(listIndexError(at));
    if (Child.parentWidget() != &Parent || Child.isWindow()) {
        // Qt hides a control that changes its parent; one hidden where it was stays hidden.
        const bool hidden = Child.parentWidget() && !Child.isWindow() && Child.isHidden();
        Child.setParent(&Parent);
        if (!hidden)
            Child.show();
    }
    restack(Child, others, at);
}

} // namespace

void addControl(QWidget& Parent, QWidget& Child)
{
    placeControl(Parent, Child, std::nullopt);
}

void insertControl(QWidget& Parent, QWidget& Child, int Index)
{
    placeControl(Parent, Child, Index);
}

void exchangeControls(const QWidget& Parent, QWidget& A, QWidget& B)
{
    const QList<QWidget*> controls = childControls(Parent);
    const int a = int(controls.indexOf(&A)), b = int(controls.indexOf(&B));
    if (a < 0 || b < 0 || a == b)
        return;
    QWidget& lower = a < b ? A : B;
    QWidget& upper = a < b ? B : A;
    const int low = std::min(a, b), high = std::max(a, b);
    setControlIndex(upper, low); // lower moves up by one
    setControlIndex(lower, high);
}

void addControlsToList(QWidget& W, std::vector<TktInstance>& List)
{
    // Depth first with a stack of its own: a tree of controls is as deep as a script makes it.
    std::vector<QWidget*> pending{&W};
    while (!pending.empty()) {
        QWidget* w = pending.back();
        pending.pop_back();
        List.push_back(rtl::ObjectHandles::handleOf(w));
        const QList<QWidget*> children = ownedControls(*w);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

// ---- Copies ----

namespace {

QWidget* newControlLike(const QWidget& W)
{
    for (const QMetaObject* m = W.metaObject(); m; m = m->superClass())
        if (QWidget* copy = newControlOf(*m))
            return copy;
    return new QWidget;
}

// Whether the stored Qt property P is copied: not the name (a copy's own), not visibility (a
// copy starts hidden), no object (a text edit's document), and a rich text edit's text once.
bool copied(const QMetaProperty& P, const QWidget& Copy)
{
    const QLatin1String name(P.name());
    if (!P.isWritable() || !P.isStored() || name == QLatin1String("objectName") || name == QLatin1String("visible") ||
        (P.metaType().flags() & QMetaType::PointerToQObject))
        return false;
    if (qobject_cast<const QTextEdit*>(&Copy))
        return name != QLatin1String("markdown") && name != QLatin1String("plainText");
    return true;
}

bool emptyPicture(const QVariant& Value)
{
    switch (Value.metaType().id()) {
    case QMetaType::QPixmap: return Value.value<QPixmap>().isNull();
    case QMetaType::QIcon: return Value.value<QIcon>().isNull();
    default: return false;
    }
}

void copyItems(const QWidget& From, QWidget& To)
{
    if (auto* list = qobject_cast<const QListWidget*>(&From)) {
        auto& target = static_cast<QListWidget&>(To);
        for (int i = 0; i < list->count(); ++i)
            target.addItem(list->item(i)->clone());
    } else if (auto* combo = qobject_cast<const QComboBox*>(&From)) {
        auto& target = static_cast<QComboBox&>(To);
        for (int i = 0; i < combo->count(); ++i)
            target.addItem(combo->itemIcon(i), combo->itemText(i), combo->itemData(i));
    }
}

QWidget* copyOne(const QWidget& W)
{
    QWidget* copy = newControlLike(W);
    // Items first: a current index or row is copied with the properties.
    copyItems(W, *copy);
    const QMetaObject* m = copy->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        const QMetaProperty p = m->property(i);
        if (!copied(p, *copy))
            continue;
        // Only what differs: writing a default may undo another property (a label's empty
        // picture clears its text). Pictures cannot be compared, but an empty one is the default.
        const int source = W.metaObject()->indexOfProperty(p.name());
        if (source < 0)
            continue;
        const QVariant value = W.metaObject()->property(source).read(&W);
        if (!emptyPicture(value) && value != p.read(copy))
            p.write(copy, value);
    }
    return copy;
}

} // namespace

QWidget* cloneControl(const QWidget& W)
{
    QWidget* copy = copyOne(W);
    // Breadth first with a queue of its own, each control copied into its parent's copy.
    std::vector<std::pair<const QWidget*, QWidget*>> pending{{&W, copy}};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto [from, to] = pending[i];
        for (QWidget* child : ownedControls(*from)) {
            QWidget* childCopy = copyOne(*child);
            childCopy->setObjectName(child->objectName());
            childCopy->setParent(to);
            childCopy->setVisible(!child->isHidden());
            pending.emplace_back(child, childCopy);
        }
    }
    return copy;
}

// ---- Focus chain ----

namespace {

// The controls of Parent that take the focus, in the order of the focus chain (Qt orders no
// others).
QList<QWidget*> focusOrder(QWidget& Parent)
{
    QList<QWidget*> controls = childControls(Parent);
    controls.removeIf([](const QWidget* w) { return w->focusPolicy() == Qt::NoFocus; });
    QList<QWidget*> result;
    // The chain is a ring through the whole window; a bound keeps a broken ring from looping.
    const qsizetype bound = Parent.window()->findChildren<QWidget*>().size() + 2;
    qsizetype steps = 0;
    for (QWidget* w = Parent.nextInFocusChain(); w && w != &Parent && steps < bound;
         w = w->nextInFocusChain(), ++steps)
        if (controls.contains(w) && !result.contains(w))
            result << w;
    for (QWidget* w : controls)
        if (!result.contains(w))
            result << w;
    return result;
}

} // namespace

int tabOrder(QWidget& W)
{
    QWidget* parent = W.isWindow() ? nullptr : W.parentWidget();
    return parent ? int(focusOrder(*parent).indexOf(&W)) : -1;
}

void setTabOrder(QWidget& W, int Value)
{
    QWidget* parent = W.isWindow() ? nullptr : W.parentWidget();
    if (!parent || W.focusPolicy() == Qt::NoFocus)
        return;
    QList<QWidget*> order = focusOrder(*parent);
    order.removeOne(&W);
    order.insert(std::clamp<qsizetype>(Value, 0, order.size()), &W);
    // Each goes after the one before it, the first after the parent: Qt moves no widget after
    // another when it is the first after the window, and orders only widgets that take the focus,
    // so the parent takes it for that while.
    const Qt::FocusPolicy policy = parent->focusPolicy();
    if (policy == Qt::NoFocus)
        parent->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(parent, order[0]);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    parent->setFocusPolicy(policy);
}

// ---- Typed characters ----

namespace {

// Refuses an edit that brings in a character outside the set; characters already there (the
// program set them) do not block typing others.
class CharFilter : public QValidator
{
public:
    CharFilter(const QString& Chars, QLineEdit* Edit) : QValidator(Edit), FChars(Chars), FBefore(Edit->text())
    {
        // The edit holds the changed text while it asks: the text before comes from here.
        connect(Edit, &QLineEdit::textChanged, this, [this](const QString& Text) { FBefore = Text; });
    }
    const QString& Chars() const { return FChars; }

    State validate(QString& Input, int&) const override
    {
        return foreign(Input) <= foreign(FBefore) ? Acceptable : Invalid;
    }

private:
    qsizetype foreign(const QString& Text) const
    {
        return std::count_if(Text.begin(), Text.end(), [this](QChar c) { return !FChars.contains(c); });
    }

    QString FChars;
    QString FBefore;
};

} // namespace

QString filterChars(const QLineEdit& Edit)
{
    auto* filter = dynamic_cast<const CharFilter*>(Edit.validator());
    return filter ? filter->Chars() : QString();
}

void setFilterChars(QLineEdit& Edit, const QString& Chars)
{
    const QValidator* old = Edit.validator();
    if (Chars.isEmpty()) {
        if (dynamic_cast<const CharFilter*>(old)) {
            Edit.setValidator(nullptr);
            delete old;
        }
        return;
    }
    Edit.setValidator(new CharFilter(Chars, &Edit));
    if (dynamic_cast<const CharFilter*>(old))
        delete old;
}

} // namespace kt_iformsrtti
