#include "app/commands/editor_commands.h"

#include <QAction>
#include <QActionGroup>

#include "platform/settings.h"
#include "widgets/spin_edit.h"

namespace ovl {

TEditorCommands::TEditorCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    auto* modes = new QActionGroup(this);
    for (const auto& [id, name, text, hint] : {std::tuple{ModeContour, "ModeContourItem", "&Contour", "Contour Mode"},
                                               std::tuple{ModePoint, "ModePointItem", "&Point", "Point Mode"}}) {
        QAction* a = Later(id, name, tr(text), tr(hint));
        a->setCheckable(true);
        modes->addAction(a);
    }
    At(ModeContour)->setChecked(true);

    Later(ContoursNew, "ContoursNewItem", tr("&New..."), QString());
    Later(ContoursChangeDirection, "ContoursChangeDirectionItem", tr("&Change Direction"),
          tr("Change the direction of the selected contour(s)"));
    Later(ContoursImportImage, "ContoursImportImageItem", tr("&Import Image..."), QString());
    Later(PointsAdd, "PointsAddItem", tr("&Add"), tr("Add Points between selected Points"));
    Later(PointsDelete, "PointsDeleteItem", tr("&Delete"), tr("Delete selected Points"));
    Later(PointsOnCurve, "PointsOnCurveItem", tr("&On Curve"), tr("Set selected Points On Curve"));
    Later(PointsOffCurve, "PointsOffCurveItem", tr("O&ff Curve"), tr("Set selected Points Off Curve"));

    // The drawing controls act on a glyph editor; they stay disabled until one is active.
    const auto control = [this](TId id, const char* name, const char* text, const char* hint, bool checkable,
                                bool down) {
        QAction* a = Make(id, name, tr(text), tr(hint), [] {});
        a->setCheckable(checkable);
        a->setChecked(down);
        return a;
    };
    control(ZoomIn, "TBZoomIn", "+", "Zoom in", true, false);
    control(ZoomOut, "TBZoomOut", "-", "Zoom out", false, false);
    control(Center, "TBCenter", "Center", "Center Glyph", false, false);
    control(ShowGrid, "TBShowGrid", "Grid", "Show Grid", true, false);
    control(SnapToGrid, "TBSnapToGrid", "Snap", "Snap to userdefined gridlines", true, Settings().SnapToGridlines);
    control(ShowBearings, "TBShowBearings", "Bearings", "Show bearings", true, true);
    auto* tools = new QActionGroup(this);
    tools->addAction(control(ToolContour, "TBContour", "Contour", "Contour Mode", true, true));
    tools->addAction(control(ToolPoint, "TBPoint", "Point", "Point Mode", true, false));
    auto* shown = new QActionGroup(this);
    shown->addAction(control(ShowAllPoints, "TBShowAllPoints", "All", "Show All Points", true, true));
    shown->addAction(control(ShowOnPoints, "TBShowOnPoints", "On", "Show on curve Points", true, false));
}

TvrcExtendedSpinEdit* TEditorCommands::CreateZoomField(QWidget* parent) {
    Zoom = new TvrcExtendedSpinEdit(parent);
    Zoom->setObjectName(QStringLiteral("TBEditZoomFactor"));
    Zoom->setStatusTip(tr("Current zooming factor in percentage"));
    Zoom->setToolTip(tr("Current zooming factor in percentage"));
    Zoom->setMaximumWidth(70);
    Zoom->SetButtonsVisible(false);
    Zoom->SetAllowEmpty(true);
    Zoom->SetValue(20);
    // Text that is not a number gives back the last zoom; without a glyph
    // editor there is nothing to zoom.
    connect(Zoom, &QLineEdit::returnPressed, this, [this] { Zoom->Value(); });
    return Zoom;
}

void TEditorCommands::UpdateState() {
    EnableAll({ContoursNew, ModeContour, ModePoint}, false);
    // No glyph editor exists yet: every editing command is off.
    EnableAll(
        {ContoursChangeDirection, ContoursImportImage, PointsAdd, PointsDelete, PointsOnCurve, PointsOffCurve, ZoomIn,
         ZoomOut, Center, ShowGrid, SnapToGrid, ShowBearings, ToolContour, ToolPoint, ShowAllPoints, ShowOnPoints},
        false);
    if (ZoomAction)
        ZoomAction->setEnabled(false);
    if (Zoom)
        Zoom->clear();
}

void TEditorCommands::OpenGlyphEditor(TMDIChild* overview, int glyphNumber) {
    // The glyph editor window comes with its own change; until then a
    // request to edit a glyph changes nothing.
    Q_UNUSED(overview);
    Q_UNUSED(glyphNumber);
}

}  // namespace ovl
