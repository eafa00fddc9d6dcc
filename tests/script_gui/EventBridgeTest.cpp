// The bridges from host events to script procedures, with a stand-in for the script run: the
// procedure's parameters are real, its body is a callable of the test.

#include "script/gui/kt_ievents.h"
#include "script/kt_iclassesrtti.h"

#include "platform/MessageBox.h"
#include "rtl/Exception.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QWheelEvent>

using rtl::ObjectHandles;
using rtl::Variant;

namespace {

// A rectangle object for the paint bridge: what the core class bindings will hand over.
class TRectStandIn : public rtl::HandleTarget
{
public:
    explicit TRectStandIn(const QRectF& r) : Rect(r) {}
    QRectF Rect;
};

class Bridges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitializeGui();
        FSavedCaller = ktSetEventCaller([this](TktProcVariable* Proc, Variant& Params) {
            ++Calls;
            Seen.clear();
            for (int i = 0; Params.isArray() && i < Params.arrayLength(); ++i)
                Seen.push_back(Params.arrayGet(i));
            if (Body) {
                Proc->SetExecuting(true);
                struct Reset
                {
                    TktProcVariable* P;
                    ~Reset() { P->SetExecuting(false); }
                } reset{Proc};
                Body(Params);
            }
        });
        FSavedHook = ktSetEventErrorHook([this](const TktEventError& e) { Errors.push_back(e); });
    }
    void TearDown() override
    {
        ktSetEventCaller(FSavedCaller);
        ktSetEventErrorHook(FSavedHook);
    }

    // A procedure of the script with parameters of the given names (all Variant).
    TktProcVariable* addProc(const QString& Name, const QStringList& Params)
    {
        auto proc = std::make_unique<TktProcVariable>(Name, fvtVariant, QString(), &script, false);
        for (const QString& p : Params)
            proc->AddParam(std::make_unique<TktParamItem>(p, fvtVariant, QString(), false, true));
        TktProcVariable* raw = proc.get();
        script.Add(Name, std::move(proc));
        return raw;
    }

    // Assigns a procedure's name to an event member of Obj, as a script statement does.
    void assign(QObject* Obj, const QString& Event, const QString& Proc)
    {
        TktEventHelper member(Event, ktQtEventClass(Obj, Event));
        member.SetParentValue(Variant(ObjectHandles::handleOf(Obj)));
        member.SetProgram(&script);
        member.SetValue(Variant(Proc));
    }

    // Frees every bridge the script owns, as the script's Clear does.
    void freeBridges()
    {
        for (int i = script.Count() - 1; i >= 0; --i)
            if (dynamic_cast<TktCustomEvent*>(script.Items(i)))
                script.Remove(script.Items(i));
    }

    static void sendKey(QWidget* W, int Key, const QString& Text)
    {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QCoreApplication::sendEvent(W, &press);
    }

    TktScript script;
    int Calls = 0;
    std::vector<Variant> Seen;
    std::function<void(Variant& Params)> Body;
    std::vector<TktEventError> Errors;

private:
    TktEventCaller FSavedCaller;
    TktEventErrorHook FSavedHook;
};

} // namespace

TEST_F(Bridges, ButtonClickCallsTheProcedureWithTheSenderUntilDisconnected)
{
    addProc("Button1Click", {"Sender"});
    QPushButton button;
    assign(&button, "OnClick", "Button1Click");
    button.click();
    ASSERT_EQ(Calls, 1);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0], Variant(ObjectHandles::handleOf(&button)));

    // A second assignment replaces the first connection; "0" disconnects.
    addProc("Other", {"Sender"});
    assign(&button, "onclick", "Other");
    button.click();
    EXPECT_EQ(Calls, 2);
    assign(&button, "OnClick", "0");
    button.click();
    EXPECT_EQ(Calls, 2);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(Bridges, TheHostConnectsByNameAndWrongNamesAreRefused)
{
    addProc("Clicked", {"Sender"});
    script.Add("NotAProc", std::make_unique<TktVariable>("NotAProc", fvtInt, "Integer"));
    QPushButton button;
    EXPECT_TRUE(ktSetHostEvent(&button, "OnClick", &script, "Clicked"));
    button.click();
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(ktSetHostEvent(&button, "OnNoSuchEvent", &script, "Clicked"));
    try {
        ktSetHostEvent(&button, "OnClick", &script, "NotAProc");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), "Event handler must be a procedure");
    }
    // A bridge of the wrong class is refused before anything changes.
    TktCloseQueryEvent wrong(0, nullptr);
    EXPECT_THROW(ktConnectQtEvent(&button, "OnClick", &wrong), rtl::EConvertError);
    button.click();
    EXPECT_EQ(Calls, 2);
}

