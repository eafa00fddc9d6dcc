// The core class bindings: string lists, lists, streams, components, the objects a script owns
// and what a dead handle or a bad index does inside a script.

#include "ScriptTestSupport.h"

#include "rtl/Reflection.h"
#include "rtl/ReflectionCollection.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_init.h"
#include "script/kt_iinterpreter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A host object keeping a list of its own as a published property.
class Keeper : public rtl::Persistent
{
    // The class info this declares is the staticClassInfo defined below, which is what AddClass
    // registers with the script.
    RTL_DECLARE_CLASS(Keeper)
public:
    // The getter is const but hands out a writable list, so the script's K.Lines.Add reaches
    // FLines itself; the test checks this as "x,y".
    rtl::StringList* Lines() const { return &FLines; }
    // mutable is what lets the const Lines() return a non-const pointer to it.
    mutable rtl::StringList FLines;
};

// Built once, on first call, as a function-local static: the script sees the class as TKeeper,
// derived from Persistent, with Lines published as a string-list property.
const rtl::ClassInfo& Keeper::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<Keeper>(QStringLiteral("TKeeper"), &rtl::Persistent::staticClassInfo())
            .stringList(QStringLiteral("Lines"), &Keeper::Lines)
            .build();
    return info;
}

// Fixture shared by every test here: each test gets a fresh script that has the RTTI, so the texts
// can use TStringList, TList, the streams and the other registered classes without adding them
// first.
class ClassesBinding : public ::testing::Test
{
protected:
    // ktInitialize runs before AddRTTI, so the runtime is set up before any class is handed to the
    // script.
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
    }
    // Runs a PascalScript text; a compile failure fails the test.
    void run(const char* text)
    {
        scripttest::compileOrFail(script, "PascalScript", text);
        script.Execute();
    }
    // Reads a script variable after Execute; object variables come back as integer handles, which
    // later tests compare with ktHandleOf and ObjectHandles.
    rtl::Variant var(const char* name) { return script.Variables(QLatin1String(name)); }

    // One script serves the whole test; loops call Clear between cases so each case compiles and
    // runs on its own.
    TktScript script;
};

TEST_F(ClassesBinding, StringListSortsFindsAndKnowsItsClass)
{
    // Trace: L holds b,a; Sorted reorders it to a,b, so Find('b') succeeds with i = 1. M starts as
    // b,a from CommaText, Values['k'] appends k=v, and M[0] replaces b with A, giving A,a,k=v,
    // where IndexOfName('k') is 2.
    run("var L, M: TStrings; i: Integer; found: Boolean; cls, txt: String; n: Integer;\n"
        "begin\n"
        "  L := TStringList.Create;\n"
        "  L.Add('b'); L.Add('a');\n"
        "  TStringList(L).Sorted := True;\n"
        "  found := TStringList(L).Find('b', i);\n"
        "  cls := L.ClassName;\n"
        "  M := TStringList.Create;\n"
        "  M.CommaText := 'b,a';\n"
        "  M.Values['k'] := 'v';\n"
        "  M[0] := 'A';\n"
        "  txt := M.CommaText;\n"
        "  n := M.IndexOfName('k');\n"
        "  L.Free; M.Free;\n"
        "end.");
    EXPECT_TRUE(var("found").toBool());
    EXPECT_EQ(var("i").toInt(), 1);
    EXPECT_EQ(var("cls").toString(), QStringLiteral("TStringList"));
    EXPECT_EQ(var("txt").toString(), QStringLiteral("A,a,k=v"));
    EXPECT_EQ(var("n").toInt(), 2);
}

TEST_F(ClassesBinding, ListOfObjectsAndItsIndexErrorIsCatchable)
{
    // Trace: Add, Add and Insert(0, b) give b,a,b, so IndexOf(a) is 1. Remove drops only the first
    // b and returns its old index 0, leaving a,b with Count 2. L[5] then raises an index error
    // that the script's except block catches.
    run("var L: TList; a, b: TObject; n, i, r: Integer; msg: String;\n"
        "begin\n"
        "  L := TList.Create; a := TStringList.Create; b := TStringList.Create;\n"
        "  L.Add(a); L.Add(b); L.Insert(0, b);\n"
        "  i := L.IndexOf(a);\n"
        "  r := L.Remove(b);\n"
        "  n := L.Count;\n"
        "  try a := L[5]; except msg := ExceptionMessage; end;\n"
        "  L.Free; a.Free; b.Free;\n"
        "end.");
    EXPECT_EQ(var("i").toInt(), 1);
    EXPECT_EQ(var("r").toInt(), 0);
    EXPECT_EQ(var("n").toInt(), 2);
    EXPECT_EQ(var("msg").toString(), QStringLiteral("List index out of bounds (5)"));
}

