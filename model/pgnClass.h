#pragma once

// The report object model's unit: its core (components, report components, the model's start-up) and
// its sections, each in a header of its own so that they can grow apart. Code outside the unit includes
// this header; the sections include the core and the sections they build on.
// clang-format off
#include "model/pgnClassCore.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassView.h"
#include "model/pgnClassStyle.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
// clang-format on
