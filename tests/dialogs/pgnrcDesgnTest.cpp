/*
 * Tests the designer's built-in string table, first as raw XML text and then once loaded.
 * readTable parses the table bytes into an XML document, and designerKeys rebuilds the expected
 * key list in table order from numbered ranges followed by named keys. The first test checks the
 * table's exact framing, that no white space sits between rows, that every row is a StrRes with a
 * non-empty Text, and that the keys equal the expected list in order, 848 of them with none
 * repeated. The second test runs start-up twice, then checks fetched texts, the fallback for
 * undefined keys and the total count of the shared store.
 */
#include "designer/window/pgnCodeUtils.h"
#include "dialogs/pgnDialogsInit.h"
#include "dialogs/pgnrcDesgn.h"
#include "model/pgnRes.h"
#include "model/pgnXML.h"
#include "platform/MessageBox.h"
#include "script/kt_iconst.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>

#include <utility>
#include <vector>

namespace {

// Parses the whole designer table into the given document by wrapping its bytes in a read-only
// QBuffer.
void readTable(TpgnXMLDocument& doc)
{
    // A local copy is needed because QBuffer wraps a non-const QByteArray.
    QByteArray bytes = pgnrcDesgnTable();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

// Every key the designer table holds: the numbers of its blocks, then the named keys.
QStringList designerKeys()
{
    QStringList keys;
    // Each entry is either a single number or an inclusive range "first-last"; the gaps, such as
    // 4110–4113 and 4118–4125, are numbers the table does not hold.
    const char* const blocks[] = {
        "2000",      "2100-2106", "2200",      "2300-2399", "2400-2478", "2600-2603", "2700-2727", "2800",
        "2900-2910", "3000-3032", "3100-3101", "3200-3207", "3300-3310", "3400-3403", "3500-3511", "3600-3605",
        "3700",      "3800-3805", "3900-3907", "4000-4004", "4100-4109", "4114-4117", "4126",      "4200-4213",
        "4300-4331", "4400-4401", "4500-4504", "4600-4610", "4700-4729", "4800",      "4900-4901", "5000-5001",
        "5100-5108", "5200-5215", "5300-5303", "5400-5403", "5500-5502", "5600-5636", "5700-5714", "5800-5802",
        "5900-5903", "6000-6004",
    };
    for (const char* block : blocks) {
        // "2100-2106" splits into two parts and the loop adds 2100 through 2106, seven keys;
        // "2000" splits into one part, so first() and last() are the same and only that key is
        // added.
        const QStringList ends = QString::fromLatin1(block).split(u'-');
        for (int n = ends.first().toInt(); n <= ends.last().toInt(); ++n)
            keys << QString::number(n);
    }
    // Named keys come after all numbered ones, so the order matches only if the table lists every
    // numbered row first; SkipEmptyParts drops the empty piece left by the trailing space.
    keys << QString::fromLatin1(
        "oiProp oiEvent dtNoData dtNoData1 dtData dtSysVar dtVar dtFunc dsCm dsInch dsPix dsChars dsCode "
        "dsData dsPage dsRepFilter dsComprRepFilter dsSavePreviewChanges dsSaveChangesTo dsCantLoad "
        "dsStyleFile dsCantFindProc dsClearScript dsNoStyle dsStyleSample dsTextNotFound dsReplace "
        "dsColorOth vaNoVar vaVar vaDupName dbNotAssigned agAggregate vt1 vt2 vt3 vt4 vt5 vt6 "
        "bcCalcChecksum bcShowText ch3D chAxis chsoNone chsoAscending chsoDescending chxtText chxtNumber "
        "chxtDate fkText fkNumber fkDateTime fkBoolean fkNumber1 fkNumber2 fkNumber3 fkNumber4 "
        "fkDateTime1 fkDateTime2 fkDateTime3 fkDateTime4 fkDateTime5 fkDateTime6 fkDateTime7 fkBoolean1 "
        "fkBoolean2 fkBoolean3 fkBoolean4 riNotInherited riInherited ftAllFiles ftPictures ftDB "
        "ftRichFile ftTextFile prNotAssigned prInvProp prDupl prPict mvExpr mvStretch mvStretchToMax "
        "mvShift mvShiftOver mvVisible mvPrintable mvFont mvFormat mvClear mvAutoWidth mvWWrap "
        "mvSuppress mvHideZ mvHTML lvDiagonal pvAutoSize pvCenter pvAspect bvSplit bvKeepChild "
        "bvPrintChild bvStartPage bvPrintIfEmpty bvKeepDetail bvKeepFooter bvReprint bvOnFirst bvOnLast "
        "bvKeepGroup bvFooterAfterEach bvDrillDown bvResetPageNo srParent bvKeepHeader obCatDraw "
        "obCatOther obCatOtherControls obDiagLine obRect obRoundRect obEllipse obTrian obDiamond obLabel "
        "obEdit obMemoC obButton obChBoxC obRButton obLBox obCBox obDateEdit obImageC obPanel obGrBox "
        "obBBtn obSBtn obMEdit obChLB obDBLookup obBevel obShape obText obSysText obLine obPicture "
        "obBand obDataBand obSubRep obDlgPage obRepPage obReport obRich obOLE obChBox obChart obBarC "
        "obCross obDBCross obGrad obDMPText obDMPLine obDMPCmd obBDEDB obBDETb obBDEQ obBDEComps obIBXDB "
        "obIBXTb obIBXQ obIBXComps obADODB obADOTb obADOQ obADOComps obDBXDB obDBXTb obDBXQ obDBXComps "
        "obFIBDB obFIBTb obFIBQ obFIBComps obDataBases obTables obQueries ctString ctDate ctConv "
        "ctFormat ctMath ctOther ctAggregate IntToStr FloatToStr DateToStr TimeToStr DateTimeToStr "
        "VarToStr StrToInt StrToInt64 StrToFloat StrToDate StrToTime StrToDateTime Format FormatFloat "
        "FormatDateTime FormatMaskText EncodeDate DecodeDate EncodeTime DecodeTime Date Time Now "
        "DayOfWeek IsLeapYear DaysInMonth Length Copy Pos Delete Insert Uppercase Lowercase Trim "
        "NameCase CompareText Chr Ord SetLength Round Trunc Int Frac Sqrt Abs Sin Cos ArcTan Tan Exp Ln "
        "Pi Inc Dec RaiseException ShowMessage Randomize Random ValidInt ValidFloat ValidDate IIF Get "
        "Set InputBox InputQuery MessageDlg CreateOleObject VarArrayCreate VarType DayOf MonthOf YearOf "
        "Sum Avg Min Max Count olStretched alUserName alOriginal qpName qpDataType qpValue piEmpty "
        "crStName crResize crSubtotal crNone crSum crMin crMax crAvg crCount crAsc crDesc crGroup "
        "rePrnOnPort wzStd wzDMP wzStdEmpty wzDMPEmpty wzDBConn wzDBTable wzDBQuery cpName cpConnStr "
        "startCreateNew startCreateBlank startOpenReport startOpenLast startEditAliases startHelp "
        ).split(u' ', Qt::SkipEmptyParts);
    // The result is in table order, which the ordered list comparison in the first test relies on.
    return keys;
}

TEST(DesignerTable, HoldsEveryNumberAndKeyOnceInTheFormOfAStringTable)
{
    const QByteArray text = pgnrcDesgnTable();
    // The header must match exactly: XML 1.1, UTF-8, code page 1252, with the first row starting
    // right after the root tag.
    EXPECT_TRUE(text.startsWith(R"(<?xml version="1.1" encoding="utf-8"?><Resources CodePage="1252"><StrRes Name=")"));
    // Unlike the inspector table, nothing may follow the closing root tag, not even a space.
    EXPECT_TRUE(text.endsWith("\"/></Resources>"));
    // Rows follow one another without white space.
    EXPECT_FALSE(text.contains('\n'));
    // A blank between two tags or after a closed row fails the check.
    EXPECT_FALSE(text.contains("> <"));
    EXPECT_FALSE(text.contains("/> "));

    const QStringList expected = designerKeys();
    // 848 is the sum of the range sizes and the named keys; the set check that follows catches a
    // key listed twice, which the size alone would not.
    ASSERT_EQ(expected.size(), 848);
    EXPECT_EQ(QSet<QString>(expected.begin(), expected.end()).size(), 848);
    TpgnXMLDocument doc;
    readTable(doc);
    QStringList keys;
    // Every child of the root is checked, so a row of another element or one with empty text fails
    // and reports its key.
    for (int i = 0; i < doc.Root()->Count(); ++i) {
        EXPECT_EQ(doc.Root()->Items(i)->Name(), QStringLiteral("StrRes"));
        keys << doc.Root()->Items(i)->GetProp(QStringLiteral("Name"));
        EXPECT_FALSE(doc.Root()->Items(i)->GetProp(QStringLiteral("Text")).isEmpty()) << keys.last().toStdString();
    }
    // Comparing lists rather than sets also requires the rows to appear in the order designerKeys
    // builds them.
    EXPECT_EQ(keys, expected);

    // A fresh store, apart from the global one, is used to check that AddXML loads 848 entries and
    // takes the code page from the root attribute.
    TpgnResources store;
    store.AddXML(text);
    EXPECT_EQ(store.Count(), 848);
    EXPECT_EQ(store.CP(), 1252u);
}

TEST(DesignerTable, StartUpAddsItsTextsAfterTheGeneralOnes)
{
    // Calling it twice checks that a repeated start-up leaves the texts and the total count
    // checked below as they are.
    pgnDialogsInitialize();
    pgnDialogsInitialize();
    const std::vector<std::pair<const char*, const char*>> cases = {
        // Accelerators and the leading "!" go when a text is fetched.
        {"2378", "File"},
        {"2403", "About Paginor..."},
        {"2478", "Add child band"},
        {"crResize", "Resize"},
        // The degree sign, quotes, bars, blanks, percent signs and the texts' own spelling stay.
        {"3508", "0\u00B0"},
        {"2460", "270\u00B0"},
        {"dtNoData1", "Go to the \"Report|Data...\" menu to add existing datasets to your report, or switch to the "
                      "\"Data\" tab and create new datasets."},
        {"dsRepFilter", "Report (*.qtm)|*.qtm"},
        {"dsComprRepFilter", "Compressed report (*.qtm)|*.qtm"},
        {"2471", "Report (*.qtm)|*.qtm"},
        {"2910", "Dictionary (*.qdc)|*.qdc"},
        {"dsSaveChangesTo", "Save changes to "},
        {"dsReplace", "Replace this occurence of '%s'?"},
        {"dsCantLoad", "Couldn't load file"},
        {"fkNumber4", "$1,234.50;%2.2m"},
        {"fkDateTime7", "02:14am, November 28, 2002;hh:mm am/pm, mmmm dd, yyyy"},
        {"fkBoolean3", "_,x;_,x"},
        {"vt5", "[PAGE#] of [TOTALPAGES#]"},
        {"dbNotAssigned", "[not assigned]"},
        {"riInherited", "This report is inherited from base report: %s"},
        {"prNotAssigned", "(Not assigned)"},
        {"prPict", "(Picture)"},
        {"dsColorOth", "Other..."},
        {"bcCalcChecksum", "Calc Checksum"},
        {"ch3D", "3D View"},
        {"mvExpr", "Allow Expressions"},
        {"bvFooterAfterEach", "Footer After Each Row"},
        {"obCatOther", "Other objects"},
        {"obDiagLine", "Diagonal line"},
        {"2000", "Object Inspector"},
        {"2106", "Classes"},
        {"2700", "Page Options"},
        {"3024", "Use object's font settings"},
        {"4109", "Select the chart series or add a new one."},
        {"6004", "Sort by Name"},
        // The add-in objects' descriptions live here, not in the general table.
        {"obBarC", "Barcode object"},
        {"obGrad", "Gradient object"},
        {"obChBox", "CheckBox object"},
        // Rows the library had before.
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
        // Keys no table defines, numbers of a block included.
        {"4110", "4110"},
        {"clCantRen", "clCantRen"},
        {"obDataPage", "obDataPage"},
        {"Invalid password", "Invalid password"},
    };
    // Each key is looked up in the global store; a key that no table defines comes back unchanged,
    // as the last four cases expect.
    for (const auto& [key, text] : cases)
        EXPECT_EQ(pgnResources().Get(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;
    // pgnGet takes the numeric key directly and gives the same result as the string lookup,
    // including the fallback to the number itself for 4110.
    EXPECT_EQ(pgnGet(2378), QStringLiteral("File"));
    EXPECT_EQ(pgnGet(4110), QStringLiteral("4110"));
    // The report dialogs' suites open designer windows, which add their 12 code templates and event
    // parameter lists: added here too, the count is the same whatever ran before.
    pgnAddCodeRes();
    // The four parts sum to 1309 entries.
    EXPECT_EQ(pgnResources().Count(), 178 + 848 + 271 + 12); // general, designer, inspector, code entries
    // Script engine messages and message-box captions are read back after start-up as well.
    EXPECT_EQ(ktMessage(SStringError), QStringLiteral("Strings do not have properties or methods"));
    EXPECT_EQ(platform::caption(QStringLiteral("mbInfo")), QStringLiteral("Information"));
}

} // namespace