TEST_F(Bridges, KeyWrittenBackSwallowsOrReplacesTheKey)
{
    addProc("Edit1KeyDown", {"Sender", "Key", "KeyChar", "Shift"});
    QLineEdit edit;
    assign(&edit, "OnKeyDown", "Edit1KeyDown");

    sendKey(&edit, Qt::Key_A, "a"); // untouched: delivered
    ASSERT_EQ(Seen.size(), 4u);
    EXPECT_EQ(Seen[1], Variant(int('A')));
    EXPECT_EQ(Seen[2], Variant("a"));
    EXPECT_EQ(Seen[3], Variant(0));
    EXPECT_EQ(edit.text(), "a");

    Body = [](Variant& p) { p.arrayPut(1, Variant(0)); }; // Key := 0 swallows
    sendKey(&edit, Qt::Key_B, "b");
    EXPECT_EQ(edit.text(), "a");

    Body = [](Variant& p) { p.arrayPut(2, Variant("z")); }; // another character is delivered instead
    sendKey(&edit, Qt::Key_C, "c");
    EXPECT_EQ(edit.text(), "az");
    EXPECT_EQ(Calls, 3);

    Body = [](Variant& p) { p.arrayPut(1, Variant("x")); }; // no number: reported, key delivered as is
    sendKey(&edit, Qt::Key_D, "d");
    EXPECT_EQ(edit.text(), "azd");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].ProcName, "Edit1KeyDown");
    EXPECT_EQ(Errors[0].ClassName, "EVariantTypeCastError");

    // A key code beyond 16 bits is the variant overflow error; nothing is written back.
    Body = [](Variant& p) {
        p.arrayPut(1, Variant(70000));
        p.arrayPut(2, Variant("q"));
    };
    sendKey(&edit, Qt::Key_E, "e");
    EXPECT_EQ(edit.text(), "azde");
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[1].ClassName, "EVariantOverflowError");
    EXPECT_EQ(Errors[1].Message, "Overflow while converting variant of type (Integer) into type (Word)");
}

TEST_F(Bridges, CloseQueryAndCloseActionDecideWhetherTheWindowCloses)
{
    addProc("FormCloseQuery", {"Sender", "CanClose"});
    addProc("FormClose", {"Sender", "Action"});
    QWidget form;
    form.show();
    assign(&form, "OnCloseQuery", "FormCloseQuery");
    assign(&form, "OnClose", "FormClose");

    Body = [](Variant& p) {
        if (p.arrayLength() == 2 && p.arrayGet(1).isBool())
            p.arrayPut(1, Variant(false));
    };
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Calls, 1); // OnClose is not asked once the query refuses

    Body = [](Variant& p) {
        if (!p.arrayGet(1).isBool())
            p.arrayPut(1, Variant(int(caNone)));
    };
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Seen[1], Variant(int(caHide))); // the action offered

    Body = nullptr;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());

    // caFree closes; the form belongs to its host, which did not ask for deletion on close.
    Body = [](Variant& p) {
        if (!p.arrayGet(1).isBool())
            p.arrayPut(1, Variant(int(caFree)));
    };
    form.show();
    EXPECT_TRUE(form.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Bridges, AnExceptionOfTheProcedureGoesToTheErrorHookAndNotThroughQt)
{
    addProc("Boom", {"Sender"});
    QPushButton button;
    assign(&button, "OnClick", "Boom");
    Body = [](Variant&) { throw rtl::EConvertError("'x' is not a valid integer value"); };
    EXPECT_NO_THROW(button.click());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].ProcName, "Boom");
    EXPECT_EQ(Errors[0].ClassName, "EConvertError");
    EXPECT_EQ(Errors[0].Message, "'x' is not a valid integer value");

    // Without a hook of its own the host sees the message in an error box.
    ktSetEventErrorHook(nullptr);
    std::vector<platform::MessageBoxRequest> boxes;
    platform::ScopedMessageBoxHook boxHook([&](const platform::MessageBoxRequest& r) {
        boxes.push_back(r);
        return mrOk;
    });
    Body = [](Variant&) { throw std::runtime_error("not ours"); };
    EXPECT_NO_THROW(button.click());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, mtError);
    EXPECT_EQ(boxes[0].Text, "not ours");
}

