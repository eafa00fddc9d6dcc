#include "script/kt_init.h"

#include "script/kt_ibasic.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iinirtti.h"
#include "script/kt_icpp.h"
#include "script/kt_ijs.h"
#include "script/kt_ipascal.h"

namespace {

void registerAll()
{
    ktRegisterPascalScript();
    ktRegisterCppScript();
    ktRegisterBasicScript();
    ktRegisterJScript();
    kt_iclassesrtti::Register();
    kt_iinirtti::Register();
}

} // namespace

void ktInitialize()
{
    // A function-local static runs its initialiser exactly once, even under concurrent first calls.
    static const bool initialized = (registerAll(), true);
    (void)initialized;
}
