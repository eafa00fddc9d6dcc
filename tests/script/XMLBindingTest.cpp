// The engine's own XML tree in scripts: items and documents, their files and streams, and what a
// handle on an item does once the item is gone or when it is used the wrong way.

#include "rtl/ObjectHandles.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/script/ScriptTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class XMLBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
    }

    // Compiles and runs; the text of s afterwards, or the compile error.
    std::string run(const char* syntax, const QString& text)
    {
        script.Clear();
        script.SetSyntaxType(QString::fromLatin1(syntax));
        script.Lines().SetText(text);
        if (!script.Compile())
            return ("compile error: " + script.ErrorMsg() + QStringLiteral(" at ") + script.ErrorPos()).toStdString();
        script.Execute();
        return script.Variables(QStringLiteral("s")).toString().toStdString();
    }

    TktScript script;
};

// Each statement runs on the document r(a, b k="v") with R its root and I the item b; what it
// raises becomes "class: message".
const char* const kPascal = "var D, E: TktXMLDocument; R, I, J: TktXMLItem; s: String;\n"
                            "begin\n"
                            "  D := TktXMLDocument.Create;\n"
                            "  R := D.Root; R.Name := 'r';\n"
                            "  R.Add.Name := 'a';\n"
                            "  I := R.Add; I.Name := 'b'; I.Prop['k'] := 'v';\n"
                            "  try\n"
                            "    %1\n"
                            "  except s := ExceptionClassName + ': ' + ExceptionMessage; end;\n"
                            "  D.Free;\n"
                            "end.";
const char* const kCpp = "TktXMLDocument D, E; TktXMLItem R, I, J; string s;\n"
                         "{\n"
                         "  D = TktXMLDocument.Create;\n"
                         "  R = D.Root; R.Name = \"r\";\n"
                         "  R.Add.Name = \"a\";\n"
                         "  I = R.Add; I.Name = \"b\"; I.Prop[\"k\"] = \"v\";\n"
                         "  try {\n"
                         "    %1\n"
                         "  } except { s = ExceptionClassName + \": \" + ExceptionMessage; }\n"
                         "  D.Free;\n"
                         "}";

