/*
 * The Import Image dialog sets how a loaded bitmap becomes contours and previews the thresholded
 * image. TImportImageModel holds the values: ReadControls copies the widgets into it, Settings
 * turns it into TTraceSettings, and the threshold slider and field stay in step by passing through
 * the model and back out via ShowControls. Loading and previewing run on threads started by
 * StartJob, each posting its result back with a queued call. A generation counter and a pending
 * flag drop results made stale by a newer request or by closing. Only a successful preview enables
 * Generate.
 */
#include "trace/import_image_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/help.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "trace/image_loader.h"
#include "widgets/spin_edit.h"

namespace ovl {

// --- rules -------------------------------------------------------------------

std::int32_t TImportImageModel::Round(double v) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<std::int32_t>(std::nearbyint(v));
}

// Any int is accepted; a value above kTrackBarMax is stored as kTrackBarMax, one below
// kTrackBarMin as kTrackBarMin.
void TImportImageModel::SetTrackBarPosition(int position) {
    Position = std::clamp(position, kTrackBarMin, kTrackBarMax);
}

void TImportImageModel::SetThresholdField(double value) {
    const double clamped = std::clamp(value, double(kTrackBarMin), double(kTrackBarMax));
    // Clamped to the slider's range, then rounded half to even, so within the range 10.5 becomes
    // 10 and 11.5 becomes 12.
    Position = Round(clamped);
}

// Every count passes through Round, so fields with decimals reach the tracer as whole numbers;
// MaxAngleDifference alone is passed unrounded.
TTraceSettings TImportImageModel::Settings() const {
    TTraceSettings s;
    s.IncludeDiagonals = IncludeDiagonals;
    s.RemoveKnees = RemoveKnees;
    s.MinimumPoints = Round(MinimumPoints);
    switch (Filter) {
    case NoFilter: s.ErodeDilate = 0; break;
    // Dilate sends the passes negated, Erode as they are: 3 passes give -3 and 3, and No filter
    // gives 0 whatever the pass count.
    case Dilate:
        // Shrinking passes: the light background grows.
        s.ErodeDilate = -Round(ErodePasses);
        break;
    case Erode: s.ErodeDilate = Round(ErodePasses); break;
    }
    // The slider runs against the threshold: position kTrackBarMax gives 0, and lower positions
    // give higher thresholds.
    s.Threshold = static_cast<std::uint8_t>(kTrackBarMax - Position);
    s.MaxQuadraticError = Round(MaxQuadraticError);
    s.MaxErrorDistance = Round(MaxErrorDistance);
    s.NegativeImage = NegativeImage;
    s.MaxAttempts = Round(MaxAttempts);
    s.MaxAngleDifference = MaxAngleDifference;
    // The Bounding buttons are stored as BoundByImage, so Contours, the default, gives
    // BoundByContours true.
    s.BoundByContours = !BoundByImage;
    // Anchor indexes the nine position buttons row by row, 0 top left to 8 bottom right; the clamp
    // keeps any stray value on one of them.
    s.Anchor = static_cast<std::uint8_t>(std::clamp(Anchor, 0, 8));
    s.Origin = {Round(X), Round(Y)};
    s.Multiplier = Round(Multiplier);
    return s;
}

// --- image view ---------------------------------------------------------------

TImageView::TImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

// A null picture shrinks the view to nothing; otherwise the view takes the picture's size, which
// is what its scroll area scrolls over.
void TImageView::SetImage(QImage image) {
    Picture = std::move(image);
    resize(Picture.isNull() ? QSize(0, 0) : Picture.size());
    update();
}

