#pragma once

// Shared by the grammar suites: parses a text of one syntax into intermediate code and gives it back
// as a compact tree that a test can compare as one string.

#include "script/kt_iilparser.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "script/kt_xml.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <span>

namespace grammartest {

// The intermediate code as a compact tree: name, "=" and the text attribute when there is one, "@"
// and the unit of a used unit, ":" and the type of a type alias, children in parentheses.
inline QString shape(const TktXMLItem* item)
{
    QString s = item->Name();
    if (item->PropExists("text"))
        s += "=" + item->Prop("text");
    if (item->PropExists("unit"))
        s += "@" + item->Prop("unit");
    if (item->PropExists("type"))
        s += ":" + item->Prop("type");
    if (item->Count() > 0) {
        QStringList children;
        for (int i = 0; i < item->Count(); ++i)
            children << shape(item->Items(i));
        s += "(" + children.join(' ') + ")";
    }
    return s;
}

struct Parsed
{
    bool ok = false;
    QString errorMsg;
    QString errorPos;
    QString program; // shape of the whole program element
    QString body;    // shapes of its children before the closing types element
    QByteArray xml;
};

inline Parsed parseIL(const QString& text, const QString& language)
{
    ktInitialize();
    TktScript script;
    TktILParser parser(&script);
    parser.SelectLanguage(language);
    Parsed r;
    r.ok = parser.MakeILScript(text);
    r.errorMsg = script.ErrorMsg();
    r.errorPos = script.ErrorPos();
    if (r.ok) {
        const TktXMLItem* root = parser.ILScript().Root();
        r.program = shape(root);
        QStringList children;
        for (int i = 0; i + 1 < root->Count(); ++i)
            children << shape(root->Items(i));
        r.body = children.join(' ');
        QBuffer buffer(&r.xml);
        buffer.open(QIODevice::WriteOnly);
        parser.ILScript().SaveToStream(buffer);
    }
    return r;
}

// A text with one syntax error, the message it gives and where ("line:column").
struct ErrorCase
{
    const char* text;
    const char* message;
    const char* position;
};

// Through the host's entry point a syntax error is a message and a position, never an exception.
inline void expectSyntaxErrors(const QString& language, std::span<const ErrorCase> cases)
{
    ktInitialize();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        TktScript script;
        script.SetSyntaxType(language);
        script.Lines().SetText(QString::fromUtf8(c.text));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        bool ok = true;
        EXPECT_NO_THROW(ok = script.GetILCode(buffer));
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.ErrorMsg().toStdString(), c.message);
        EXPECT_EQ(script.ErrorPos().toStdString(), c.position);
    }
}

} // namespace grammartest