TEST_F(ClassesBinding, DeadHandleRaisesInsideTheScript)
{
    // Free does not clear L, so L still holds the freed handle; using it raises EInvalidHandle
    // inside the script, where try/except can catch it.
    run("var L: TStringList; msg: String; n: Integer;\n"
        "begin\n"
        "  L := TStringList.Create;\n"
        "  L.Free;\n"
        "  try n := L.Count; except msg := ExceptionClassName; end;\n"
        "end.");
    EXPECT_EQ(var("msg").toString(), QStringLiteral("EInvalidHandle"));
}

// Read and Write move one byte per character and stay inside the text and the stream.
TEST_F(ClassesBinding, StreamReadAndWriteStayInBounds)
{
    // writeCount and readCount go to Write and Read as their counts; written is both Write's
    // result and the stream's Size afterwards; readBack is the whole of buf after Read.
    struct Case
    {
        const char* text;
        int writeCount;
        int readCount;
        int written;
        const char* readBack;
    } cases[] = {
        {"abc", 3, 3, 3, "abc"},
        {"abc", 10, 10, 3, "abc"}, // never past the text, never more than the stream holds
        {"abc", 2, 5, 2, "ab"},
        {"abc", -1, 3, 0, ""},     // a negative count moves nothing
        {"abc", 3, -4, 3, ""},
        {"\xc3\xa9x", 2, 2, 2, "\xc3\xa9x"}, // Latin-1: one byte per character
    };
    for (const Case& c : cases) {
        // The inputs are set as script variables before each compile, so the same text serves
        // every case.
        script.SetVariables(QStringLiteral("src"), rtl::Variant(QString::fromUtf8(c.text)));
        script.SetVariables(QStringLiteral("wc"), rtl::Variant(c.writeCount));
        script.SetVariables(QStringLiteral("rc"), rtl::Variant(c.readCount));
        // buf starts as 'zzzz' so the checks show that Read replaces the whole string rather than
        // filling it in place: when Read is given -4, buf ends up empty, not 'zzzz'.
        run("var S: TMemoryStream; buf: String; w, r, size: Integer;\n"
            "begin\n"
            "  S := TMemoryStream.Create;\n"
            "  w := S.Write(src, wc);\n"
            "  size := S.Size;\n"
            "  S.Position := 0;\n"
            "  buf := 'zzzz';\n"
            "  r := S.Read(buf, rc);\n"
            "  S.Free;\n"
            "end.");
        // The trace is added after run but still labels every EXPECT below it with the case's
        // text.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(var("w").toInt(), c.written);
        EXPECT_EQ(var("size").toInt(), c.written);
        EXPECT_EQ(var("buf").toString(), QString::fromUtf8(c.readBack));
        // Read's result must equal the length of what it put in buf; for example, writing 2 and
        // then reading 5 gives "ab" and 2.
        EXPECT_EQ(var("r").toInt(), var("buf").toString().size());
        // Clear before the next case; that case sets its inputs again before it compiles.
        script.Clear();
    }
}