void TImageView::paintEvent(QPaintEvent* event) {
    if (Picture.isNull())
        return;
    QPainter p(this);
    // Only the exposed part that lies on the picture is drawn; the picture sits at the widget's
    // origin, so the same rectangle serves as source and target.
    const QRect r = event->rect() & Picture.rect();
    if (!r.isEmpty())
        p.drawImage(r.topLeft(), Picture, r);
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first, then DoubleClicked, which the dialog connects to LoadImage.
    QWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

// --- dialog ---------------------------------------------------------------------

namespace {

// allowEmpty lets the field be left blank, as the position and multiplier fields are.
TvrcExtendedSpinEdit* Field(QWidget* parent, const char* name, double lo, double hi, int digits, double value,
                            bool allowEmpty = false) {
    auto* f = new TvrcExtendedSpinEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->SetDigits(digits);
    f->SetLimits(lo, hi);
    f->SetAllowEmpty(allowEmpty);
    f->SetValue(value);
    return f;
}

QImage WhiteToBlack() {
    QImage strip(200, 12, QImage::Format_RGB32);
    for (int x = 0; x < strip.width(); ++x) {
        // v falls from 255 at x = 0 to 0 at x = 199, rounded to nearest: at x = 100, (25500 + 99)
        // / 199 = 128, so v = 127. The strip sits under the slider, white at its left end.
        const int v = 255 - (x * 255 + (strip.width() - 1) / 2) / (strip.width() - 1);
        for (int y = 0; y < strip.height(); ++y)
            strip.setPixel(x, y, qRgb(v, v, v));
    }
    return strip;
}

QString PictureFilter() {
    QStringList patterns;
    // One pattern per format the available Qt readers report, so the first filter lists every
    // readable file type.
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("Images (%1);;Bitmaps (*.bmp);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

QImage PreviewPicture(const TTraceImage& grey) {
    // An empty grey image gives a null QImage, which SetImage shows as an empty view.
    if (grey.Width <= 0 || grey.Height <= 0)
        return {};
    QImage out(grey.Width, grey.Height, QImage::Format_Grayscale8);
    // Rows are copied one at a time because QImage aligns each scan line to 32 bits, while the
    // grey pixels are packed at Width bytes per row.
    for (int y = 0; y < grey.Height; ++y)
        std::copy_n(grey.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(grey.Width), grey.Width,
                    out.scanLine(y));
    return out;
}

}  // namespace

TConvertBitmapToContoursForm::TConvertBitmapToContoursForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TConvertBitmapToContoursForm"));
    setWindowTitle(tr("Import Image"));
    setFixedSize(542, 400);

    auto* outer = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(Pages, 1);

    // Page "Image".
    auto* tsImage = new QWidget;
    tsImage->setObjectName(QStringLiteral("tsImage"));
    auto* imageGrid = new QGridLayout(tsImage);
    imageGrid->addWidget(new QLabel(tr("Source image:")), 0, 0);
    imageGrid->addWidget(new QLabel(tr("Image used when generating contours:")), 0, 1);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFixedSize(249, 229 - 70);
    imSource = new TImageView;
    imSource->setObjectName(QStringLiteral("imSource"));
    ScrollBox1->setWidget(imSource);
    // Not widget-resizable: the view keeps the picture's size and the box scrolls over it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox2 = new QScrollArea;
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setFixedSize(253, 229 - 70);
    imDest = new TImageView;
    imDest->setObjectName(QStringLiteral("imDest"));
    ScrollBox2->setWidget(imDest);
    imageGrid->addWidget(ScrollBox1, 1, 0);
    imageGrid->addWidget(ScrollBox2, 1, 1);

    auto* buttonsRow = new QHBoxLayout;
    Button1 = new QPushButton(tr("Load..."));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(tr("Preview"));
    Button2->setObjectName(QStringLiteral("Button2"));
    // Only Generate is the default button, so Enter in a field presses Generate and not Load or
    // Preview.
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    buttonsRow->addWidget(Button1);
    buttonsRow->addWidget(Button2);
    buttonsRow->addStretch();
    imageGrid->addLayout(buttonsRow, 2, 0);

    auto* GroupBox1 = new QGroupBox(tr(" Threshold "));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* thresholdGrid = new QGridLayout(GroupBox1);
    TrackBarThreshold = new QSlider(Qt::Horizontal);
    TrackBarThreshold->setObjectName(QStringLiteral("TrackBarThreshold"));
    TrackBarThreshold->setRange(TImportImageModel::kTrackBarMin, TImportImageModel::kTrackBarMax);
    TrackBarThreshold->setSingleStep(3);
    TrackBarThreshold->setPageStep(4);
    TrackBarThreshold->setTickPosition(QSlider::NoTicks);
    TrackBarThreshold->setFixedWidth(200);
    imWhiteBlack = new QLabel;
    imWhiteBlack->setObjectName(QStringLiteral("imWhiteBlack"));
    imWhiteBlack->setPixmap(QPixmap::fromImage(WhiteToBlack()));
    imWhiteBlack->setFixedSize(200, 12);
    // The initial 63 is overwritten with the model's value when ShowControls runs at the end of
    // the constructor.
    vrcExtendedSpinEditThreshold = Field(GroupBox1, "vrcExtendedSpinEditThreshold", 0, 255, 0, 63);
    vrcExtendedSpinEditThreshold->setFixedWidth(60);
    cbInvertBitmap = new QCheckBox(tr("Negative image"));
    cbInvertBitmap->setObjectName(QStringLiteral("cbInvertBitmap"));
    cbDilateErode = new QComboBox;
    cbDilateErode->setObjectName(QStringLiteral("cbDilateErode"));
    cbDilateErode->addItems({tr("No filter"), tr("Dilate"), tr("Erode")});
    // Zero passes by default; the count matters only when the filter is Dilate or Erode.
    seErode = Field(GroupBox1, "seErode", 0, 80, 0, 0);
    seErode->setFixedWidth(60);
    thresholdGrid->addWidget(TrackBarThreshold, 0, 0);
    thresholdGrid->addWidget(vrcExtendedSpinEditThreshold, 0, 1);
    thresholdGrid->addWidget(cbInvertBitmap, 0, 2);
    thresholdGrid->addWidget(imWhiteBlack, 1, 0);
    thresholdGrid->addWidget(cbDilateErode, 1, 2);
    thresholdGrid->addWidget(seErode, 1, 3);
    imageGrid->addWidget(GroupBox1, 3, 0, 1, 2);
    Pages->addTab(tsImage, tr("Image"));

    // Page "Import".
    auto* tsImport = new QWidget;
    tsImport->setObjectName(QStringLiteral("tsImport"));
    auto* importLayout = new QVBoxLayout(tsImport);
    auto* settingsBox = new QGroupBox(tr(" Settings "));
    auto* settingsGrid = new QGridLayout(settingsBox);
    seMinimum = Field(settingsBox, "seMinimum", 1, 2000, 0, 6);
    seMaxDev = Field(settingsBox, "seMaxDev", 0.25, 20, 2, 2);
    seError = Field(settingsBox, "seError", 0.25, 20, 2, 0.75);
    seMaxTrials = Field(settingsBox, "seMaxTrials", 10, 200, 0, 50);
    seMaxAngleDiff = Field(settingsBox, "seMaxAngleDiff", 1, 90, 2, 5);
    const std::pair<QString, TvrcExtendedSpinEdit*> rows[] = {
        {tr("Minimum pixels per contour"), seMinimum},    {tr("Maximum error distance"), seMaxDev},
        {tr("Maximum quadratic error"), seError},         {tr("Maximum number of attempts"), seMaxTrials},
        {tr("Maximum Angle difference"), seMaxAngleDiff},
    };
    int row = 0;
    for (const auto& [label, field] : rows) {
        settingsGrid->addWidget(new QLabel(label), row, 0);
        field->setFixedWidth(90);
        settingsGrid->addWidget(field, row, 1);
        ++row;
    }
    cbIncludeDiagonals = new QCheckBox(tr("Include Diagonals"), settingsBox);
    cbIncludeDiagonals->setObjectName(QStringLiteral("cbIncludeDiagonals"));
    cbIncludeDiagonals->setChecked(true);
    // Hidden but checked: ReadControls still reads them, so the settings carry true for both.
    cbIncludeDiagonals->setVisible(false);
    cbRemoveKnees = new QCheckBox(tr("Remove Knees"), settingsBox);
    cbRemoveKnees->setObjectName(QStringLiteral("cbRemoveKnees"));
    cbRemoveKnees->setChecked(true);
    cbRemoveKnees->setVisible(false);
    settingsGrid->setColumnStretch(2, 1);
    importLayout->addWidget(settingsBox);
    importLayout->addStretch();
    Pages->addTab(tsImport, tr("Import"));

    // Page "Glyph".
    auto* tsGlyph = new QWidget;
    tsGlyph->setObjectName(QStringLiteral("tsGlyph"));
    auto* glyphLayout = new QVBoxLayout(tsGlyph);
    auto* formatBox = new QGroupBox(tr(" Format "));
    auto* formatGrid = new QGridLayout(formatBox);
    auto* rgBounding = new QGroupBox(tr(" Bounding "));
    rgBounding->setObjectName(QStringLiteral("rgBounding"));
    auto* boundingRow = new QHBoxLayout(rgBounding);
    rbImage = new QRadioButton(tr("Image"));
    rbImage->setObjectName(QStringLiteral("rgBoundingImage"));
    rbContours = new QRadioButton(tr("Contours"));
    rbContours->setObjectName(QStringLiteral("rgBoundingContours"));
    rbContours->setChecked(true);
    boundingRow->addWidget(rbImage);
    boundingRow->addWidget(rbContours);
    formatGrid->addWidget(rgBounding, 0, 0, 1, 2);

    auto* gbPosition = new QGroupBox(tr(" Position "));
    gbPosition->setObjectName(QStringLiteral("gbPosition"));
    auto* positionGrid = new QGridLayout(gbPosition);
    // The group keeps the nine buttons exclusive; button i sits at row i / 3, column i % 3, the
    // same order as the model's Anchor.
    auto* anchorGroup = new QButtonGroup(this);
    static const char* const anchorNames[9] = {"rbLeftTop",  "rbMidTop",     "rbRightTop",  "rbLeftMid",    "rbMidMid",
                                               "rbRightMid", "rbLeftBottom", "rbMidBottom", "rbRightBottom"};
    auto* anchorGrid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        Anchors[i] = new QRadioButton;
        Anchors[i]->setObjectName(QString::fromLatin1(anchorNames[i]));
        anchorGroup->addButton(Anchors[i], i);
        anchorGrid->addWidget(Anchors[i], i / 3, i % 3);
    }
    // Index 6, bottom left, is the default anchor.
    Anchors[6]->setChecked(true);
    positionGrid->addLayout(anchorGrid, 0, 0, 2, 1);
    VrcExtendedSpinEditXValue = Field(gbPosition, "VrcExtendedSpinEditXValue", -16384, 16383, 0, 0, true);
    VrcExtendedSpinEditYValue = Field(gbPosition, "VrcExtendedSpinEditYValue", -16384, 16383, 0, 0, true);
    // The position fields start blank rather than showing 0.
    VrcExtendedSpinEditXValue->setText(QString());
    VrcExtendedSpinEditYValue->setText(QString());
    positionGrid->addWidget(new QLabel(tr("X position")), 0, 1);
    positionGrid->addWidget(VrcExtendedSpinEditXValue, 0, 2);
    positionGrid->addWidget(new QLabel(tr("Y position")), 1, 1);
    positionGrid->addWidget(VrcExtendedSpinEditYValue, 1, 2);
    formatGrid->addWidget(gbPosition, 1, 0);

    auto* sizeBox = new QGroupBox(tr(" Size "));
    auto* sizeGrid = new QGridLayout(sizeBox);
    vrcExtendedSpinEditMultiplier = Field(sizeBox, "vrcExtendedSpinEditMultiplier", 1, 100, 0, 4, true);
    sizeGrid->addWidget(new QLabel(tr("Multiplier")), 0, 0);
    sizeGrid->addWidget(vrcExtendedSpinEditMultiplier, 0, 1);
    formatGrid->addWidget(sizeBox, 1, 1);
    glyphLayout->addWidget(formatBox);
    glyphLayout->addStretch();
    Pages->addTab(tsGlyph, tr("Glyph"));

    // The buttons below the pages.
    auto* buttons = new QDialogButtonBox(this);
    btnGenerate = buttons->addButton(tr("Generate"), QDialogButtonBox::AcceptRole);
    btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    // Stays disabled until a preview succeeds; only PreviewImage's result enables it.
    btnGenerate->setEnabled(false);
    btnGenerate->setDefault(true);
    CancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    HelpButton = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setAutoDefault(false);
    ConnectHelpButton(buttons, QStringLiteral("TConvertBitmapToContoursForm"));
    outer->addWidget(buttons);

    // Generate goes through btnGenerateClick, so the model is read before accept.
    connect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { LoadImage(); });
    connect(Button2, &QPushButton::clicked, this, [this] { PreviewImage(); });
    connect(imSource, &TImageView::DoubleClicked, this, [this] { LoadImage(); });
    // Double clicks on the scroll box outside the picture reach the viewport, not imSource; the
    // filter makes them load an image too.
    ScrollBox1->viewport()->installEventFilter(this);
    connect(TrackBarThreshold, &QSlider::valueChanged, this, [this](int v) { TrackBarThresholdChange(v); });
    // Both the arrows and the end of typing bring the slider into line with the field.
    connect(vrcExtendedSpinEditThreshold, &TvrcExtendedSpinEdit::ValueStepped, this,
            [this] { vrcExtendedSpinEditThresholdChange(); });
    connect(vrcExtendedSpinEditThreshold, &QLineEdit::editingFinished, this,
            [this] { vrcExtendedSpinEditThresholdChange(); });

    // FormCreate: page "Image" first, "No filter".
    Pages->setCurrentIndex(0);
    // Then ShowControls puts both threshold controls at the model's position.
    cbDilateErode->setCurrentIndex(TImportImageModel::NoFilter);
    ShowControls();
}

