#pragma once

#include "model/pgnClass.h"
