/*
 * Runs the start-up registrations once per process: the text store first, then the string tables,
 * then each dialog sub-folder.
 */
#include "dialogs/pgnDialogsInit.h"

#include "dialogs/data/pgnDataDialogsInit.h"
#include "dialogs/general/pgnGeneralDialogsInit.h"
#include "dialogs/objects/pgnObjectDialogsInit.h"
#include "dialogs/pgnrcDesgn.h"
#include "dialogs/pgnrcInsp.h"
#include "dialogs/report/pgnReportDialogsInit.h"
#include "dialogs/text/pgnTextDialogsInit.h"
#include "designer/pgnDesignerInit.h"
#include "model/pgnRes.h"
#include "preview/pgnPreviewInit.h"

#include <mutex>

void pgnDialogsInitialize()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent calls run the list once. pgnResInitialize comes
    // first, so the tables added after it have a store.
    std::call_once(once, [] {
        pgnResInitialize();
        pgnrcDesgnRegister();
        pgnrcInspRegister();
        pgnRegisterGeneralDialogs();
        pgnRegisterTextDialogs();
        pgnRegisterObjectDialogs();
        pgnRegisterDataDialogs();
        pgnRegisterReportDialogs();
    });
}

void pgnDesignProgramInitialize()
{
    // What the viewer starts, so that a report's script knows the same names in both programs.
    pgnReportProgramInitialize();
    // The order is the viewer's start-up, then the dialogs, then the designer.
    pgnDialogsInitialize();
    pgnDesignerInitialize();
}
