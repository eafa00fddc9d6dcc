#include "dialogs/pgnDialogsInit.h"
#include "dialogs/pgnrcDesgn.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "platform/MessageBox.h"
#include "script/kt_iconst.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <utility>
#include <vector>

namespace {

TEST(DesignerTable, HasTheFormOfAStringTable)
{
    const QByteArray text = pgnrcDesgnTable();
    EXPECT_TRUE(text.startsWith(R"(<?xml version="1.1" encoding="utf-8"?><Resources CodePage="1252"><StrRes Name=")"));
    EXPECT_TRUE(text.endsWith("\"/></Resources>"));
    // Rows follow one another without white space.
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_FALSE(text.contains("> <"));

    TpgnXMLDocument doc;
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
    EXPECT_EQ(doc.Root()->Count(), 13);
}

TEST(DesignerTable, StartUpAddsItsTextsAfterTheGeneralOnes)
{
    pgnDialogsInitialize();
    pgnDialogsInitialize();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"prDupl", "Duplicate name"},
        {"prInvProp", "Invalid property value"},
        {"obBand", "Band object"},
        {"obDataBand", "Data band"},
        {"obSubRep", "Subreport object"},
        {"obRepPage", "Report page"},
        {"obDlgPage", "Dialog form"},
        {"5000", "Password"},
        {"5001", "Enter the password:"},
        {"6000", "Inherit error"},
        {"6001", "Base and inherited reports have duplicate objects. What should we do?"},
        {"6002", "Delete duplicates"},
        {"6003", "Rename duplicates"},
        // The general table is there too.
        {"1", "OK"},
        {"2", "Cancel"},
        {"poDirect", "Direct (1-9)"},
        // Keys no table defines.
        {"clCantRen", "clCantRen"},
        {"obDataPage", "obDataPage"},
        {"Invalid password", "Invalid password"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(pgnResources().Get(QString::fromLatin1(key)), QString::fromLatin1(text)) << key;
    EXPECT_EQ(pgnGet(5000), QStringLiteral("Password"));
    EXPECT_EQ(pgnGet(4110), QStringLiteral("4110"));
    EXPECT_EQ(pgnResources().Count(), 181 + 13);
    EXPECT_EQ(ktMessage(SStringError), QStringLiteral("Strings do not have properties or methods"));
    EXPECT_EQ(platform::caption(QStringLiteral("mbInfo")), QStringLiteral("Information"));
}

} // namespace
