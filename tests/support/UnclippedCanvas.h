#pragma once

// A canvas that ignores every clip it is given: what drawing code draws when nothing is cut, to
// compare with what it draws on a canvas that clips.

#include "platform/Canvas.h"

namespace testsupport {

class UnclippedCanvas : public platform::PainterCanvas
{
public:
    using platform::PainterCanvas::PainterCanvas;

protected:
    void DoIntersectClipRect(const QRectF&) override {}
};

} // namespace testsupport