TEST_F(Bridges, AFreedBridgeOrAFreedWidgetDoesNothing)
{
    addProc("Button1Click", {"Sender"});
    auto button = std::make_unique<QPushButton>();
    assign(button.get(), "OnClick", "Button1Click");
    freeBridges(); // the button keeps its connection
    button->click();
    EXPECT_EQ(Calls, 0);

    // The other way round: the widget goes first, the bridge stays with the script.
    addProc("Again", {"Sender"});
    assign(button.get(), "OnClick", "Again");
    button.reset();
    freeBridges();
    EXPECT_EQ(Calls, 0);
}

TEST_F(Bridges, AnEventOfARunningProcedureIsDropped)
{
    addProc("Button1Click", {"Sender"});
    QPushButton button;
    assign(&button, "OnClick", "Button1Click");
    Body = [&](Variant&) { button.click(); }; // the procedure clicks its own button
    button.click();
    EXPECT_EQ(Calls, 1);
}

TEST_F(Bridges, MouseValuesAndAHandlerWithFewerParameters)
{
    addProc("Down", {"Sender", "Button", "Shift", "X", "Y"});
    addProc("WheelOnly", {"Sender"});
    QWidget w;
    w.resize(100, 100);
    assign(&w, "OnMouseDown", "Down");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12.5, 7), QPointF(12.5, 7), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&w, &press);
    ASSERT_EQ(Seen.size(), 5u);
    EXPECT_EQ(Seen[1], Variant(int(mbRight)));
    EXPECT_EQ(Seen[2], Variant(int(ssShift | ssRight)));
    EXPECT_EQ(Seen[3], Variant(12.5));
    EXPECT_EQ(Seen[4], Variant(7.0));

    // A handler declared with only Sender gets only Sender; Handled stays False.
    assign(&w, "OnMouseWheel", "WheelOnly");
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.ignore();
    QCoreApplication::sendEvent(&w, &wheel);
    EXPECT_EQ(Seen.size(), 1u);
    EXPECT_TRUE(Errors.empty());

    // Handled := True ends the wheel event.
    addProc("Wheel", {"Sender", "Shift", "WheelDelta", "Handled"});
    assign(&w, "OnMouseWheel", "Wheel");
    Body = [](Variant& p) { p.arrayPut(3, Variant(true)); };
    wheel.ignore();
    QCoreApplication::sendEvent(&w, &wheel);
    ASSERT_EQ(Seen.size(), 4u);
    EXPECT_EQ(Seen[2], Variant(120));
    EXPECT_EQ(Seen[3], Variant(false));
    EXPECT_TRUE(wheel.isAccepted());
}

TEST_F(Bridges, ReflectedHostsGetTheEventsExactSignature)
{
    TktProcVariable* proc = addProc("KeyDown", {"Sender", "Key", "KeyChar", "Shift"});
    TktKeyEvent bridge(0, proc);
    std::any method = bridge.GetMethod();
    auto* fn = std::any_cast<TktKeyEvent::Method>(&method);
    ASSERT_NE(fn, nullptr);
    Body = [](Variant& p) {
        p.arrayPut(1, Variant(13));
        p.arrayPut(2, Variant(""));
    };
    uint16_t key = 'A';
    QChar ch('a');
    (*fn)(nullptr, key, ch, ssCtrl);
    EXPECT_EQ(key, 13);
    EXPECT_TRUE(ch.isNull());
    EXPECT_EQ(Seen[0], Variant(0)); // nil sender
    EXPECT_EQ(Seen[3], Variant(int(ssCtrl)));

    // A key without a character: KeyChar is the one-character text #0 and comes back unchanged.
    Body = nullptr;
    key = 37;
    ch = QChar();
    (*fn)(nullptr, key, ch, 0);
    EXPECT_EQ(Seen[2], Variant(QString(QChar(0))));
    EXPECT_EQ(Seen[2].stringValue().size(), 1);
    EXPECT_EQ(key, 37);
    EXPECT_TRUE(ch.isNull());

    // Only the low eight bits of the shift state reach the script.
    TktProcVariable* move = addProc("Move", {"Sender", "Shift", "X", "Y"});
    TktMouseMoveEvent moveBridge(0, move);
    moveBridge.DoEvent(0, ssCommand | ssAlt, 1.5f, 2.0f);
    EXPECT_EQ(Seen[1], Variant(int(ssAlt)));
}

