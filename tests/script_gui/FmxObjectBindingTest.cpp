// The members every visual object has (TFmxObject) on Qt widgets: children and their order,
// copies, lists, property animations and the members without effect, run as script lines in
// PascalScript and C++Script.

#include "tests/script_gui/GuiScriptTest.h"

#include "rtl/ObjectHandles.h"
#include "script/gui/kt_iformsrtti.h"
#include "tests/support/HangGuard.h"

#include <QColorDialog>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A host form "Form1": Button1, Button2, Button3, Panel1 (holding Label1) and Edit1, in that
// order; made anew for every case.
class FmxObjects : public GuiScriptTest
{
protected:
    FmxObjects() { rebuild(); }
    void addObjects() override
    {
        script.AddForm(form.get());
        if (extra)
            script.AddObject(extra->objectName(), extra);
    }

    void rebuild()
    {
        script.Clear(); // frees what the script took out of the old form
        form = std::make_unique<QDialog>();
        form->setObjectName("Form1");
        for (const char* name : {"Button1", "Button2", "Button3"})
            add<QPushButton>(form.get(), name);
        panel = add<QFrame>(form.get(), "Panel1");
        panel->setGeometry(10, 20, 120, 60);
        label = add<QLabel>(panel, "Label1");
        label->setText("Total");
        label->setGeometry(5, 6, 50, 20);
        add<QLineEdit>(form.get(), "Edit1");
    }

    template <class W> W* add(QWidget* Parent, const char* Name)
    {
        auto* w = new W(Parent);
        w->setObjectName(Name);
        return w;
    }

    // The names of Parent's controls, lowest first ("-" for one without a name).
    static std::string order(const QWidget& Parent)
    {
        QStringList names;
        for (QObject* child : Parent.children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                names << (w->objectName().isEmpty() ? QStringLiteral("-") : w->objectName());
        return names.join(u' ').toStdString();
    }

    std::unique_ptr<QDialog> form;
    QObject* extra = nullptr; // registered under its name beside the form
    QFrame* panel = nullptr;
    QLabel* label = nullptr;
};

TEST_F(FmxObjects, ChildrenMoveAmongTheirSiblingsAndBadArgumentsRaise)
{
    const std::string initial = "Button1 Button2 Button3 Panel1 Edit1";
    const struct
    {
        const char* Statements;
        const char* Result;
        const char* Expected;
        std::string Order; // of Form1's controls afterwards
    } cases[] = {
        {"", "IntToStr(Form1.Button3.Index) + IntToStr(Form1.Label1.Index)", "20", initial},
        {"Form1.Button2.Index := 0", "Form1.Button2.Index", "0", "Button2 Button1 Button3 Panel1 Edit1"},
        {"Form1.Button1.Index := 4", "Form1.Button1.Index", "4", "Button2 Button3 Panel1 Edit1 Button1"},
        {"Form1.Button1.Index := 5", "0", "raised EListError: List index out of bounds (5)", initial},
        {"Form1.Button1.Index := -1", "0", "raised EListError: List index out of bounds (-1)", initial},
        {"Form1.InsertObject(1, Form1.Label1)", "Form1.Label1.Index", "1",
         "Button1 Label1 Button2 Button3 Panel1 Edit1"},
        {"Form1.InsertObject(6, Form1.Label1)", "0", "raised EListError: List index out of bounds (6)", initial},
        {"Form1.AddObject(Form1.Label1)", "Form1.Label1.Index", "5", initial + " Label1"},
        {"Form1.Label1.Parent := Form1", "Form1.Label1.Index", "5", initial + " Label1"},
        {"Form1.AddObject(nil)", "0", "raised EInvalidHandle: A control is required", initial},
        {"Form1.Panel1.AddObject(Form1)", "0", "raised Exception: A control cannot be its own parent", initial},
        {"Form1.Exchange(Form1.Button1, Form1.Edit1)", "Form1.Edit1.Index", "0",
         "Edit1 Button2 Button3 Panel1 Button1"},
        {"Form1.Exchange(Form1.Button3, nil)", "0", "raised EInvalidHandle: A control is required", initial},
        // Not a child of the form: nothing happens.
        {"Form1.Exchange(Form1.Button1, Form1.Label1)", "Form1.Label1.Index", "0", initial},
        // Of the two RemoveObject, the name finds the one that takes an object.
        {"Form1.RemoveObject(Form1.Button3)", "Form1.Edit1.Index", "3", "Button1 Button2 Panel1 Edit1"},
        {"Form1.Edit1.BringToFront()", "Form1.Edit1.Index", "4", initial},
        {"Form1.Panel1.BringToFront()", "Form1.Panel1.Index", "4", "Button1 Button2 Button3 Edit1 Panel1"},
        {"Form1.Edit1.SendToBack()", "Form1.Edit1.Index", "0", "Edit1 Button1 Button2 Button3 Panel1"},
        // Not a child of the form: nothing happens.
        {"Form1.RemoveObject(Form1.Label1)", "Form1.Label1.Index", "0", initial},
        {"Form1.FindStyleResource('background')", "Form1.FindStyleResource('background')", "0", initial},
    };
    for (const char* syntax : kSyntaxes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + ": " + c.Statements);
            rebuild();
            EXPECT_EQ(outcome(syntax, QLatin1String(c.Statements), QLatin1String(c.Result)), c.Expected);
            EXPECT_EQ(order(*form), c.Order);
        }
}

