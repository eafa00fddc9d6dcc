#pragma once

#include "script/kt_iparser.h"
#include "script/kt_xml.h"

#include <QString>
#include <QStringList>

#include <memory>

class TktScript;
struct TktCompiledGrammar;

// Turns script text into the intermediate code (a TktXMLDocument whose root is "program") by
// walking the grammar of the selected language over the text (MakeILScript), then compiles that
// code into the script's runtime items and statements (ParseILScript).
//
// Grammar format (root element "language"):
//  - "parser": tokenizer switches, each a child whose "text" holds the value: identchars,
//    commentline1, commentline2, commentblock1, commentblock2 ("opener,closer"), stringquotes,
//    hexsequence, specstrchar ("1"), declarevars ("0"), skipeol ("0"), skipchar, casesensitive
//    ("1"), and
//      strictend ("1"): the start rule must take the whole text. Text other than blanks, line
//      ends and comments left after it is the error SSyntaxError ("Syntax error") at its position.
//      For syntaxes whose programs are lists of statements; without it text after the start rule
//      is ignored.
//    plus "keywords" (one empty child per reserved word) and "errors" (children named by a key,
//    message in "text").
//  - "types": copied as the last child of every program's intermediate code.
//  - every other child is a rule; "program" is the start rule.
// Rule elements: char, keyword, ident, number, string, pgstring, eol, sequence, switch,
// optionalswitch, optional, loop, optionalloop, and references to rules by name. Attributes: text,
// skip, node, add, addtext, err, term.
//
// Errors: a syntax error is recorded (first one wins) and returned through the script's ErrorMsg
// and ErrorPos; when the start rule fails and no grammar message was recorded the error is
// SSyntaxError at the farthest point reading reached; a script (or chain of used units) nested
// deeper than the reader allows is the error SNestingTooDeep. String literals and report-data
// references reach the code exactly as written (no character reference in them is decoded).
// ErrorMsg, ErrorPos and ErrorUnit are cleared when the main text's parse starts; ErrorUnit names
// the used unit an error lies in. Exceptions: an unknown language
// (SLangNotFound), a grammar naming an unknown rule (SInvalidLanguage), a used unit whose file
// cannot be read without an OnGetUnit handler (rtl::EFileError), a malformed "#" character code
// (rtl::EConvertError).
class TktILParser
{
public:
    // AProgram: the script being compiled (not owned, required); it receives the error texts and
    // supplies OnGetUnit, IncludePath and ExtendedCharset.
    explicit TktILParser(TktScript* AProgram);
    ~TktILParser();
    TktILParser(const TktILParser&) = delete;
    TktILParser& operator=(const TktILParser&) = delete;

    // Loads the grammar of LangName and configures the tokenizer; an unknown name raises
    // SLangNotFound.
    void SelectLanguage(const QString& LangName);
    // True when the text was read without a syntax error; the intermediate code is then in
    // ILScript(). Stores the error message and position in the script (both empty on success).
    bool MakeILScript(const QString& Text);

    TktXMLDocument& ILScript() { return *FILScript; }
    const TktXMLDocument& ILScript() const { return *FILScript; }
    // The selected grammar (its "types" element is the second place type aliases are looked up).
    const TktXMLDocument& Grammar() const;
    TktParser& Parser() { return *FParser; }
    TktScript* Program() const { return FProgram; }
    const QString& LangName() const { return FLangName; }
    bool NeedDeclareVars() const { return FNeedDeclareVars; }
    const QString& UnitName() const { return FUnitName; }
    void SetUnitName(const QString& Value) { FUnitName = Value; }
    const QStringList& UsesList() const { return FUsesList; }
    void SetUsesList(const QStringList& Value) { FUsesList = Value; }
    const QString& ErrorPos() const { return FErrorPos; }

    // ---- Compiler (kt_iilparserCompile.cpp) ----
    // The back half: intermediate code to runtime items, procedures and statements of the script.
public:
    // Compiles ILScript() into the script (two passes: procedures are declared before any
    // statement). Never raises for a semantic error: its message, position ("line:column" of the
    // innermost element compiled) and used unit go to the script's ErrorMsg, ErrorPos and
    // ErrorUnit. True when there was none.
    bool ParseILScript();
    // Late binding: compiles a kept designator element again in Script, now that the objects it
    // names have values. Raises on a semantic error.
    static std::unique_ptr<class TktDesignator> CompileDesignator(TktScript* Script, const TktXMLItem& Element);

private:
    friend class TktILCompiler;

private:
    friend class TktGrammarRunner;

    QString FErrorPos;
    std::shared_ptr<const TktCompiledGrammar> FGrammar;
    std::unique_ptr<TktXMLDocument> FILScript;
    QString FLangName;
    bool FNeedDeclareVars = true;
    bool FStrictEnd = false;
    std::unique_ptr<TktParser> FParser;
    TktScript* FProgram;
    QString FUnitName;
    QStringList FUsesList;
};
