/*
 * Keeps the user values of a variable font's axes in TVariationsModel and shows them in
 * TVariationsPanel as one slider per axis plus a list of named instances. SetFont reads the design
 * space, recovers user values from the font's current DrawLocation, and the panel then rebuilds
 * its rows. A slider move or an instance choice goes to the model, then Apply resyncs every
 * slider, value label and list row from the model and writes the normalised location to the font's
 * DrawLocation before emitting LocationChanged. The Syncing flag is set while the panel moves its
 * own widgets, so their signals do not feed back into the model.
 */
#include "app/variations_dock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "font/font.h"

namespace ovl {

namespace {

// Sliders work in integers, so a user value v sits at lround(v * 10): 400.5 on a 100 to 900 axis
// is position 4005 in the slider range 1000 to 9000.
constexpr int kSteps = 10;  // slider steps per design unit (a tenth)

// The value is rounded to one decimal before %g formats it, so 400.04 prints as "400" and 12.25 as
// "12.3".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(v * 10) / 10);
    return text;
}

}  // namespace

// --- the model ---

bool TVariationsModel::SetFont(const TFTfont* font) {
    // Old state is cleared first, so a null font or a failed read leaves no axes and no values,
    // which the panel shows as empty.
    Font = font;
    Design = TDesignSpace();
    User.clear();
    std::string why;
    if (!font || !Design.Read(*font, why) || Design.Empty())
        return false;
    User = Design.Defaults();
    // Back from the normalised location the font draws at, axis by axis
    // (before avar: the windows keep the user values they were given).
    for (size_t a = 0; a < User.size() && a < font->DrawLocation.size(); ++a) {
        const TVariationAxis& x = Design.Axes[a];
        double lo = x.minValue, hi = x.maxValue;
        // Each of the 40 halvings moves lo or hi to the midpoint; while axis a is probed, the axes
        // before it hold their recovered values and the later ones their defaults.
        for (int k = 0; k < 40; ++k) {  // the map is monotonic: bisect
            const double mid = (lo + hi) / 2;
            std::vector<double> probe = User;
            probe[a] = mid;
            (Design.Normalize(probe)[a] < font->DrawLocation[a] ? lo : hi) = mid;
        }
        // A bisection ending at 399.97 is stored as round(3999.7) / 10 = 400.
        User[a] = std::round((lo + hi) / 2 * kSteps) / kSteps;
    }
    return true;
}

std::string TVariationsModel::Name(uint16_t nameID) const {
    std::string text;
    // Only the Windows name with language 0x0409 is looked up; a missing name table, record or
    // text gives an empty string, which callers replace by the tag or "Instance n".
    if (Font && Font->Name && Font->Name->GetWindowsName(nameID, 0x0409, text) && !text.empty())
        return text;
    return {};
}

std::string TVariationsModel::AxisLabel(size_t axis) const {
    const TVariationAxis& x = Design.Axes.at(axis);
    std::string tag = TagToString(x.tag);
    // Trailing spaces of the tag string are dropped so the label shows the tag without its
    // padding.
    while (!tag.empty() && tag.back() == ' ')
        tag.pop_back();
    const std::string name = Name(x.nameID);
    return name.empty() ? tag : name + " (" + tag + ")";
}

std::string TVariationsModel::RangeText(size_t axis) const {
    const TVariationAxis& x = Design.Axes.at(axis);
    return Number(x.minValue) + " \u2013 " + Number(x.maxValue);
}

std::vector<std::string> TVariationsModel::InstanceNames() const {
    // Row 0 is the default master, so instance i of the design space sits at row i + 1;
    // ChooseInstance and SyncSliders use the same offset.
    std::vector<std::string> names = {"Default"};
    for (size_t i = 0; i < Design.Instances.size(); ++i) {
        const std::string name = Name(Design.Instances[i].subfamilyNameID);
        names.push_back(name.empty() ? "Instance " + std::to_string(i + 1) : name);
    }
    return names;
}

void TVariationsModel::ChooseInstance(size_t index) {
    if (index == 0)
        User = Design.Defaults();
    else if (index <= Design.Instances.size())
        User = Design.Instances[index - 1].coordinates;
    // An index past the last instance keeps the current values; the resize then pads with 0 or
    // trims so there is one value per axis.
    User.resize(Design.Axes.size(), 0);
}

void TVariationsModel::SetValue(size_t axis, double value) {
    if (axis >= User.size())
        return;
    const TVariationAxis& x = Design.Axes[axis];
    // Out-of-range values are clamped, e.g. 1000 on a 100 to 900 axis becomes 900.
    User[axis] = std::clamp(value, x.minValue, x.maxValue);
}

std::vector<double> TVariationsModel::Location() const {
    std::vector<double> n = Design.Normalize(User);
    // When every normalised coordinate is 0 the vector is emptied, which is how the default
    // location is handed to the font.
    if (std::all_of(n.begin(), n.end(), [](double v) { return v == 0; }))
        n.clear();
    return n;
}