// Joins every job, so none runs on after the dialog is gone.
TConvertBitmapToContoursForm::~TConvertBitmapToContoursForm() { StopJobs(); }

void TConvertBitmapToContoursForm::done(int result) {
    // Nothing keeps running once the dialog has closed.
    StopJobs();
    // Clearing the pending flags makes any result already queued by a job return without touching
    // the widgets.
    LoadPending = PreviewPending = false;
    QDialog::done(result);
}

void TConvertBitmapToContoursForm::ShowControls() {
    // While the flag is set, any change signal raised by these setters returns at once in the
    // change handlers, so the two controls do not feed each other.
    SyncingThreshold = true;
    TrackBarThreshold->setValue(Rules.TrackBarPosition());
    vrcExtendedSpinEditThreshold->SetValue(Rules.ThresholdField());
    SyncingThreshold = false;
}

bool TConvertBitmapToContoursForm::eventFilter(QObject* watched, QEvent* event) {
    // Only double clicks on the first scroll box's viewport are taken; everything else goes to the
    // base filter.
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        LoadImage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

const TImportImageModel& TConvertBitmapToContoursForm::ReadControls() {
    Rules.SetTrackBarPosition(TrackBarThreshold->value());
    Rules.NegativeImage = cbInvertBitmap->isChecked();
    // An index of -1, no item, is clamped to 0, No filter.
    Rules.Filter = static_cast<TImportImageModel::TFilter>(std::clamp(cbDilateErode->currentIndex(), 0, 2));
    Rules.ErodePasses = seErode->Value();
    Rules.MinimumPoints = seMinimum->Value();
    Rules.MaxErrorDistance = seMaxDev->Value();
    Rules.MaxQuadraticError = seError->Value();
    Rules.MaxAttempts = seMaxTrials->Value();
    Rules.MaxAngleDifference = seMaxAngleDiff->Value();
    Rules.IncludeDiagonals = cbIncludeDiagonals->isChecked();
    Rules.RemoveKnees = cbRemoveKnees->isChecked();
    Rules.BoundByImage = rbImage->isChecked();
    // The last checked button wins; with none checked, the previous Anchor stays.
    for (int i = 0; i < 9; ++i)
        if (Anchors[i]->isChecked())
            Rules.Anchor = i;
    Rules.X = VrcExtendedSpinEditXValue->Value();
    Rules.Y = VrcExtendedSpinEditYValue->Value();
    Rules.Multiplier = vrcExtendedSpinEditMultiplier->Value();
    return Rules;
}

void TConvertBitmapToContoursForm::TrackBarThresholdChange(int position) {
    if (SyncingThreshold)
        return;
    // The model clamps the position, and ShowControls writes it back to both slider and field.
    Rules.SetTrackBarPosition(position);
    ShowControls();
}

void TConvertBitmapToContoursForm::vrcExtendedSpinEditThresholdChange() {
    if (SyncingThreshold)
        return;
    // The typed value is clamped and rounded by the model, then shown in both controls, so the
    // field shows the value actually used.
    Rules.SetThresholdField(vrcExtendedSpinEditThreshold->Value());
    ShowControls();
}

void TConvertBitmapToContoursForm::btnGenerateClick() {
    // Ignored until a preview has enabled the button.
    if (!btnGenerate->isEnabled())
        return;
    // The model is refreshed before accept, so RunImportImage reads the values shown at the moment
    // of the click.
    ReadControls();
    accept();
}

void TConvertBitmapToContoursForm::StartJob(std::function<void(const std::atomic<bool>& stop)> work) {
    // Older jobs are told to stop; the ones that have ended are joined.
    for (TJob& j : Jobs)
        j.Stop->store(true);
    // Every older job was told to stop, so a new load or preview cancels the earlier one as far as
    // its work checks the flag; ended jobs are joined here, while running ones stay listed for a
    // later StartJob or StopJobs.
    std::erase_if(Jobs, [](TJob& j) {
        if (!j.Ended->load())
            return false;
        j.Thread.join();
        return true;
    });
    TJob job;
    // The flags are shared with the thread, so they stay valid while the TJob is moved into and
    // within Jobs.
    job.Stop = std::make_shared<std::atomic<bool>>(false);
    job.Ended = std::make_shared<std::atomic<bool>>(false);
    job.Thread = std::thread([work = std::move(work), stop = job.Stop, ended = job.Ended] {
        work(*stop);
        // Ended is set only after work returns, so the join in StartJob waits for little more than
        // the thread's exit.
        ended->store(true);
    });
    Jobs.push_back(std::move(job));
}

void TConvertBitmapToContoursForm::StopJobs() {
    // All flags are set before the first join, so the jobs wind down together; this blocks until
    // each work function has returned.
    for (TJob& j : Jobs)
        j.Stop->store(true);
    for (TJob& j : Jobs)
        if (j.Thread.joinable())
            j.Thread.join();
    Jobs.clear();
}

void TConvertBitmapToContoursForm::LoadImage() {
    // The file dialog starts at the last loaded path; an empty result means no file was chosen.
    const QString path = FileDialogs().OpenFileName(tr("Open"), LoadedPath, PictureFilter());
    if (!path.isEmpty())
        LoadImageFrom(path);
}

void TConvertBitmapToContoursForm::LoadImageFrom(const QString& path) {
    // Each load gets a new generation; only the latest one's result is applied.
    const std::uint64_t generation = ++LoadGeneration;
    LoadPending = true;
    // The dialog joins its jobs before it goes, so a job may post to it; Qt
    // drops what is still queued when it is destroyed.
    TConvertBitmapToContoursForm* self = this;
    StartJob([self, path, generation](const std::atomic<bool>& stop) {
        // The stop flag is checked only after LoadImageFile returns, so a superseded load still
        // reads its whole file but posts nothing.
        auto loaded = std::make_shared<TLoadedImage>(LoadImageFile(path));
        if (stop.load())
            return;
        // Queued to the dialog's thread with the dialog as context; the widgets are touched only
        // there.
        QMetaObject::invokeMethod(
            self,
            [self, loaded, path, generation] {
                // A newer load, or done clearing LoadPending, makes this result stale.
                if (generation != self->LoadGeneration || !self->LoadPending)
                    return;
                self->LoadPending = false;
                if (!loaded->Ok()) {
                    // The previous image stays.
                    Messages().Error(loaded->Error);
                    return;
                }
                // Kept behind a shared pointer so a preview job can hold this image while a later
                // load replaces SourceGrey.
                self->SourceGrey = std::make_shared<const TTraceImage>(std::move(loaded->Grey));
                self->imSource->SetImage(std::move(loaded->Picture));
                self->LoadedPath = path;
                // A successful load is previewed at once with the current settings; that preview
                // is what enables Generate.
                self->PreviewImage();
            },
            Qt::QueuedConnection);
    });
}

void TConvertBitmapToContoursForm::PreviewImage() {
    // Controls are read first, so the preview uses what is shown now.
    ReadControls();
    const TTraceSettings settings = Rules.Settings();
    const std::uint64_t generation = ++PreviewGeneration;
    PreviewPending = true;
    TConvertBitmapToContoursForm* self = this;
    // The job holds its own reference to the grey image, so a load finishing during the preview
    // cannot free it.
    std::shared_ptr<const TTraceImage> source = SourceGrey;
    StartJob([self, source, settings, generation](const std::atomic<bool>& stop) {
        auto error = std::make_shared<std::string>();
        // PreviewBitmap gets the stop flag and may end early; a stopped job posts nothing.
        const TTraceImage preview = PreviewBitmap(*source, settings, error.get(), &stop);
        if (stop.load())
            return;
        // The Grayscale8 picture is built on the job's thread; only the finished image is handed
        // over.
        auto picture = std::make_shared<QImage>(PreviewPicture(preview));
        QMetaObject::invokeMethod(
            self,
            [self, picture, error, generation] {
                // A newer preview, or done clearing PreviewPending, makes this result stale.
                if (generation != self->PreviewGeneration || !self->PreviewPending)
                    return;
                self->PreviewPending = false;
                // On error the message is shown, and Generate keeps its state.
                if (!error->empty()) {
                    Messages().Error(QString::fromStdString(*error));
                    return;
                }
                self->imDest->SetImage(std::move(*picture));
                // The only place Generate is enabled: after a preview of the current source
                // succeeded.
                self->btnGenerate->setEnabled(true);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace ovl
