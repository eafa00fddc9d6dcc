/*
 * Creates the parser's empty intermediate-code document and tokenizer for a script; Grammar()
 * gives one static empty document while no grammar is held.
 */
#include "script/kt_iilparser.h"

#include "script/kt_iilparserGrammar.h"
#include "script/kt_iinterpreter.h"

TktILParser::TktILParser(TktScript* AProgram)
    : FILScript(std::make_unique<TktXMLDocument>()), FParser(std::make_unique<TktParser>()),
      FProgram(AProgram)
{}

TktILParser::~TktILParser() = default;

const TktXMLDocument& TktILParser::Grammar() const
{
    static const TktXMLDocument empty;
    return FGrammar ? *FGrammar->doc : empty;
}
