#pragma once

// What the sources of the prepared-pages store share; other code includes pgnPreviewPages.h.

#include "model/pgnClassPage.h"
#include "rtl/Reflection.h"

#include <QString>

#include <memory>

// A page element in full form: named TpgnReportPage or TpgnDMPPage (case ignored).
bool pgnIsFullFormPageName(const QString& Name);
// The class of a full-form page element; nullptr for another name, or for TpgnDMPPage while no
// add-in has registered it.
const rtl::ClassInfo* pgnPreparedPageClass(const QString& Name);
// What a prepared page may hold: bands and views.
bool pgnIsPageObjectClass(const rtl::ClassInfo* Cls);
// The source index of a reference-form page element ("page" + decimal digits). IsReference tells
// whether the name starts with "page"; the result is -1 when the rest is no number.
int pgnReferencePageIndex(const QString& Name, bool& IsReference);
// A new page of that class; nullptr when it makes no report page.
std::unique_ptr<TpgnReportPage> pgnMakePage(const rtl::ClassInfo& Cls);
