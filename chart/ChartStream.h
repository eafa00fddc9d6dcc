#pragma once

// The chart's own stream: a signature and a version, then the chart's name and published
// properties by name, then its series by class name, each with its name, its properties and its
// points. Every published property is written, defaults included, so that reading into a chart
// of any state gives an equal chart.

#include "chart/Chart.h"

#include <QByteArray>

// The stream of Chart.
QByteArray chartSaveToBytes(const TCustomChart& Chart);
// Frees the chart's series and reads Bytes into it. Raises rtl::EReadError when the signature or
// version is not ours, a value is cut short, a name or class is unknown, or bytes are left over;
// the chart then holds what was read before the fault, for the caller to drop.
void chartLoadFromBytes(TCustomChart& Chart, const QByteArray& Bytes);