TEST_F(XMLBinding, ItemsInEverySyntax)
{
    struct Case
    {
        const char* Pascal;
        const char* Cpp;
        const char* Expected;
    } cases[] = {
        {"s := IntToStr(R.Count) + R[0].Name + R.Items[1].Prop['k'] + I.Parent.Name + I.Root.Name;",
         "s = IntToStr(R.Count) + R[0].Name + R.Items[1].Prop[\"k\"] + I.Parent.Name + I.Root.Name;", "2avrr"},
        // Find ignores case; FindItem appends what it does not find.
        {"s := IntToStr(R.Find('B')) + IntToStr(R.Find('x')) + R.FindItem('b').Prop['k']; R.FindItem('c');"
         " s := s + IntToStr(R.Count) + R[2].Name;",
         "s = IntToStr(R.Find(\"B\")) + IntToStr(R.Find(\"x\")) + R.FindItem(\"b\").Prop[\"k\"]; R.FindItem(\"c\");"
         " s = s + IntToStr(R.Count) + R[2].Name;",
         "1-1v3c"},
        // Text is the raw attribute text; Prop escapes and unescapes.
        {"I.Prop['k'] := 'w\"<'; I.Prop['m'] := '1'; s := I.Text + '|' + I.Prop['k'];",
         "I.Prop[\"k\"] = \"w\\\"<\"; I.Prop[\"m\"] = \"1\"; s = I.Text + \"|\" + I.Prop[\"k\"];",
         "k=\"w&#34;&#60;\" m=\"1\"|w\"<"},
        {"I.Text := 'x=\"1\"'; I.Data := 42; s := I.Prop['x'] + IntToStr(I.Data) + I.Prop['k'];",
         "I.Text = \"x=\\\"1\\\"\"; I.Data = 42; s = I.Prop[\"x\"] + IntToStr(I.Data) + I.Prop[\"k\"];", "142"},
        // A created item joins the tree; an item of the tree moves inside it.
        {"J := TktXMLItem.Create; J.Name := 'c'; R.InsertItem(0, J); R.AddItem(R[1]);"
         " s := R[0].Name + R[1].Name + R[2].Name + J.Parent.Name;",
         "J = TktXMLItem.Create; J.Name = \"c\"; R.InsertItem(0, J); R.AddItem(R[1]);"
         " s = R[0].Name + R[1].Name + R[2].Name + J.Parent.Name;",
         "cbar"},
        // Freeing the handle of an item that joined a tree leaves the item to the tree.
        {"J := TktXMLItem.Create; J.Name := 'c'; R.AddItem(J); J.Free; s := R[2].Name;",
         "J = TktXMLItem.Create; J.Name = \"c\"; R.AddItem(J); J.Free; s = R[2].Name;", "c"},
        // Handles on items that are gone raise.
        {"J := R[0]; R.Clear; s := IntToStr(R.Count); J.Name := 'x';",
         "J = R[0]; R.Clear; s = IntToStr(R.Count); J.Name = \"x\";",
         "EInvalidHandle: The XML item no longer exists"},
        {"E := TktXMLDocument.Create; J := E.Root.Add; E.Free; s := J.Name;",
         "E = TktXMLDocument.Create; J = E.Root.Add; E.Free; s = J.Name;",
         "EInvalidHandle: The XML item no longer exists"},
        {"J := TktXMLItem.Create; I := J.Add; J.Free; s := I.Name;",
         "J = TktXMLItem.Create; I = J.Add; J.Free; s = I.Name;", "EInvalidHandle: The XML item no longer exists"},
        // Bad arguments.
        {"s := R[2].Name;", "s = R[2].Name;", "EListError: List index out of bounds (2)"},
        {"R.InsertItem(3, TktXMLItem.Create);", "R.InsertItem(3, TktXMLItem.Create);",
         "EListError: List index out of bounds (3)"},
        {"R.AddItem(nil);", "R.AddItem(nil);", "EInvalidHandle: An XML item is required"},
        {"I.AddItem(R);", "I.AddItem(R);", "Exception: An XML item cannot be put inside itself"},
        {"I.AddItem(I);", "I.AddItem(I);", "Exception: An XML item cannot be put inside itself"},
        {"E := TktXMLDocument.Create; E.Root.AddItem(R);", "E = TktXMLDocument.Create; E.Root.AddItem(R);",
         "Exception: The root of a document cannot be moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pascal);
        EXPECT_EQ(run("PascalScript", QString::fromLatin1(kPascal).arg(QLatin1String(c.Pascal))), c.Expected);
        EXPECT_EQ(run("C++Script", QString::fromLatin1(kCpp).arg(QLatin1String(c.Cpp))), c.Expected);
    }
}

// Every way to one item gives the script the same object: the one Create made, and what Add,
// Items, Root, Parent and FindItem hand out, in a created item's tree and in a document's.
TEST_F(XMLBinding, EveryWayToAnItemGivesTheSameObject)
{
    // Built: X (created) holds C, which holds G; the document D's root holds E, which holds F.
    const std::pair<const char*, const char*> same[] = {
        {"C.Root", "X"}, {"C.Parent", "X"}, {"X.Items[0]", "C"}, {"X[0]", "C"}, {"G.Root", "X"},
        {"G.Parent", "C"}, {"X.FindItem('c')", "C"}, {"G.Parent.Parent", "X"}, {"E.Root", "D.Root"},
        {"E.Parent", "D.Root"}, {"D.Root.Items[0]", "E"}, {"F.Root", "D.Root"}, {"F.Parent", "E"},
        {"D.Root.FindItem('e')", "E"},
    };
    QString pascal, cpp, expected;
    for (const auto& [left, right] : same) {
        pascal += QStringLiteral("  s := s + BoolToStr(%1 = %2) + ',';\n").arg(QLatin1String(left), QLatin1String(right));
        cpp += QStringLiteral("  s = s + BoolToStr(%1 == %2) + \",\";\n")
                   .arg(QString::fromLatin1(left).replace(u'\'', u'"'), QLatin1String(right));
        expected += QStringLiteral("-1,");
    }
    const QString pascalText = QStringLiteral("var X, C, G, E, F: TktXMLItem; D: TktXMLDocument; s: String;\n"
                                              "begin\n"
                                              "  X := TktXMLItem.Create; C := X.Add; C.Name := 'c'; G := C.Add;\n"
                                              "  D := TktXMLDocument.Create; E := D.Root.Add; E.Name := 'e';\n"
                                              "  F := E.Add;\n") +
                               pascal + QStringLiteral("  X.Free; D.Free;\nend.");
    const QString cppText = QStringLiteral("TktXMLItem X, C, G, E, F; TktXMLDocument D; string s;\n"
                                           "{\n"
                                           "  X = TktXMLItem.Create; C = X.Add; C.Name = \"c\"; G = C.Add;\n"
                                           "  D = TktXMLDocument.Create; E = D.Root.Add; E.Name = \"e\";\n"
                                           "  F = E.Add;\n") +
                            cpp + QStringLiteral("  X.Free; D.Free;\n}");
    EXPECT_EQ(run("PascalScript", pascalText), expected.toStdString());
    EXPECT_EQ(run("C++Script", cppText), expected.toStdString());
}

TEST_F(XMLBinding, DocumentsGoThroughFilesAndStreams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.xml"));
    const QString missing = dir.filePath(QStringLiteral("none.xml"));
    const QString text = QStringLiteral(
        "var D: TktXMLDocument; M: TMemoryStream; s: String;\n"
        "begin\n"
        "  D := TktXMLDocument.Create;\n"
        "  D.Root.Name := 'r';\n"
        "  D.Root.Add.Prop['k'] := 'v';\n"
        "  D.SaveToFile('%1');\n"
        "  D.Free;\n"
        "  D := TktXMLDocument.Create;\n"
        "  D.LoadFromFile('%1');\n"
        "  s := D.Root.Name + D.Root[0].Prop['k'];\n"
        "  M := TMemoryStream.Create;\n"
        "  D.SaveToStream(M);\n"
        "  D.Root.Clear;\n"
        "  M.Position := 0;\n"
        "  D.LoadFromStream(M);\n"
        "  s := s + D.Root[0].Prop['k'];\n"
        "  try D.LoadFromFile('%2'); except s := s + '|' + ExceptionClassName; end;\n"
        "  M.Clear; M.Write('<?xml?><r><a', 11); M.Position := 0;\n"
        "  try D.LoadFromStream(M); except s := s + '|' + ExceptionMessage; end;\n"
        "  M.Free; D.Free;\n"
        "end.");
    EXPECT_EQ(run("PascalScript", text.arg(path, missing)), "rvv|EFOpenError|Invalid file format");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<?xml version=\"1.0\"?><r>< k=\"v\"/></r>"));
}

} // namespace
