// Font > Autohint: the hinter's main options (TAutohintModel holds the
// rules, TAutohintDialog shows them), and the progress window of the run,
// which hints a copy of the font's bytes off the user-interface thread.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

#include "font/binary.h"
#include "formats/autohint.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ovl {

class TvrcExtendedSpinEdit;

// The options as the dialog edits them. OK is allowed only while they are
// sound; Problem() says what is wrong otherwise.
class TAutohintModel {
public:
    explicit TAutohintModel(const TAutohintOptions& options = {}) : Options(options) {}

    const TAutohintOptions& Value() const { return Options; }
    void SetRangeMin(int v) { Options.HintingRangeMin = v; }
    // The hinting limit, which the dialog does not show, follows a maximum
    // that passes it.
    void SetRangeMax(int v);
    void SetIncreaseXHeight(int v) { Options.IncreaseXHeight = v; }
    void SetHintComposites(bool on) { Options.HintComposites = on; }
    void SetSymbol(bool on) { Options.Symbol = on; }
    void SetStrongGray(bool on) { Options.StrongGray = on; }
    void SetStrongGdi(bool on) { Options.StrongGdi = on; }
    void SetStrongDirectWrite(bool on) { Options.StrongDirectWrite = on; }

    // The fallback script by its row in ScriptNames() ("none" first).
    static QStringList ScriptNames();
    int ScriptRow() const;
    void SetScriptRow(int row);

    QString Problem() const;
    bool CanAccept() const { return Problem().isEmpty(); }

private:
    TAutohintOptions Options;
};

class TAutohintDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAutohintDialog(const TAutohintOptions& options, QWidget* parent = nullptr);
    const TAutohintOptions& Options() const { return Model.Value(); }

    TvrcExtendedSpinEdit* RangeMin = nullptr;
    TvrcExtendedSpinEdit* RangeMax = nullptr;
    TvrcExtendedSpinEdit* XHeight = nullptr;
    QComboBox* FallbackScript = nullptr;
    QCheckBox* Composites = nullptr;
    QCheckBox* Symbol = nullptr;
    QCheckBox* StrongGray = nullptr;
    QCheckBox* StrongGdi = nullptr;
    QCheckBox* StrongDirectWrite = nullptr;
    QLabel* ProblemLabel = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    void Refresh();

    TAutohintModel Model;
};

// The progress window: the glyph being hinted and Cancel.
class TAutohintProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TAutohintProgressForm(QWidget* parent = nullptr);
    void ShowProgress(long done, long total);
    bool Finished() const { return Ended; }
    void MarkFinished() { Ended = true; }

    QLabel* Label = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    bool Ended = false;
};

// Hints `font` (a file image) with `options` on a worker thread while the
// progress window is shown modally; returns when the worker has ended.
// Cancel gives Cancelled.
TAutohintResult RunAutohint(QWidget* parent, Bytes font, const TAutohintOptions& options);

// For tests: called on the worker thread with each report before it is
// passed on; it may block the worker to cancel at a chosen glyph.
void SetAutohintProgressHook(std::function<void(long done, long total)> hook);

}  // namespace ovl