// --- the view ---

TVariationsPanel::TVariationsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    Empty = new QLabel(tr("The active font has no variations."), this);
    layout->addWidget(Empty);
    Axes = new QVBoxLayout;
    layout->addLayout(Axes);
    layout->addWidget(new QLabel(tr("Named instances:"), this));
    Instances = new QListWidget(this);
    Instances->setObjectName(QStringLiteral("VariationsInstances"));
    Instances->setMinimumHeight(120);
    layout->addWidget(Instances, 1);
    connect(Instances, &QListWidget::currentRowChanged, this, [this](int row) {
        // Rows set by the panel itself during Rebuild or SyncSliders are ignored, as is row -1
        // when the list is cleared.
        if (!Syncing && row >= 0)
            ChooseInstance(row);
    });
    Rebuild();
}

void TVariationsPanel::SetFont(TFTfont* font) {
    // The same font is skipped once its sliders exist, so the user's values survive; a font
    // without axes has no sliders and is read again each time.
    if (font == Doc && (font == nullptr || !Sliders.empty()))
        return;
    Doc = font;
    State.SetFont(font);
    Rebuild();
}

void TVariationsPanel::Rebuild() {
    Syncing = true;
    // Each axis added a title label as a widget item and a row layout holding slider and value
    // label; both kinds are taken out here and their widgets deleted.
    while (QLayoutItem* item = Axes->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* w = row->takeAt(0)) {
                delete w->widget();
                delete w;
            }
        }
        delete item->widget();
        delete item;
    }
    Sliders.clear();
    ValueLabels.clear();
    Instances->clear();
    const TDesignSpace& space = State.Space();
    Empty->setVisible(space.Empty());
    for (size_t a = 0; a < space.Axes.size(); ++a) {
        const TVariationAxis& x = space.Axes[a];
        auto* title = new QLabel(QString::fromStdString(State.AxisLabel(a) + "   " + State.RangeText(a)), this);
        Axes->addWidget(title);
        auto* row = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("VariationsAxis%1").arg(a));
        slider->setRange(int(std::lround(x.minValue * kSteps)), int(std::lround(x.maxValue * kSteps)));
        slider->setMinimumWidth(180);
        auto* value = new QLabel(this);
        value->setMinimumWidth(48);
        row->addWidget(slider, 1);
        row->addWidget(value);
        Axes->addLayout(row);
        Sliders.push_back(slider);
        ValueLabels.push_back(value);
        // The captured index a ties each slider to its axis; moves made while Syncing come from
        // the panel itself and are dropped.
        connect(slider, &QSlider::valueChanged, this, [this, a](int v) {
            if (Syncing)
                return;
            State.SetValue(a, double(v) / kSteps);
            Apply();
        });
    }
    // A font without axes gets an empty, disabled list, so not even "Default" is offered.
    for (const std::string& name : State.InstanceNames())
        if (!space.Empty())
            Instances->addItem(QString::fromStdString(name));
    Instances->setEnabled(!space.Empty());
    Syncing = false;
    SyncSliders();
}

void TVariationsPanel::SyncSliders() {
    Syncing = true;
    for (size_t a = 0; a < Sliders.size(); ++a) {
        const double v = State.Values()[a];
        Sliders[a]->setValue(int(std::lround(v * kSteps)));
        ValueLabels[a]->setText(QString::fromStdString(Number(v)));
    }
    // The instance whose values these are, if any.
    int row = -1;
    const std::vector<double>& user = State.Values();
    // The comparisons are exact, so values set by a slider select an instance only when they equal
    // its coordinates to the last bit.
    if (!State.Space().Empty()) {
        if (user == State.Space().Defaults())
            row = 0;
        for (size_t i = 0; row < 0 && i < State.Space().Instances.size(); ++i)
            if (State.Space().Instances[i].coordinates == user)
                row = int(i + 1);
    }
    // Row -1 clears the selection when the values match no instance; Syncing keeps this from
    // calling ChooseInstance.
    Instances->setCurrentRow(row);
    Syncing = false;
}

void TVariationsPanel::ChooseInstance(int index) {
    State.ChooseInstance(size_t(std::max(0, index)));
    Apply();
}

void TVariationsPanel::SetValue(size_t axis, double value) {
    State.SetValue(axis, value);
    Apply();
}

void TVariationsPanel::Apply() {
    // Widgets are resynced before the Doc check, so the panel follows the model even with no font
    // attached.
    SyncSliders();
    if (!Doc)
        return;
    // The location is written before the signal so listeners read the new DrawLocation when they
    // redraw.
    Doc->DrawLocation = State.Location();
    emit LocationChanged(Doc);
}

}  // namespace ovl
