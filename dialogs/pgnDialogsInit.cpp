#include "dialogs/pgnDialogsInit.h"

#include "dialogs/data/pgnDataDialogsInit.h"
#include "dialogs/pgnrcDesgn.h"
#include "dialogs/pgnrcInsp.h"
#include "model/pgnRes.h"

#include <mutex>

void pgnDialogsInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pgnResInitialize();
        pgnrcDesgnRegister();
        pgnrcInspRegister();
        pgnRegisterDataDialogs();
    });
}
