// View > Grid Options: the glyph editors' grid spacing and whether the grid
// shows. The frame keeps the value (negative: hidden) for all editors.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QSlider;

namespace ovl {

// The dialog's rules: ten spacings on a track bar, and the sign for showing.
class TGridOptions {
public:
    static constexpr std::array<int, 10> kDistances = {5, 10, 20, 25, 50, 100, 200, 400, 500, 1000};

    // Preset from the editors' grid distance: the position of its spacing
    // (the last one for a spacing that is none of them), shown when positive.
    explicit TGridOptions(int gridDistance);

    int Position() const { return Pos; }
    void SetPosition(int position);
    bool ShowGrid() const { return Shown; }
    void SetShowGrid(bool on) { Shown = on; }
    int Distance() const { return kDistances[size_t(Pos)]; }
    // What OK stores: the spacing, negated when the grid is hidden.
    int GridDistance() const { return Shown ? Distance() : -Distance(); }

private:
    int Pos = 9;
    bool Shown = false;
};

class TChangeGridDistanceForm : public QDialog {
    Q_OBJECT
public:
    TChangeGridDistanceForm(int gridDistance, QWidget* parent = nullptr);
    TGridOptions& Model() { return State; }
    QCheckBox* ShowGridBox() const { return CheckBoxShowGrid; }
    QSlider* TrackBar() const { return TrackBarDistance; }
    QLabel* DistanceLabel() const { return Label1; }

private:
    void Show();

    TGridOptions State;
    QCheckBox* CheckBoxShowGrid = nullptr;
    QSlider* TrackBarDistance = nullptr;
    QLabel* Label1 = nullptr;
};

}  // namespace ovl
