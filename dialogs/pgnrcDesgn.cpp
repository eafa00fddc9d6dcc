/*
 * Embeds the designer's string table as XML text and hands it to the text store once.
 */
#include "dialogs/pgnrcDesgn.h"

#include "model/pgnRes.h"

#include <mutex>

namespace {

// One line, no white space between the rows. Texts are escaped twice, as in every string table
// (a quote is "&#38;#34;").
const char kTable[] =
    R"xml(<?xml version="1.1" encoding="utf-8"?>)xml"
    R"xml(<Resources CodePage="1252">)xml"
    R"xml(<StrRes Name="obBand" Text="Band object"/>)xml"
    R"xml(<StrRes Name="obDataBand" Text="Data band"/>)xml"
    R"xml(<StrRes Name="obSubRep" Text="Subreport object"/>)xml"
    R"xml(<StrRes Name="obDlgPage" Text="Dialog form"/>)xml"
    R"xml(<StrRes Name="obRepPage" Text="Report page"/>)xml"
    R"xml(<StrRes Name="prInvProp" Text="Invalid property value"/>)xml"
    R"xml(<StrRes Name="prDupl" Text="Duplicate name"/>)xml"
    R"xml(<StrRes Name="5000" Text="Password"/>)xml"
    R"xml(<StrRes Name="5001" Text="Enter the password:"/>)xml"
    R"xml(<StrRes Name="6000" Text="Inherit error"/>)xml"
    R"xml(<StrRes Name="6001" Text="Base and inherited reports have duplicate objects. What should we do?"/>)xml"
    R"xml(<StrRes Name="6002" Text="Delete duplicates"/>)xml"
    R"xml(<StrRes Name="6003" Text="Rename duplicates"/>)xml"
    R"xml(</Resources>)xml";

} // namespace

QByteArray pgnrcDesgnTable()
{
    // fromRawData wraps the static array without copying, and the array's static lifetime keeps it
    // valid. Subtracting one drops the terminating null, so the bytes end at the closing tag.
    return QByteArray::fromRawData(kTable, sizeof(kTable) - 1);
}

void pgnrcDesgnRegister()
{
    static std::once_flag once;
    // This has its own once_flag, separate from pgnDialogsInitialize, so a direct caller also adds
    // the table only once.
    std::call_once(once, [] { pgnResources().AddXML(pgnrcDesgnTable()); });
}
