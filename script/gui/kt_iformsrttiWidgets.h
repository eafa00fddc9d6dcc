#pragma once

// The widgets Create makes for the script classes that no Qt class stands for: each is the
// nearest Qt control under a class of its own, which names the script class in its class info
// "ktClass", so that the control keeps its class's name (ClassName, is) and a copy of it is made
// of the same class. Part of unit kt_iformsrtti; other code includes script/gui/kt_iformsrtti.h.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>

namespace kt_iformsrtti {
// The script class Class was made for, when it is one of the classes below; "" for any other.
QString ownScriptClass(const QMetaObject& Class);
} // namespace kt_iformsrtti

// ---- Bases of controls: a plain control of the kind ----

class TktStyledControlWidget : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TStyledControl")
};

class TktWinControlWidget : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TWinControl")
};

// A control that shows a text.
class TktTextControlWidget : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TTextControl")
};

class TktCustomButtonWidget : public QPushButton
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TCustomButton")
};

class TktCustomTrackWidget : public QSlider
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TCustomTrack")
public:
    TktCustomTrackWidget() : QSlider(Qt::Horizontal) {}
};

class TktCustomEditWidget : public QLineEdit
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TCustomEdit")
};

class TktCustomListBoxWidget : public QListWidget
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TCustomListBox")
};

class TktCustomComboBoxWidget : public QComboBox
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TCustomComboBox")
};

// ---- Controls ----

// The part a user drags; Qt draws the thumbs of its sliders and scroll bars itself, so a thumb of
// its own is a plain control, as its ancestor TStyledControl makes.
class TktThumbWidget : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TThumb")
};

class TktCalloutPanelWidget : public QFrame
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TCalloutPanel")
};

// Tracks lie across, as the scripts' platform makes them.
class TktTrackWidget : public QSlider
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TTrack")
public:
    TktTrackWidget() : QSlider(Qt::Horizontal) {}
};

class TktBitmapTrackBarWidget : public QSlider
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TBitmapTrackBar")
public:
    TktBitmapTrackBarWidget() : QSlider(Qt::Horizontal) {}
};

class TktSmallScrollBarWidget : public QScrollBar
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TSmallScrollBar")
public:
    TktSmallScrollBarWidget() : QScrollBar(Qt::Horizontal) {}
};

// An on-off switch: a check box (Checked).
class TktSwitchWidget : public QCheckBox
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TSwitch")
};

// A busy indicator: a progress bar without a range, which Qt animates as one.
class TktAniIndicatorWidget : public QProgressBar
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TAniIndicator")
public:
    TktAniIndicatorWidget() { setRange(0, 0); }
};

class TktExpanderButtonWidget : public QToolButton
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TExpanderButton")
};

// A group with a check box that expands it (Checked). Collapsed, it hides its controls and shrinks
// to its title; expanded again, it shows the controls it hid and takes back its height. It starts
// expanded.
class TktExpanderWidget : public QGroupBox
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TExpander")
public:
    TktExpanderWidget()
    {
        setCheckable(true);
        setChecked(true);
        connect(this, &QGroupBox::toggled, this, &TktExpanderWidget::SetExpanded);
    }

private:
    void SetExpanded(bool Expanded)
    {
        if (Expanded) {
            for (const QPointer<QWidget>& w : FHidden)
                if (w)
                    w->show();
            FHidden.clear();
            resize(width(), FExpandedHeight);
            return;
        }
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(this)) {
                FHidden.append(w);
                w->hide();
            }
        FExpandedHeight = height();
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        resize(width(), style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this).top());
    }

    QList<QPointer<QWidget>> FHidden;
    int FExpandedHeight = 0;
};

// A label shows a picture as well as a text.
class TktImageControlWidget : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TImageControl")
};

class TktPathLabelWidget : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("ktClass", "TPathLabel")
};
