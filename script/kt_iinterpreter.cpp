#include "script/kt_iinterpreter.h"

#include "script/kt_iilparser.h"

TktScript::TktScript(QObject* AOwner) : QObject(AOwner)
{
    FIncludePath.Add(QString());
}

TktScript::~TktScript()
{
    SetOnRunLine(nullptr);
    // As Clear does, the registry goes before the objects the script owns: no event bridge may
    // call into this script while they are freed (a form's OnDestroy).
    FRegistry.reset(newRegistry());
}

void TktScript::ClearErrors()
{
    FErrorMsg.clear();
    FErrorPos.clear();
    FErrorUnit.clear();
}

QString TktScript::ScriptText() const
{
    QString text;
    for (int i = 0; i < FLines.Count(); ++i) {
        text += FLines.Strings(i);
        text += QLatin1String("\r\n");
    }
    return text;
}

bool TktScript::GetILCode(QIODevice& Stream)
{
    ClearErrors();
    TktILParser parser(this);
    parser.SelectLanguage(FSyntaxType);
    if (parser.MakeILScript(ScriptText()))
        parser.ILScript().SaveToStream(Stream);
    if (!FErrorMsg.isEmpty())
        return false;
    FErrorPos.clear();
    return true;
}