TEST_F(FmxObjects, ListsClonesAndStreamMembers)
{
    const struct
    {
        const char* Statements;
        const char* Result;
        const char* Expected;
    } cases[] = {
        // The object first, then its controls, depth first.
        {"L := TList.Create; Form1.Panel1.AddObjectsToList(L)",
         "IntToStr(L.Count) + TFmxObject(L.Items[0]).Name + TFmxObject(L.Items[1]).Name", "2Panel1Label1"},
        {"L := TList.Create; Form1.AddObjectsToList(L)", "L.Count", "7"},
        {"Form1.AddObjectsToList(nil)", "0", "raised EInvalidHandle: A TList is required"},
        // A copy with the panel's size and a copy of its label, in no parent until one is set.
        {"C := Form1.Panel1.Clone(nil); N := C.Index; C.Parent := Form1",
         "IntToStr(N) + ' ' + IntToStr(C.Index) + ' ' + IntToStr(TControl(C).Width) + ' ' + C.ClassName", "-1 5 120 TPanel"},
        // Registered, without effect.
        {"S := TMemoryStream.Create; Form1.SaveToStream(S); Form1.SaveToBinStream(S); Form1.LoadFromStream(S); "
         "Form1.LoadFromBinStream(S); Form1.CloneChildFromStream(S)",
         "S.Size", "0"},
    };
    for (const char* syntax : kSyntaxes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + ": " + c.Statements);
            rebuild();
            EXPECT_EQ(outcome(syntax, QLatin1String(c.Statements), QLatin1String(c.Result),
                              {"L: TList", "C: TFmxObject", "N: Integer", "S: TMemoryStream"}),
                      c.Expected);
        }
}

