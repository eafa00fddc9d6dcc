#include "dialogs/text/pgnTextDialogsInit.h"

#include "designer/inspector/pgnDesignerHooks.h"
#include "dialogs/text/pgnEditFormat.h"
#include "dialogs/text/pgnEditHighlight.h"
#include "dialogs/text/pgnEditMemo.h"
#include "dialogs/text/pgnEditSysMemo.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassView.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnUnicodeUtils.h"

namespace {

// The memo editor works on the text object itself: its text, display format and highlight
// change only on OK.
bool runMemoEditor(rtl::Persistent* Value)
{
    auto* Memo = dynamic_cast<TpgnCustomMemoView*>(Value);
    if (!Memo)
        return false;
    TpgnMemoEditorForm Form(pgnDesignerHooks().DialogOwner());
    Form.FMemoView = Memo;
    if (Form.ShowModal() != mrOk)
        return false;
    // Every editor line becomes one line of the object, an empty last one too.
    TpgnWideStrings* Lines = Memo->Memo();
    Lines->Clear();
    if (!Form.FText.isEmpty())
        for (const QString& Line : Form.FText.split(QLatin1Char('\n')))
            Lines->Add(Line);
    return true;
}

// The system-text editor on a copy of the object's lines.
bool runSysMemoEditor(rtl::Persistent* Value)
{
    auto* Lines = dynamic_cast<TpgnWideStrings*>(Value);
    if (!Lines)
        return false;
    TpgnSysMemoEditorForm Form(pgnDesignerHooks().DialogOwner());
    Form.FText = Lines->Text();
    if (Form.ShowModal() != mrOk)
        return false;
    Lines->SetText(Form.FText);
    return true;
}

// The display-format editor on a copy of the format.
bool runFormatEditor(rtl::Persistent* Value)
{
    auto* Format = dynamic_cast<TpgnFormat*>(Value);
    if (!Format)
        return false;
    TpgnFormatEditorForm Form(pgnDesignerHooks().DialogOwner());
    Form.Format()->Assign(Format);
    if (Form.ShowModal() != mrOk)
        return false;
    Format->Assign(Form.Format());
    return true;
}

// The highlight editor on the text object's own highlight.
bool runHighlightEditor(rtl::Persistent* Value)
{
    auto* Memo = dynamic_cast<TpgnCustomMemoView*>(Value);
    if (!Memo)
        return false;
    TpgnHighlightEditorForm Form(pgnDesignerHooks().DialogOwner());
    Form.FMemoView = Memo;
    return Form.ShowModal() == mrOk;
}

} // namespace

void pgnRegisterTextDialogs()
{
    auto& Editors = pgnDialogTable().Editors;
    Editors[QStringLiteral("TpgnMemoEditorForm")] = runMemoEditor;
    Editors[QStringLiteral("TpgnSysMemoEditorForm")] = runSysMemoEditor;
    Editors[QStringLiteral("TpgnFormatEditorForm")] = runFormatEditor;
    Editors[QStringLiteral("TpgnHighlightEditorForm")] = runHighlightEditor;
}
