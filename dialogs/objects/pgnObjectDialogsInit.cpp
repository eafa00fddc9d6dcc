/*
 * Binds the barcode view and the chart view to their component editors, then hides inspector
 * properties at three levels: the chart layer's chart class, its series class, and the report's
 * chart view. Each list is one string of property names separated by semicolons.
 */
#include "dialogs/objects/pgnObjectDialogsInit.h"

#include "chart/Chart.h"
#include "dialogs/objects/pgnBarcodeEditor.h"
#include "dialogs/objects/pgnChartEditor.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/chart/pgnChart.h"

void pgnRegisterObjectDialogs()
{
    // Each Register pairs a view class with an editor class, created through
    // pgnComponentEditorClass.
    pgnComponentEditors().Register(&TpgnBarCodeView::staticClassInfo(), pgnComponentEditorClass<TpgnBarcodeEditor>());
    pgnComponentEditors().Register(&TpgnChartView::staticClassInfo(), pgnComponentEditorClass<TpgnChartEditor>());
    // The chart's own frame, placing and component plumbing are not the report's to edit; names
    // the chart layer does not have hide nothing.
    pgnHideProperties(&TChart::staticClassInfo(),
                      QStringLiteral("Align;AllowPanning;AllowZoom;Anchors;AnimatedZoom;AnimatedZoomSteps;AutoSize;"
                                     "BackImage;BackImageInside;BackImageMode;BevelInner;BevelOuter;BevelWidth;"
                                     "BorderStyle;BorderWidth;ClipPoints;Color;Constraints;Cursor;DragCursor;DragKind;"
                                     "DragMode;DockSite;Enabled;Foot;Frame;Height;HelpContext;HelpType;HelpKeyword;"
                                     "Hint;Left;Locked;MarginBottom;MarginLeft;MarginRight;MarginTop;"
                                     "MaxPointsPerPage;Name;Page;ParentColor;ParentShowHint;PopupMenu;"
                                     "PrintProportional;ScaleLastPage;ScrollMouseButton;SeriesList;ShowHint;TabOrder;"
                                     "TabStop;Tag;Top;UseDockManager;Visible;Width"));
    // The series properties that tie a series to its parent chart, its data sources or its
    // component name are hidden.
    pgnHideProperties(&TChartSeries::staticClassInfo(),
                      QStringLiteral("ColorSource;Cursor;DataSource;Name;ParentChart;Tag;XLabelsSource"));
    // The series data are edited only in the chart editor.
    pgnHideProperties(&TpgnChartView::staticClassInfo(), QStringLiteral("SeriesData;BrushStyle"));
}
