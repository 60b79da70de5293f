/*
 * Backs the Grid Options dialog. TGridOptions turns the editors' signed grid distance into a
 * track-bar position and a shown flag, and TChangeGridDistanceForm lays out the checkbox, slider
 * and label over that model. Each change from the checkbox or slider goes into the model first,
 * and Show() then updates the slider's enabling and the spacing label from it.
 */
#include "editor/grid_options.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "common/help.h"

namespace ovl {

// The sign holds visibility and the magnitude holds the spacing. For example, -20 gives Shown
// false and Pos 2, and 0 counts as hidden. A magnitude that is not in kDistances, such as 30,
// falls to the last position, which is 1000.
TGridOptions::TGridOptions(int gridDistance) : Shown(gridDistance > 0) {
    const auto* at = std::find(kDistances.begin(), kDistances.end(), std::abs(gridDistance));
    Pos = at == kDistances.end() ? int(kDistances.size()) - 1 : int(at - kDistances.begin());
}

// Clamping keeps Pos a valid index for Distance(): -3 becomes 0 and 15 becomes 9.
void TGridOptions::SetPosition(int position) { Pos = std::clamp(position, 0, int(kDistances.size()) - 1); }

TChangeGridDistanceForm::TChangeGridDistanceForm(int gridDistance, QWidget* parent)
    : QDialog(parent), State(gridDistance) {
    setWindowTitle(tr("Grid Options"));
    CheckBoxShowGrid = new QCheckBox(QStringLiteral("Show grid"), this);
    CheckBoxShowGrid->setObjectName(QStringLiteral("CheckBoxShowGrid"));
    CheckBoxShowGrid->setChecked(State.ShowGrid());

    auto* group = new QGroupBox(QStringLiteral(" Distance between grid points "), this);
    TrackBarDistance = new QSlider(Qt::Horizontal, group);
    TrackBarDistance->setObjectName(QStringLiteral("TrackBarDistance"));
    // There is one slider step per entry of kDistances, so the slider value is the index Pos
    // itself.
    TrackBarDistance->setRange(0, int(TGridOptions::kDistances.size()) - 1);
    TrackBarDistance->setSingleStep(1);
    TrackBarDistance->setPageStep(1);
    TrackBarDistance->setTickInterval(1);
    TrackBarDistance->setTickPosition(QSlider::TicksBelow);
    TrackBarDistance->setValue(State.Position());
    Label1 = new QLabel(group);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(TrackBarDistance);
    groupLayout->addWidget(Label1);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TChangeGridDistanceForm"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBoxShowGrid);
    layout->addWidget(group);
    layout->addStretch();
    layout->addWidget(buttons);

    connect(CheckBoxShowGrid, &QCheckBox::toggled, this, [this](bool on) {
        State.SetShowGrid(on);
        Show();
    });
    connect(TrackBarDistance, &QSlider::valueChanged, this, [this](int position) {
        State.SetPosition(position);
        Show();
    });
    // setChecked and setValue above ran before the connections were made, so this call fills the
    // label for the first time.
    Show();
    // The size is at least 274 by 184, grows to the size hint when the contents need more, and is
    // then fixed.
    setFixedSize(QSize(274, 184).expandedTo(sizeHint()));
}

void TChangeGridDistanceForm::Show() {
    // The slider is off while the grid is hidden, but the label still shows the spacing that OK
    // would store negated.
    TrackBarDistance->setEnabled(State.ShowGrid());
    Label1->setText(QString::number(State.Distance()));
}

}  // namespace ovl
