#pragma once

// The report settings dialog: printer, copies and engine flags, the password, the description and
// version texts with a picture, and inheritance from a template.

#include "dialogs/report/pgnReportDialog.h"

#include "rtl/StringList.h"

#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TBitmap;
class TpgnReport;

class TpgnReportEditorForm : public TpgnReportDialog
{
    Q_OBJECT
public:
    // Fills the controls from Report (not owned).
    TpgnReportEditorForm(QWidget* AOwner, TpgnReport* Report);
    ~TpgnReportEditorForm() override;

    // The designer's template list into FTemplates and InheritLV; PathE shows the designer's
    // template folder.
    void FillTemplatelist();
    // A template chosen in the file dialog makes its folder the designer's template folder.
    void BrowseBClick();
    // Enter in PathE: an existing folder becomes the template folder; any other is ignored.
    void PathEReturn();
    // The picture dialog on a copy of the picture; OK takes the copy.
    void PictureBClick();
    const rtl::StringList& Templates() const { return FTemplates; }

    QTabWidget* Tabs = nullptr;
    QListWidget* PrintersLB = nullptr;
    QLineEdit* CopiesE = nullptr;
    QCheckBox* CollateCB = nullptr;
    QCheckBox* DoublePassCB = nullptr;
    QCheckBox* PrintIfEmptyCB = nullptr;
    QLineEdit* PasswordE = nullptr;
    QLineEdit* NameE = nullptr;
    QLineEdit* AuthorE = nullptr;
    QPlainTextEdit* DescriptionE = nullptr;
    QLabel* PictureImg = nullptr;
    QPushButton* PictureB = nullptr;
    QLineEdit* MajorE = nullptr;
    QLineEdit* MinorE = nullptr;
    QLineEdit* ReleaseE = nullptr;
    QLineEdit* BuildE = nullptr;
    QLabel* CreatedL = nullptr;
    QLabel* ModifiedL = nullptr;
    QLabel* InheritStateL = nullptr;
    QRadioButton* DontChangeRB = nullptr;
    QRadioButton* DetachRB = nullptr;
    QRadioButton* InheritRB = nullptr;
    QListWidget* InheritLV = nullptr;
    QLineEdit* PathE = nullptr;
    QPushButton* BrowseB = nullptr;
    QPushButton* OkB = nullptr;
    QPushButton* CancelB = nullptr;

protected:
    // The copies and, with inheriting chosen, that the template is not the report's own file.
    void CheckValues() override;
    void ApplyValues() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The row of the template chosen to inherit from; -1 unless inheriting is chosen with one.
    int ChosenTemplate() const;
    void Load();
    void ShowPicture();

    TpgnReport* FReport;
    rtl::StringList FTemplates;
    // The picture shown; given to the report only when the picture dialog changed it.
    std::unique_ptr<TBitmap> FPicture;
    bool FPictureChanged = false;
    // The printer entry highlighted for the report's printer; -1 when none is.
    int FReportPrinterRow = -1;
};
