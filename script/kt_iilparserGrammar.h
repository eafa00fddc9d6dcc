#pragma once

// Internal to the front end: a grammar document read once into a tree of rule elements with their
// attributes decoded and their references resolved, so that parsing never searches the document.

#include "script/kt_xml.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <bitset>
#include <memory>
#include <vector>

struct TktGrammarElement
{
    enum Kind
    {
        Char,
        Keyword,
        Ident,
        Number,
        String,
        PGString,
        Eol,
        Sequence,
        Switch,
        OptionalSwitch,
        Optional,
        Loop,
        OptionalLoop,
        Reference,
        RuleDef
    };

    Kind kind = Sequence;
    QString name;          // element name, lower case (the rule's name for a reference or a rule)
    QString text;          // "text", lower case; empty when absent
    QString node;          // "node", lower case
    bool usesNode = false; // node "uses": the inclusion of units, not a wrapper
    QString add;           // "add", as written
    QString addText;       // "addtext"
    bool hasAddText = false;
    QString errorText; // the message of "err", empty when none (or the element takes none)
    bool term = false;
    bool noSkip = false;    // char: skip="0"
    bool skipError = false; // repetitions: skip="1"
    std::vector<const TktGrammarElement*> children;
    const TktGrammarElement* rule = nullptr; // a reference's rule; null: unknown name

    // What the element can start with, for skipping alternatives that cannot match. When
    // firstKnown, an element whose next character after blanks is not in the set (firstAscii for
    // characters below 128, firstOther above, firstAtEnd at the end of the text) fails without
    // reading, recording an error or emitting anything, so not running it changes nothing.
    bool firstKnown = false;
    bool firstOther = false;
    bool firstAtEnd = false;
    std::bitset<128> firstAscii;

    // True when the element may start at a character c (-1: the end of the text).
    bool mayStartWith(int c) const
    {
        if (!firstKnown)
            return true;
        if (c < 0)
            return firstAtEnd;
        return c < 128 ? firstAscii.test(static_cast<size_t>(c)) : firstOther;
    }
};

struct TktCompiledGrammar
{
    std::unique_ptr<TktXMLDocument> doc;
    std::vector<std::unique_ptr<TktGrammarElement>> elements; // owns every element
    const TktGrammarElement* program = nullptr;
    const TktXMLItem* types = nullptr; // may be null
    QStringList keywords;
    // Tokenizer switches: lower-case element name and value, in document order.
    std::vector<std::pair<QString, QString>> switches;
};

// The compiled form of a grammar text, shared between parsers of the same text.
std::shared_ptr<const TktCompiledGrammar> ktCompileGrammar(const QString& GrammarText);
