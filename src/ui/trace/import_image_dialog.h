// Contours > Import Image: the dialog that loads a scan, shows what the
// tracer will see at the chosen threshold and collects the tracing and
// placement settings. Loading and the preview run on threads of their own;
// a newer request supersedes an older one and closing the dialog stops and
// waits for them.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "trace/tracer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;

namespace ovl {

class TvrcExtendedSpinEdit;

// The dialog's rules: the controls' values and how they become the tracer's
// settings. Whole-number settings round halves to even.
class TImportImageModel {
public:
    enum TFilter { NoFilter = 0, Dilate = 1, Erode = 2 };

    static constexpr int kTrackBarMin = 0;
    static constexpr int kTrackBarMax = 255;

    int TrackBarPosition() const { return Position; }
    // The track bar moved: the threshold field follows.
    void SetTrackBarPosition(int position);
    // The threshold field shows the track bar's position.
    int ThresholdField() const { return Position; }
    // The threshold field changed: the track bar takes its rounded value.
    void SetThresholdField(double value);

    bool NegativeImage = false;
    TFilter Filter = NoFilter;
    double ErodePasses = 0;           // 0 ... 80
    double MinimumPoints = 6;         // 1 ... 2000
    double MaxErrorDistance = 2;      // 0.25 ... 20
    double MaxQuadraticError = 0.75;  // 0.25 ... 20
    double MaxAttempts = 50;          // 10 ... 200
    double MaxAngleDifference = 5;    // 1 ... 90
    bool IncludeDiagonals = true;     // not shown
    bool RemoveKnees = true;          // not shown
    bool BoundByImage = false;        // " Bounding ": "Image" rather than "Contours"
    int Anchor = 6;                   // 0 ... 8 row by row from the top-left; 6 left bottom
    double X = 0;                     // an empty field reads 0
    double Y = 0;
    double Multiplier = 4;  // 1 ... 100

    TTraceSettings Settings() const;

    // Round to the nearest whole number, halves to even.
    static std::int32_t Round(double v);

private:
    int Position = 63;
};

// An image shown at its own size in a scroll box, painting only the part
// that is exposed.
class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);
    void SetImage(QImage image);
    const QImage& Image() const { return Picture; }

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage Picture;
};

class TConvertBitmapToContoursForm : public QDialog {
    Q_OBJECT
public:
    explicit TConvertBitmapToContoursForm(QWidget* parent = nullptr);
    ~TConvertBitmapToContoursForm() override;

    TImportImageModel& Model() { return Rules; }
    // Reads the controls into the model and returns it.
    const TImportImageModel& ReadControls();
    // The grey levels of the loaded image (0 x 0 before the first load).
    std::shared_ptr<const TTraceImage> Source() const { return SourceGrey; }
    QString SourcePath() const { return LoadedPath; }

    // "Load..." and a double-click on the source image: asks for a file and
    // loads it; the preview follows.
    void LoadImage();
    // Loads path as LoadImage does once a file is chosen.
    void LoadImageFrom(const QString& path);
    // "Preview": binarises the loaded image with the dialog's settings.
    void PreviewImage();
    // A load or preview has not come back yet.
    bool Busy() const { return LoadPending || PreviewPending; }

    QTabWidget* Pages = nullptr;
    TImageView* imSource = nullptr;
    TImageView* imDest = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    QPushButton* Button1 = nullptr;  // "Load..."
    QPushButton* Button2 = nullptr;  // "Preview"
    QSlider* TrackBarThreshold = nullptr;
    QLabel* imWhiteBlack = nullptr;
    TvrcExtendedSpinEdit* vrcExtendedSpinEditThreshold = nullptr;
    QCheckBox* cbInvertBitmap = nullptr;
    QComboBox* cbDilateErode = nullptr;
    TvrcExtendedSpinEdit* seErode = nullptr;
    TvrcExtendedSpinEdit* seMinimum = nullptr;
    TvrcExtendedSpinEdit* seMaxDev = nullptr;
    TvrcExtendedSpinEdit* seError = nullptr;
    TvrcExtendedSpinEdit* seMaxTrials = nullptr;
    TvrcExtendedSpinEdit* seMaxAngleDiff = nullptr;
    QCheckBox* cbIncludeDiagonals = nullptr;
    QCheckBox* cbRemoveKnees = nullptr;
    QRadioButton* rbImage = nullptr;
    QRadioButton* rbContours = nullptr;
    QRadioButton* Anchors[9] = {};
    TvrcExtendedSpinEdit* VrcExtendedSpinEditXValue = nullptr;
    TvrcExtendedSpinEdit* VrcExtendedSpinEditYValue = nullptr;
    TvrcExtendedSpinEdit* vrcExtendedSpinEditMultiplier = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    struct TJob {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Stop;
        std::shared_ptr<std::atomic<bool>> Ended;
    };
    void TrackBarThresholdChange(int position);
    void vrcExtendedSpinEditThresholdChange();
    void btnGenerateClick();
    // Runs work on a thread of its own; older jobs are asked to stop.
    void StartJob(std::function<void(const std::atomic<bool>& stop)> work);
    void StopJobs();
    void ShowControls();

    TImportImageModel Rules;
    std::shared_ptr<const TTraceImage> SourceGrey = std::make_shared<TTraceImage>();
    QString LoadedPath;
    std::vector<TJob> Jobs;
    std::uint64_t LoadGeneration = 0;
    std::uint64_t PreviewGeneration = 0;
    bool LoadPending = false;
    bool PreviewPending = false;
    bool SyncingThreshold = false;
};

}  // namespace ovl
