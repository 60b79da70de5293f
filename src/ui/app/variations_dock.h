// The "Variations" tool window: for the active font, when it is a variable
// font, a slider per axis (its name and range) and the list of its named
// instances. It sets the instance at which the font's overview, its glyph
// editors (a grey outline behind the default master) and a new test view
// draw; the default location is the default master.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "font/variations/instance.h"

class QDockWidget;
class QLabel;
class QListWidget;
class QSlider;
class QVBoxLayout;

namespace ovl {

class TFTfont;

// The rules of the window, without widgets: the axes, their user values,
// the named instances and the location they make.
class TVariationsModel {
public:
    // Reads the font's axes; false when it has none. The values start at
    // the location the font draws at.
    bool SetFont(const TFTfont* font);
    const TDesignSpace& Space() const { return Design; }
    // "Weight (wght)" or the tag alone when the name table has no name.
    std::string AxisLabel(size_t axis) const;
    // The range text, "300 – 800".
    std::string RangeText(size_t axis) const;
    // The instances' names ("Default" first, then each named instance).
    std::vector<std::string> InstanceNames() const;
    // Index 0 is the default master.
    void ChooseInstance(size_t index);
    void SetValue(size_t axis, double value);
    const std::vector<double>& Values() const { return User; }
    // The normalised location, empty at the default master.
    std::vector<double> Location() const;

private:
    const TFTfont* Font = nullptr;
    TDesignSpace Design;
    std::vector<double> User;
    std::string Name(uint16_t nameID) const;
};

class TVariationsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TVariationsPanel(QWidget* parent = nullptr);
    // Shows the font's axes; null or a font without axes empties the panel.
    void SetFont(TFTfont* font);
    TFTfont* Font() const { return Doc; }
    TVariationsModel& Model() { return State; }
    // Sets the values of the named instance (0 = default master).
    void ChooseInstance(int index);
    void SetValue(size_t axis, double value);

signals:
    // The font's location changed: its windows redraw.
    void LocationChanged(TFTfont* font);

private:
    void Rebuild();
    void Apply();
    void SyncSliders();
    TFTfont* Doc = nullptr;
    TVariationsModel State;
    QVBoxLayout* Axes = nullptr;
    QListWidget* Instances = nullptr;
    QLabel* Empty = nullptr;
    std::vector<QSlider*> Sliders;
    std::vector<QLabel*> ValueLabels;
    bool Syncing = false;
};

}  // namespace ovl