TEST_F(Bridges, PaintAndDragObjectsLiveForOneCall)
{
    std::vector<std::pair<int, QRectF>> rects;
    auto startUpRect = ktEventWrappers().Rect;
    ktEventWrappers().Rect = [](const QRectF& r) { return std::make_unique<TRectStandIn>(r); };
    TktProcVariable* paint = addProc("Paint", {"Sender", "Canvas", "ARect"});
    Body = [&](Variant& p) {
        const int h = p.arrayGet(2).toInt();
        rects.emplace_back(h, ObjectHandles::objectAs<TRectStandIn>(h)->Rect);
    };
    TktOnPaintEvent bridge(0, paint);
    bridge.DoEvent(0, 0, QRectF(1, 2, 30, 40));
    ktEventWrappers().Rect = startUpRect;
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].second, QRectF(1, 2, 30, 40));
    EXPECT_FALSE(ObjectHandles::isLive(rects[0].first)); // freed after the call

    // Drag over: the handler sees the drag object with its files and sets Accept (fourth parameter).
    TktProcVariable* over = addProc("Over", {"Sender", "Data", "Point", "Accept"});
    TktDragOverEvent overBridge(0, over);
    QStringList files;
    Body = [&](Variant& p) {
        auto* d = ObjectHandles::objectAs<TktDragObject>(p.arrayGet(1).toInt());
        files << d->Files().Strings(0);
        EXPECT_EQ(d->Data(), Variant("text"));
        // The point as the start-up's wrapper.
        EXPECT_EQ(ObjectHandles::objectAs<TktPointF>(p.arrayGet(2).toInt())->GetRect(), QPointF(3, 4));
        p.arrayPut(3, Variant(true));
    };
    bool accept = false;
    overBridge.DoEvent(0, TDragObject{0, {"/tmp/a.txt"}, Variant("text")}, QPointF(3, 4), accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(files, QStringList{"/tmp/a.txt"});
}

TEST(DragObject, FilesGoBackIntoTheRecord)
{
    TktDragObject d(TDragObject{7, {"a", "b"}, Variant()});
    EXPECT_EQ(d.Source(), 7);
    d.Files().Add("c");
    EXPECT_EQ(d.GetRect().Files, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(d.GetRectP()->Source, 7);
    EXPECT_EQ(d.GetStringList()->Count(), 3);
    EXPECT_NE(TktDragObject::staticClassInfo().FindProperty("Files"), nullptr);
}

TEST(VirtualKeys, QtKeysMapToVirtualKeyCodesAndBack)
{
    const struct
    {
        int Qt;
        bool Keypad;
        uint16_t Vk;
    } cases[] = {{Qt::Key_A, false, 65},      {Qt::Key_5, false, 53},      {Qt::Key_5, true, 101},
                 {Qt::Key_Return, false, 13}, {Qt::Key_Escape, false, 27}, {Qt::Key_Left, false, 37},
                 {Qt::Key_F12, false, 123},   {Qt::Key_Delete, false, 46}, {Qt::Key_Plus, true, 107}};
    for (const auto& c : cases) {
        EXPECT_EQ(ktVirtualKeyOf(c.Qt, c.Keypad), c.Vk) << c.Qt;
        EXPECT_EQ(ktQtKeyOf(c.Vk), c.Qt) << c.Vk;
    }
    EXPECT_EQ(ktVirtualKeyOf(Qt::Key_unknown), 0);
}

TEST_F(Bridges, QtPaintAndDropReachTheirHandlers)
{
    // OnPaint runs after the widget's own painting, with a canvas over a painter on the widget.
    int painters = 0;
    ktEventWrappers().Canvas = [&](QPainter& p) {
        painters += p.isActive() ? 1 : 0;
        return std::make_unique<TRectStandIn>(QRectF());
    };
    ktEventWrappers().Rect = [](const QRectF& r) { return std::make_unique<TRectStandIn>(r); };
    addProc("Paint", {"Sender", "Canvas", "ARect"});
    QRectF seenRect;
    Body = [&](Variant& p) {
        EXPECT_NE(p.arrayGet(1), Variant(0));
        seenRect = ObjectHandles::objectAs<TRectStandIn>(p.arrayGet(2).toInt())->Rect;
    };
    QWidget w;
    w.resize(50, 30);
    assign(&w, "OnPaint", "Paint");
    w.grab();
    ktEventWrappers() = TktEventWrappers();
    EXPECT_GE(Calls, 1);
    EXPECT_GE(painters, 1);
    EXPECT_EQ(seenRect, QRectF(0, 0, 50, 30));

    // A drag entering the widget hands over the dragged files.
    addProc("Enter", {"Sender", "Data", "Point"});
    QStringList files;
    Body = [&](Variant& p) {
        files << ObjectHandles::objectAs<TktDragObject>(p.arrayGet(1).toInt())->Files().Text();
    };
    assign(&w, "OnDragEnter", "Enter");
    EXPECT_TRUE(w.acceptDrops());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/x.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_EQ(files, QStringList{"/tmp/x.txt\n"});
    EXPECT_TRUE(enter.isAccepted());
}