// A copy has the stored Qt properties, list items and controls of its original (named as
// theirs), no name of its own and no parent; the script owns it until a parent takes it in.
TEST_F(FmxObjects, ACloneCopiesPropertiesItemsAndControls)
{
    auto* list = add<QListWidget>(panel, "ListBox1");
    list->addItems({"a", "b", "c"});
    list->setCurrentRow(2);
    label->setToolTip("tip");
    label->setEnabled(false);
    run(R"(begin
  Loose := Form1.Panel1.Clone(nil);
  Placed := Form1.Panel1.Clone(Form1);
  Placed.Parent := Form1;
end.)",
        "var Loose, Placed: TFmxObject;");
    auto* loose = qobject_cast<QFrame*>(rtl::ObjectHandles::qobject(value("Loose").toInt()));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->objectName(), QString());
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_FALSE(loose->isVisible());
    EXPECT_EQ(loose->size(), QSize(120, 60));
    auto* labelCopy = loose->findChild<QLabel*>("Label1");
    ASSERT_NE(labelCopy, nullptr);
    EXPECT_NE(labelCopy, label);
    EXPECT_EQ(labelCopy->text(), "Total");
    EXPECT_EQ(labelCopy->toolTip(), "tip");
    EXPECT_FALSE(labelCopy->isEnabled());
    EXPECT_EQ(labelCopy->geometry(), QRect(5, 6, 50, 20));
    auto* listCopy = loose->findChild<QListWidget*>("ListBox1");
    ASSERT_NE(listCopy, nullptr);
    EXPECT_EQ(listCopy->count(), 3);
    EXPECT_EQ(listCopy->item(2)->text(), "c");
    EXPECT_EQ(listCopy->currentRow(), 2);
    EXPECT_EQ(order(*form), "Button1 Button2 Button3 Panel1 Edit1 -");

    const QPointer<QWidget> looseAlive(loose);
    const QPointer<QObject> placed(rtl::ObjectHandles::qobject(value("Placed").toInt()));
    script.Clear();
    EXPECT_TRUE(looseAlive.isNull()) << "the script's copy goes with the script";
    EXPECT_FALSE(placed.isNull()) << "a copy the form took in stays with the form";
}

// A script frees the forms and controls it made; those of its host raise instead.
TEST_F(FmxObjects, FreeFreesWhatTheScriptMadeAndRefusesTheHostsControls)
{
    for (const char* syntax : kSyntaxes) {
        SCOPED_TRACE(syntax);
        rebuild();
        const std::string made = outcome(syntax,
                                         "F := TForm.CreateNew(nil); G := TForm.CreateNew(Form1); "
                                         "C := Form1.Panel1.Clone(nil); K1 := F; K2 := G; K3 := C; "
                                         "F.Free; G.Free; C.Free",
                                         "VarToStr(K1) + ' ' + VarToStr(K2) + ' ' + VarToStr(K3)",
                                         {"F: TForm", "G: TForm", "C: TFmxObject", "K1: Variant", "K2: Variant",
                                          "K3: Variant"});
        const QStringList handles = QString::fromStdString(made).split(u' ');
        ASSERT_EQ(handles.size(), 3) << made;
        for (const QString& h : handles)
            EXPECT_FALSE(rtl::ObjectHandles::isLive(h.toInt())) << h.toStdString();
        EXPECT_TRUE(form->findChildren<QDialog*>().isEmpty());
        EXPECT_EQ(outcome(syntax, "Form1.Button1.Free", "0"),
                  "raised Exception: Cannot free TButton: it belongs to its owner");
        EXPECT_EQ(order(*form), "Button1 Button2 Button3 Panel1 Edit1");
    }
}

// ---- Animations ----

