#pragma once

#include "objects/barcode/QRCodeEncoder.h"

// The encoder's error-correction level for a report's level setting.
inline qrcode::TErrorCorrectionLevel qrLevel(TQRErrorLevels Level)
{
    return qrcode::TErrorCorrectionLevel::FromLevel(Level);
}