// A memory stream's position may pass its end: seeking there allocates nothing and reading there
// reads nothing; the stream keeps its size until a write.
TEST_F(ClassesBinding, MemoryStreamSeeksPastItsEndWithoutGrowing)
{
    struct Case
    {
        const char* statement;
        // Kept as qint64 and compared through toInt64 so the wrapped negative value in the last
        // case compares exactly.
        qint64 position; // as Position reads it (a Longint)
    } cases[] = {
        {"S.Seek(10, soFromBeginning)", 10},
        {"S.Seek(7, soFromEnd)", 10},
        {"S.Position := 2147483647", 2147483647},
        {"S.Seek(2147483647, soFromBeginning)", 2147483647},
        {"S.Seek(2147483647, soFromCurrent)", -2147483646}, // 3 + 2147483647 wraps in a Longint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // The finished text is held in a named QByteArray so that constData stays valid while run
        // compiles it.
        const QByteArray text = QStringLiteral("var S: TMemoryStream; buf: String; p, size, r: Integer;\n"
                                               "begin\n"
                                               "  S := TMemoryStream.Create;\n"
                                               "  S.Write('abc', 3);\n"
                                               "  %1;\n"
                                               "  p := S.Position; size := S.Size;\n"
                                               "  buf := 'zz';\n"
                                               "  r := S.Read(buf, 5);\n"
                                               "  S.Free;\n"
                                               "end.")
                                    .arg(QLatin1String(c.statement))
                                    .toUtf8();
        run(text.constData());
        EXPECT_EQ(var("p").toInt64(), c.position);
        EXPECT_EQ(var("size").toInt(), 3);
        EXPECT_EQ(var("r").toInt(), 0);
        // Even at a position far past the end, Read returns 0 and leaves buf empty rather than
        // 'zz'.
        EXPECT_EQ(var("buf").toString(), QString());
        script.Clear();
    }
}

// Only a write fills the gap behind the end, with zero bytes, and the memory budget bounds it with an
// error the script can catch. A stream saved into itself appends its own bytes.
TEST_F(ClassesBinding, MemoryStreamWriteFillsTheGapWithinTheBudget)
{
    // Long enough that doubling it moves the bytes.
    const QString long4000(4000, QLatin1Char('q'));
    // Handed in as a variable; the script writes it, then saves the stream into itself.
    script.SetVariables(QStringLiteral("long4000"), rtl::Variant(long4000));
    // Trace: abc, then a seek to 6 and a write of xy, gives a size of 8 with bytes 3 to 5 zero. A
    // write at 2147483647 would need about 2 GB, so it raises EOutOfMemory and the size stays 8.
    // After Clear, 4000 bytes saved into the same stream make 8000, so asking Read for 9000 gets
    // 8000.
    run("var S: TMemoryStream; buf, all, cls: String; w, size, size2: Integer;\n"
        "begin\n"
        "  S := TMemoryStream.Create;\n"
        "  S.Write('abc', 3);\n"
        "  S.Seek(6, soFromBeginning);\n"
        "  w := S.Write('xy', 2);\n"
        "  size := S.Size;\n"
        "  S.Position := 0;\n"
        "  S.Read(buf, 8);\n"
        "  S.Seek(2147483647, soFromBeginning);\n"
        "  try S.Write('x', 1); except cls := ExceptionClassName; end;\n"
        "  size2 := S.Size;\n"
        "  S.Clear;\n"
        "  S.Write(long4000, 4000);\n"
        "  S.SaveToStream(S);\n"
        "  S.Position := 0;\n"
        "  S.Read(all, 9000);\n"
        "  S.Free;\n"
        "end.");
    EXPECT_EQ(var("w").toInt(), 2);
    EXPECT_EQ(var("size").toInt(), 8);
    // The length is given explicitly because the zero bytes inside would end a plain C string
    // early.
    EXPECT_EQ(var("buf").toString(), QString::fromLatin1("abc\0\0\0xy", 8));
    EXPECT_EQ(var("cls").toString(), QStringLiteral("EOutOfMemory"));
    EXPECT_EQ(var("size2").toInt(), 8);
    EXPECT_EQ(var("all").toString(), long4000 + long4000);
}

TEST_F(ClassesBinding, FileStreamAndStringListFiles)
{
    // The directory and the file in it are removed when dir goes out of scope at the end of the
    // test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    script.SetVariables(QStringLiteral("path"), rtl::Variant(path));
    // Seven bytes split at the line feed into two lines; Seek(-3, soFromEnd) on size 7 returns
    // position 4, where the last three bytes, "two", begin.
    run("var F: TFileStream; M: TMemoryStream; L: TStringList; n, p: Integer; buf: String;\n"
        "begin\n"
        "  F := TFileStream.Create(path, fmCreate);\n"
        "  F.Write('one' + #10 + 'two', 7);\n"
        "  F.Free;\n"
        "  L := TStringList.Create;\n"
        "  L.LoadFromFile(path);\n"
        "  n := L.Count;\n"
        "  M := TMemoryStream.Create;\n"
        "  M.LoadFromFile(path);\n"
        "  p := M.Seek(-3, soFromEnd);\n"
        "  M.Read(buf, 3);\n"
        "  M.Free; L.Free;\n"
        "end.");
    EXPECT_EQ(var("n").toInt(), 2);
    EXPECT_EQ(var("p").toInt(), 4);
    EXPECT_EQ(var("buf").toString(), QStringLiteral("two"));
}