TEST_F(FmxObjects, AnimateFloatWaitReturnsWithThePropertyAtItsNewValue)
{
    auto* slider = add<QSlider>(form.get(), "TrackBar1");
    slider->setRange(0, 100);
    const struct
    {
        const char* Statements;
        const char* Result;
        const char* Expected;
    } cases[] = {
        {"Form1.Button1.AnimateFloatWait('Width', 210, 0.05, 0, 0)", "Form1.Button1.Width", "210"},
        {"Form1.Button1.AnimateFloatWait('left', 33, 0.05, 2, 10)", "Form1.Button1.Left", "33"},
        // A Qt property, found without regard to case, whole numbers rounded.
        {"Form1.TrackBar1.AnimateFloatWait('VALUE', 70.4, 0.05, 1, 1)", "Form1.TrackBar1.Value", "70"},
        {"Form1.Button1.AnimateFloatWait('Nothing', 1, 0.05, 0, 0)", "0",
         "raised EPropertyError: Unknown property: Nothing"},
        {"Form1.Button1.AnimateFloatWait('Text', 1, 0.05, 0, 0)", "0",
         "raised EPropertyError: Property Text is no number"},
        {"Form1.Button1.AnimateColor('Width', claRed, 0.05, 0, 0)", "0",
         "raised EPropertyError: Property Width is no colour"},
    };
    for (const char* syntax : kSyntaxes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + ": " + c.Statements);
            form->findChild<QPushButton*>("Button1")->setGeometry(0, 0, 80, 30);
            slider->setValue(10);
            EXPECT_EQ(outcome(syntax, QLatin1String(c.Statements), QLatin1String(c.Result)), c.Expected);
        }
}

TEST_F(FmxObjects, AnimationsRunOnTheEventLoopAndStopWhereTheyAre)
{
    QPushButton* button = form->findChild<QPushButton*>("Button1");
    button->setGeometry(0, 0, 80, 30);
    run(R"(begin
  Form1.Button1.AnimateFloat('Width', 280, 0.2, 0, 0);
  Form1.Button1.AnimateFloat('Height', 90, 0.2, 0, 0);
  Form1.Button1.AnimateFloatDelay('Left', 50, 0.05, 0.1, 0, 0);
end.)");
    EXPECT_EQ(button->width(), 80) << "runs on the event loop, not in the call";
    // Width and Height run at once, Left after its delay.
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return button->geometry() == QRect(50, 0, 280, 90); }))
        << button->x() << ',' << button->y() << ' ' << button->width() << 'x' << button->height();

    run(R"(begin
  Form1.Button1.AnimateFloat('Width', 1000, 30, 0, 0);
end.)");
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return button->width() > 290; })) << button->width();
    run("begin Form1.Button1.StopPropertyAnimation('WIDTH'); end.");
    const int stopped = button->width();
    QTest::qWait(100);
    EXPECT_EQ(button->width(), stopped);
    EXPECT_LT(stopped, 1000);

    // A delayed animation stopped before its start never runs.
    run(R"(begin
  Form1.Button1.AnimateFloatDelay('Top', 40, 0.01, 0.05, 0, 0);
  Form1.Button1.StopPropertyAnimation('Top');
end.)");
    QTest::qWait(150);
    EXPECT_EQ(button->y(), 0);
}

TEST_F(FmxObjects, AnimateColorRunsOverAColourProperty)
{
    QColorDialog colors;
    colors.setObjectName("Colors");
    colors.setCurrentColor(Qt::black);
    extra = &colors;
    run("begin Colors.AnimateColor('CurrentColor', claLime, 0.05, 0, 0); end.");
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return colors.currentColor() == QColor(Qt::green); }))
        << colors.currentColor().name().toStdString();
}

// Terminate (a watchdog, a cancel button) ends the wait of a long animation at once. The animation
// takes a minute: a wait that Terminate did not end would run to its end, which the width shows.
TEST_F(FmxObjects, TerminateEndsTheWaitOfAnAnimation)
{
    QPushButton* button = form->findChild<QPushButton*>("Button1");
    button->setGeometry(0, 0, 80, 30);
    compile("begin Form1.Button1.AnimateFloatWait('Width', 5000, 60, 0, 0); Done := True; end.",
            "var Done: Boolean;");
    QTimer::singleShot(100, &script, [this] { script.Terminate(); });
    script.Execute();
    EXPECT_LT(button->width(), 5000) << "the wait ended before the animation did";
    EXPECT_EQ(text("Done"), "False") << "the script stops at its next statement";
    const int width = button->width();
    QTest::qWait(100);
    EXPECT_EQ(button->width(), width) << "the animation stops with the wait";
}

} // namespace
