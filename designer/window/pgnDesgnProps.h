#pragma once

// The font, frame and colour of a report object as the tool bars see them: found by name through
// the reflection layer, so add-in objects that publish them take part. nullptr (false) for an
// object that publishes none.

#include "model/pgnClassCore.h"
#include "model/pgnClassView.h"
#include "model/pgnFMX.h"
#include "rtl/Reflection.h"

inline rtl::Persistent* pgnPublishedObject(TpgnComponent* C, const QString& Name)
{
    return C && rtl::findProperty(*C, Name) ? rtl::getObjectProp(*C, Name) : nullptr;
}

inline TpgnFont* pgnPublishedFont(TpgnComponent* C)
{
    return dynamic_cast<TpgnFont*>(pgnPublishedObject(C, QStringLiteral("Font")));
}

inline TpgnFrame* pgnPublishedFrame(TpgnComponent* C)
{
    return dynamic_cast<TpgnFrame*>(pgnPublishedObject(C, QStringLiteral("Frame")));
}

inline bool pgnPublishesColor(TpgnComponent* C)
{
    return C && rtl::findProperty(*C, QStringLiteral("Color"));
}