TEST_F(ClassesBinding, ListPropertyIsTheOwnersOwnAndDiesWithIt)
{
    // Held in a unique_ptr so the test can destroy the keeper partway through while the script
    // still holds a handle to its list.
    auto keeper = std::make_unique<Keeper>();
    keeper->FLines.Add(QStringLiteral("x"));
    // TKeeper is registered under the script's TPersistent, since it derives from Persistent.
    script.AddClass(&Keeper::staticClassInfo(), QStringLiteral("TPersistent"));
    script.AddObject(QStringLiteral("K"), keeper.get());
    // L is a script global, so the handle to K.Lines is still there for the later UseIt call.
    run("var L: TStrings; n: Integer; msg: String;\n"
        "procedure UseIt;\n"
        "begin try L.Add('z'); except msg := ExceptionClassName; end; end;\n"
        "begin\n"
        "  n := K.Lines.Count;\n"
        "  K.Lines.Add('y');\n"
        "  L := K.Lines;\n"
        "end.");
    EXPECT_EQ(var("n").toInt(), 1);
    EXPECT_EQ(keeper->FLines.CommaText(), QStringLiteral("x,y"));

    // Destroying the keeper also destroys FLines, so the handle in L now points to a dead object.
    keeper.reset();
    // UseIt runs as its own call after the main block has finished; it is passed an empty Variant.
    script.CallFunction(QStringLiteral("UseIt"), rtl::Variant());
    EXPECT_EQ(var("msg").toString(), QStringLiteral("EInvalidHandle"));
}

TEST_F(ClassesBinding, ComponentsTakeTheirOwnerAndObjectsCreatedAreFreedWithTheScript)
{
    // The owner belongs to the test and outlives the inner script, so the checks after the block
    // show what the script's destruction leaves alone.
    rtl::Component owner(nullptr);
    const std::size_t before = rtl::ObjectHandles::size();
    {
        TktScript s;
        s.AddRTTI();
        s.AddObject(QStringLiteral("Own"), &owner);
        scripttest::compileOrFail(s, "PascalScript",
                                  "var C: TComponent; L: TStringList; o: TComponent;\n"
                                  "begin C := TComponent.Create(Own); o := C.Owner; L := TStringList.Create; end.");
        s.Execute();
        EXPECT_EQ(owner.ComponentCount(), 1);
        // C.Owner comes back as the same handle number that ktHandleOf gives for the host's owner
        // object.
        EXPECT_EQ(s.Variables(QStringLiteral("o")).toInt(), ktHandleOf(&owner));
        const TktInstance list = s.Variables(QStringLiteral("L")).toInt();
        EXPECT_TRUE(rtl::ObjectHandles::isLive(list));
        // Clear frees the TStringList the script created; the TComponent stays, because Own holds
        // it.
        s.Clear();
        EXPECT_FALSE(rtl::ObjectHandles::isLive(list)); // the script's Clear frees what it made
    }
    EXPECT_EQ(owner.ComponentCount(), 1); // the owner keeps its component
    (void)before;
}

