#pragma once

// Everyday texts of numbers between blanks, which wrapped lines must break at their blanks, and the
// faces the tests of that lay them out in.

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace testsupport {

// Amounts, dates, times, phone numbers, page ranges, numbered items and versions, each with blanks
// between its numbers and every word narrower than 100 pixels at 12 points.
inline const QStringList& numberTexts()
{
    static const QStringList texts = {
        QStringLiteral("Lots 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120"),
        QStringLiteral("Invoices 2024-07: 1,234.56 EUR paid."),
        QStringLiteral("Pages 10-20, 30-40"),
        QStringLiteral("Tel. +49 30 1234567, Fax +49 30 7654321"),
        QStringLiteral("12.05.2026, 13.05.2026"),
        QStringLiteral("9/10, 11/12"),
        QStringLiteral("Amounts 1,234.56; 2,345.67; 3,456.78 and 4.567,89 EUR"),
        QStringLiteral("Items 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12."),
        QStringLiteral("Order 4711/2024 of 03.06.2024, 12:30, net 1.250,00 EUR, VAT 19 % 237,50 EUR"),
        QStringLiteral("Rooms 1.01, 1.02, 2.14, 3.07; floors 1-3"),
        QStringLiteral("Times 08:00-12:00, 13:00-17:30 and 18:00"),
        QStringLiteral("pos. 1: 3 x 12.50 = 37.50, pos. 2: 1 x 9.99 = 9.99"),
        QStringLiteral("Versions 1.2.3, 2.0.1 and 10.4 of 2024/25"),
    };
    return texts;
}

// Lists of numbers written without blanks whose items hold separators of a weaker kind, or none:
// dates, phone numbers, amounts with decimal commas, fractions, lot numbers, page ranges, times,
// versions, and the lists of whole numbers that break between them as before; each list ends its
// text.
inline const QStringList& listTexts()
{
    static const QStringList texts = {
        QStringLiteral("Dates 01/02/2026,03/04/2026,05/06/2026"),
        QStringLiteral("Tel 030/1234567;030/7654321"),
        QStringLiteral("Slots 10:30,11:45,13:00,14:15,16:30"),
        QStringLiteral("Values 1,2;3,4;5,6;7,8"),
        QStringLiteral("Lot 40,581,624,8319,1195"),
        QStringLiteral("Hours 08:00-12:00,13:00-17:30,18:00-20:00"),
        QStringLiteral("Amounts 12.50;9.99;1,250.00;0.75;100.00"),
        QStringLiteral("Versions 1.2.3,1.2.4,1.10.0,2.0.1"),
        QStringLiteral("01/02/2026,03/04/2026"),
        QStringLiteral("01/02/2026,03/04/2026,05/06/2026"),
        QStringLiteral("030/1234567;030/7654321"),
        QStringLiteral("030/1234567;030/7654321;089/5550123"),
        QStringLiteral("1.234,56;2.345,67"),
        QStringLiteral("1.234,56;2.345,67;12.345,00;9,99"),
        QStringLiteral("3,14;2,71;1,41;1,73"),
        QStringLiteral("1/2,3/4,5/8"),
        QStringLiteral("1/2,3/4,5/8,7/16,15/32"),
        QStringLiteral("Lots 10,20,30,40,50,60,70,80,90,100,110,120"),
        QStringLiteral("Pages 1-5,7-9,11-20,22-30,31-45"),
        QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"),
        QStringLiteral("10/20/30/40/50/60/70/80/90/100/110/120"),
    };
    return texts;
}

// Where the lines of a text may end without ending inside an item of a list: after each run of
// blanks, and after each separator between digits of the strongest kind the run of characters
// without blanks around it holds (";" where it has one, else ",", else "/"); and its end.
inline std::vector<qsizetype> listItemEnds(const QString& Text)
{
    const auto kind = [](QChar C) { return C == u';' ? 3 : C == u',' ? 2 : C == u'/' ? 1 : 0; };
    const auto between = [&](qsizetype I) {
        return I > 0 && I + 1 < Text.size() && Text[I - 1].isDigit() && Text[I + 1].isDigit();
    };
    std::vector<qsizetype> ends;
    for (qsizetype from = 0; from < Text.size();) {
        qsizetype to = from;
        while (to < Text.size() && Text[to] != u' ')
            ++to;
        int strongest = 0;
        for (qsizetype i = from; i < to; ++i)
            if (between(i))
                strongest = std::max(strongest, kind(Text[i]));
        for (qsizetype i = from; i < to; ++i)
            if (strongest > 0 && between(i) && kind(Text[i]) == strongest)
                ends.push_back(i + 1);
        while (to < Text.size() && Text[to] == u' ')
            ++to;
        ends.push_back(to);
        from = to;
    }
    return ends;
}

// Text with Open and Close by turns after its separators between digits (",", ";" or "/"), so
// that the words of its lists are made of several runs.
inline QString withTagsAfterSeparators(const QString& Text, const QString& Open, const QString& Close)
{
    QString tagged;
    bool open = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        tagged += Text[i];
        if (i > 0 && i + 1 < Text.size() && QStringLiteral(",;/").contains(Text[i]) && Text[i - 1].isDigit() &&
            Text[i + 1].isDigit()) {
            tagged += open ? Close : Open;
            open = !open;
        }
    }
    return tagged;
}

// Those of DejaVu Sans, Liberation Serif and C059 that are installed.
inline QStringList numberTextFaces()
{
    QStringList faces;
    for (const char* family : {"DejaVu Sans", "Liberation Serif", "C059"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            faces << QString::fromLatin1(family);
    return faces;
}

} // namespace testsupport
