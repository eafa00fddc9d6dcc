#pragma once

// A report the text dialogs edit, and a designer window stand-in that owns them: page "Page1" with
// the data band MasterData1 over the data set Orders (fields Amount, Price) and the text object
// Memo1 on it; a user data band UserBand over a user data set. The designer's expression editor
// answers from a list and records what it was asked. Settings go to a temporary file.

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassCore.h"
#include "platform/ModalDialog.h"
#include "rtl/StringList.h"
#include "tests/model/DesignerStandIn.h"

#include <QAbstractButton>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

namespace texttest {

// A data set with fixed fields that is not a user data set.
class TFieldsDataSet : public TpgnCustomDBDataSet
{
public:
    explicit TFieldsDataSet(const QStringList& Fields) : TpgnCustomDBDataSet(nullptr)
    {
        for (const QString& F : Fields)
            FFields.Add(F);
    }
    void GetFieldList(rtl::StringList& List) override { List.Assign(FFields); }
};

class TDesignerStandIn : public modeltest::TQuietDesigner
{
public:
    explicit TDesignerStandIn(TpgnReport* Report) : TQuietDesigner(nullptr, Report) {}

    rtl::StringList* GetCode() override { return &FCode; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString& Expr) override
    {
        Asked << Expr;
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }

    QStringList Answers;
    QStringList Asked;

private:
    rtl::StringList FCode;
};

// Clicks a check box or radio button on its indicator, where a click always lands.
inline void clickBox(QAbstractButton* Box)
{
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
}

struct TextDialogsFixture
{
    TextDialogsFixture()
    {
        pgnModelInitialize();
        pgnDialogsInitialize();
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        orders->SetName(QStringLiteral("Orders"));
        users->SetName(QStringLiteral("Users"));
        users->Fields().Add(QStringLiteral("Login"));
        report.DataSets()->Add(orders.get());
        report.DataSets()->Add(users.get());
        band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetDataSet(orders.get());
        userBand = new TpgnMasterData(page);
        userBand->SetName(QStringLiteral("UserBand"));
        userBand->SetDataSet(users.get());
        memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        designer.SetPage(page);
        savedWindow = pgnDesignerHooks().Window;
        pgnDesignerHooks().Window = [this]() -> QWidget* { return &designer; };
    }
    ~TextDialogsFixture() { pgnDesignerHooks().Window = savedWindow; }

    QTemporaryDir dir;
    std::unique_ptr<TFieldsDataSet> orders =
        std::make_unique<TFieldsDataSet>(QStringList{QStringLiteral("Amount"), QStringLiteral("Price")});
    std::unique_ptr<TpgnUserDataSet> users = std::make_unique<TpgnUserDataSet>(nullptr);
    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    TpgnMasterData* band = nullptr;
    TpgnMasterData* userBand = nullptr;
    TpgnMemoView* memo = nullptr;
    TDesignerStandIn designer{&report};
    std::function<QWidget*()> savedWindow;
};

} // namespace texttest