TEST_F(ClassesBinding, FreeingWhatAnotherObjectKeepsRaises)
{
    // The factory lambda makes each item the collection adds; Add here makes the single item at
    // index 0.
    rtl::Collection collection([] { return std::make_unique<rtl::CollectionItem>(); });
    collection.Add();
    script.AddObject(QStringLiteral("Coll"), &collection);
    run("var msg, msg2: String; n: Integer;\n"
        "begin\n"
        "  n := Coll.Count;\n"
        "  try Coll[0].Free; except msg := ExceptionMessage; end;\n"
        "  try Coll[3]; except msg2 := ExceptionMessage; end;\n"
        "end.");
    EXPECT_EQ(var("n").toInt(), 1);
    // The item belongs to the collection, so Free raises instead of destroying it; Count stays 1,
    // as the check after the out-of-range read shows.
    EXPECT_EQ(var("msg").toString(), QStringLiteral("Cannot free TCollectionItem: it belongs to its owner"));
    EXPECT_EQ(var("msg2").toString(), QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(collection.Count(), 1);
}

// A script makes plain objects and the geometry wrappers itself (all zero), to hand to members
// that take them; each is the script's, freed by Free or with the script.
TEST_F(ClassesBinding, AScriptMakesObjectsAndGeometryWrappers)
{
    struct Case
    {
        const char* Pascal;
        const char* Cpp;
        const char* Expected;
    } cases[] = {
        {"O := TObject.Create; s := O.ClassName; O.Free;", "O = TObject.Create; s = O.ClassName; O.Free;", "TObject"},
        {"R := TktRectF.Create; s := FloatToStr(R.Right); R.Left := 1.5; R.Bottom := 4;"
         " s := s + ',' + FloatToStr(R.Left) + ',' + FloatToStr(R.Bottom) + R.ClassName;",
         "R = TktRectF.Create; s = FloatToStr(R.Right); R.Left = 1.5; R.Bottom = 4;"
         " s = s + \",\" + FloatToStr(R.Left) + \",\" + FloatToStr(R.Bottom) + R.ClassName;",
         "0,1.5,4TktRectF"},
        {"P := TktPointF.Create; P.pX := 2; P.pY := 3; s := FloatToStr(P.pX * P.pY);",
         "P = TktPointF.Create; P.pX = 2; P.pY = 3; s = FloatToStr(P.pX * P.pY);", "6"},
        {"V := TktVector.Create; V.pW := 1; s := FloatToStr(V.pX) + FloatToStr(V.pW);",
         "V = TktVector.Create; V.pW = 1; s = FloatToStr(V.pX) + FloatToStr(V.pW);", "01"},
        {"M := TktMatrix.Create; M.m11 := 2; M.m33 := 1; s := FloatToStr(M.m11) + FloatToStr(M.m22) + FloatToStr(M.m33);",
         "M = TktMatrix.Create; M.m11 = 2; M.m33 = 1; s = FloatToStr(M.m11) + FloatToStr(M.m22) + FloatToStr(M.m33);",
         "201"},
    };
    for (const Case& c : cases) {
        // Each case runs once as PascalScript and once as C++Script, against the same variable
        // names.
        for (const auto& [syntax, text] :
             {std::pair{"PascalScript",
                        QStringLiteral("var s: String; O: TObject; R: TktRectF; P: TktPointF; V: TktVector; M: TktMatrix;\n"
                                       "begin %1 end.")
                            .arg(QLatin1String(c.Pascal))},
              std::pair{"C++Script",
                        QStringLiteral("string s; TObject O; TktRectF R; TktPointF P; TktVector V; TktMatrix M;\n"
                                       "{ %1 }")
                            .arg(QLatin1String(c.Cpp))}}) {
            SCOPED_TRACE(syntax);
            // Clear before each compile so objects and values from the previous run do not carry
            // over.
            script.Clear();
            scripttest::compileOrFail(script, syntax, text.toUtf8().constData());
            script.Execute();
            EXPECT_EQ(var("s").toString().toStdString(), c.Expected) << c.Pascal;
        }
    }
    // What the script made goes with it.
    script.Clear();
    scripttest::compileOrFail(script, "PascalScript",
                              "var R: TktRectF; O: TObject; begin R := TktRectF.Create; O := TObject.Create; end.");
    script.Execute();
    // The handles are read as integers before Clear, so they can still be checked once the objects
    // are gone.
    const TktInstance rect = var("R").toInt(), object = var("O").toInt();
    EXPECT_TRUE(rtl::ObjectHandles::isLive(rect) && rtl::ObjectHandles::isLive(object));
    script.Clear();
    EXPECT_FALSE(rtl::ObjectHandles::isLive(rect) || rtl::ObjectHandles::isLive(object));
}

} // namespace
