/*
 * Checks the grammar registry that ktInitialize fills, without parsing any script. Each language's
 * grammar text comes from ktGetLanguage and is loaded as an XML document. The tests check four
 * things: the four languages appear once each in a fixed order even after repeated initialisation;
 * every element a rule uses is either a built-in kind or a top-level rule; every rule except
 * program and empty is referenced; and every err key has a message. The keyword and message counts
 * per language, with the final message, are also pinned.
 */
#include "script/kt_init.h"
#include "script/kt_itools.h"
#include "script/kt_xml.h"

#include <QBuffer>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The order of this list is the order the first test expects in the registered list.
const QStringList kLanguages = {"PascalScript", "C++Script", "BasicScript", "JScript"};

// LoadFromStream reads from an I/O device, so the grammar text is encoded to UTF-8 and read
// through a QBuffer over a local byte array. Both stay alive while the load runs.
std::unique_ptr<TktXMLDocument> loadGrammar(const QString& language)
{
    QByteArray bytes = ktGetLanguage(language).toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto doc = std::make_unique<TktXMLDocument>();
    doc->LoadFromStream(buffer);
    return doc;
}

} // namespace

TEST(GrammarRegistry, InitializeRegistersTheFourLanguagesOnceInAFixedOrder)
{
    ktInitialize();
    // A second call must not register anything again; each language's count of 1 below proves
    // this.
    ktInitialize();
    QStringList names;
    ktGetLanguageList(names);
    // Starting at -1 lets the first language pass EXPECT_GT even at index 0. After that, each
    // index must exceed the one before.
    int last = -1;
    for (const QString& language : kLanguages) {
        EXPECT_EQ(names.count(language), 1) << language.toStdString();
        const int at = names.indexOf(language);
        EXPECT_GT(at, last) << language.toStdString();
        last = at;
    }
}

// A rule that names an unknown element, or an error key without a message, only shows when a script
// reaches that spot; check every grammar once as a whole.
TEST(GrammarRegistry, EveryReferenceAndErrorKeyResolves)
{
    ktInitialize();
    // These are the grammar notation's own element kinds. Any other child name is taken as a
    // reference to a top-level rule.
    const QSet<QString> kinds = {"char",     "keyword", "ident",       "number", "string",
                                 "pgstring", "eol",     "sequence",    "switch", "optionalswitch",
                                 "optional", "loop",    "optionalloop"};
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        auto doc = loadGrammar(language);
        TktXMLItem* root = doc->Root();
        ASSERT_EQ(root->Name(), "language");
        EXPECT_EQ(root->Prop("text"), language);
        ASSERT_GE(root->Find("parser"), 0);
        ASSERT_GE(root->Find("types"), 0);
        TktXMLItem* parser = root->Items(root->Find("parser"));
        ASSERT_GE(parser->Find("errors"), 0);
        ASSERT_GE(parser->Find("keywords"), 0);
        TktXMLItem* errors = parser->Items(parser->Find("errors"));

        // Rule names are lowercased, and references are lowercased the same way, so case
        // differences between a definition and a use do not count as unknown rules.
        QSet<QString> rules;
        for (int i = 0; i < root->Count(); ++i)
            rules.insert(root->Items(i)->Name().toLower());
        rules.remove("parser");
        rules.remove("types");
        ASSERT_TRUE(rules.contains("program"));

        QSet<QString> referenced;
        // The walk is a std::function so the lambda can call itself. It still descends into
        // elements of the built-in kinds, because they hold references too.
        std::function<void(const TktXMLItem*)> walk = [&](const TktXMLItem* item) {
            for (int i = 0; i < item->Count(); ++i) {
                const TktXMLItem* child = item->Items(i);
                const QString name = child->Name().toLower();
                if (!kinds.contains(name)) {
                    EXPECT_TRUE(rules.contains(name)) << "unknown rule " << name.toStdString();
                    referenced.insert(name);
                }
                if (child->PropExists("err")) {
                    const QString key = child->Prop("err");
                    EXPECT_GE(errors->Find(key), 0) << "no message for " << key.toStdString();
                }
                walk(child);
            }
        };
        for (int i = 0; i < root->Count(); ++i) {
            const QString name = root->Items(i)->Name().toLower();
            if (name != "parser" && name != "types")
                walk(root->Items(i));
        }
        for (const QString& rule : rules) {
            // program is the start rule and empty is exempt, so neither has to be referenced by
            // another rule.
            if (rule != "program" && rule != "empty") {
                EXPECT_TRUE(referenced.contains(rule)) << "unused rule " << rule.toStdString();
            }
        }
    }
}

// The grammars are data: their counts are the first thing a transcription slip changes.
TEST(GrammarRegistry, KeywordAndMessageCounts)
{
    ktInitialize();
    struct Case
    {
        const char* language;
        int keywords;
        int errors;
        const char* lastError;
    };
    // Checking the last message as well catches a dropped or reordered final entry even when the
    // count still matches.
    const Case cases[] = {
        {"PascalScript", 40, 20, "'>' expected"},
        {"C++Script", 19, 18, "'>' expected"},
        {"BasicScript", 40, 28, "'IF' expected"},
        {"JScript", 22, 17, "'>' expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        auto doc = loadGrammar(c.language);
        TktXMLItem* parser = doc->Root()->FindItem("parser");
        TktXMLItem* errors = parser->FindItem("errors");
        EXPECT_EQ(parser->FindItem("keywords")->Count(), c.keywords);
        ASSERT_EQ(errors->Count(), c.errors);
        EXPECT_EQ(errors->Items(errors->Count() - 1)->Prop("text"), c.lastError);
    }
}
