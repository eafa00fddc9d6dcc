// INI files as scripts see them: numbered string lists, values without names, whole files through
// streams, and a TIniFile writing its file while a TMemIniFile does not.

#include "ScriptTestSupport.h"

#include "rtl/IniFile.h"
#include "script/kt_init.h"
#include "script/kt_iinterpreter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test gets a fresh temporary directory. s.ini does not exist there until a script writes
// it, and its path reaches the script as the variable "path".
class IniBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ktInitialize();
        script.AddRTTI();
        path = dir.filePath(QStringLiteral("s.ini"));
        script.SetVariables(QStringLiteral("path"), rtl::Variant(path));
    }
    void run(const char* text)
    {
        // The text is compiled as PascalScript and then executed; the result of Execute is not
        // checked, only the variables and the file afterwards.
        scripttest::compileOrFail(script, "PascalScript", text);
        script.Execute();
    }
    QString file()
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    QString path;
    TktScript script;
};

TEST_F(IniBinding, StringListsAsNumberedKeysWrittenThroughByTIniFile)
{
    run("var I: TIniFile; L, R, V: TStringList; back, vals: String; n: Integer;\n"
        "begin\n"
        "  I := TIniFile.Create(path);\n"
        "  L := TStringList.Create; L.Add('a'); L.Add('b');\n"
        "  I.WriteTStrings('S', L);\n"
        "  R := TStringList.Create; R.Add('old');\n"
        "  back := I.ReadTStrings('S', R, False);\n"
        "  n := R.Count;\n"
        "  V := TStringList.Create;\n"
        "  I.ReadSectionValuesEx('S', V);\n"
        "  vals := V.CommaText;\n"
        "  I.Free; L.Free; R.Free; V.Free;\n"
        "end.");
    // WriteTStrings stores line i under Items<i> and then adds Count. Reading with False appends
    // to R's existing "old", which gives three lines and n = 3. ReadSectionValuesEx returns the
    // values without their names, Count's 2 included, hence "a,b,2".
    EXPECT_EQ(file(), QStringLiteral("[S]\nItems0=a\nItems1=b\nCount=2\n\n"));
    EXPECT_EQ(script.Variables(QStringLiteral("back")).toString(), QStringLiteral("old\na\nb\n"));
    EXPECT_EQ(script.Variables(QStringLiteral("n")).toInt(), 3);
    EXPECT_EQ(script.Variables(QStringLiteral("vals")).toString(), QStringLiteral("a,b,2"));
}

TEST_F(IniBinding, MemIniFileKeepsChangesInMemoryAndCopiesThroughStreams)
{
    run("var M, C: TMemIniFile; S: TMemoryStream; v: String; d: TDateTime; x: Boolean;\n"
        "begin\n"
        "  M := TMemIniFile.Create(path);\n"
        "  M.WriteString('A', 'k', 'v1');\n"
        "  M.WriteInteger('A', 'n', 7);\n"
        "  S := TMemoryStream.Create;\n"
        "  M.SaveIniFileToStream(S);\n"
        "  C := TMemIniFile.Create('');\n"
        "  C.LoadIniFileFromStream(S);\n"
        "  v := C.ReadString('A', 'k', '') + IntToStr(C.ReadInteger('a', 'N', 0));\n"
        "  x := C.ValueExists('A', 'missing') or not C.SectionExists('A');\n"
        "  M.Free; C.Free; S.Free;\n"
        "end.");
    // 'v1' is read back, then 7 is read with the section and key written in other case ('a', 'N'),
    // giving "v17". x is false because the missing key does not exist and section A does.
    EXPECT_EQ(script.Variables(QStringLiteral("v")).toString(), QStringLiteral("v17"));
    EXPECT_FALSE(script.Variables(QStringLiteral("x")).toBool());
    EXPECT_EQ(file(), QStringLiteral("<none>")); // a TMemIniFile writes nothing by itself
}

} // namespace
