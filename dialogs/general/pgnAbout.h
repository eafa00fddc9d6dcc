#pragma once

// The about box: the product, its version, its makers and their addresses. A link opens through
// the platform's URL hook as one argument (the web address as it is, an e-mail address with
// "mailto:" in front); nothing is ever handed to a shell.

#include "platform/MessageBox.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The makers and their addresses, in one place.
namespace pgnAboutInfo {
inline const QString Maker = QStringLiteral("the Paginor developers");
inline const QString WebPage = QStringLiteral("https://www.paginor.example/");
inline const QString SalesMail = QStringLiteral("sales@paginor.example");
inline const QString SupportMail = QStringLiteral("support@paginor.example");
// The first year of the maker's line; it ends with the current year.
constexpr int FirstYear = 2004;
} // namespace pgnAboutInfo

class TpgnAboutForm : public QDialog
{
    Q_OBJECT
public:
    // The tags of the link labels.
    enum Tags
    {
        tagWebLink = 1,
        tagMailLink = 2
    };

    explicit TpgnAboutForm(QWidget* AOwner = nullptr);

    TModalResult ShowModal();

    // Opens what the link label shows, by its tag.
    void LinkClick(const QLabel* Link);

    QLabel* Picture = nullptr;
    QLabel* ProductL = nullptr;
    QLabel* VersionL = nullptr;
    QLabel* CopyrightL = nullptr;
    QLabel* WebL = nullptr;
    QLabel* WebLink = nullptr;
    QLabel* SalesL = nullptr;
    QLabel* SalesLink = nullptr;
    QLabel* SupportL = nullptr;
    QLabel* SupportLink = nullptr;
    QPushButton* OkB = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
