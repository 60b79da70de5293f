/*
 * Builds the Autohint options dialog on top of TAutohintModel and runs the hinter behind a
 * progress window. Each spin edit, the script combo box and every check box writes into the model
 * through its setter and then calls Refresh. Refresh shows the model's Problem text and enables OK
 * only while that text is empty. RunAutohint gives the worker thread its own copy of the font
 * bytes, and the worker posts throttled progress and the final result to the window as queued
 * calls. Cancel sets a shared stop flag that the progress callback reads, the window's Finished
 * flag decides whether completion or cancellation counts, and the worker is joined before the
 * function returns.
 */
#include "dialogs/autohint_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/help.h"
#include "platform/modal.h"
#include "widgets/spin_edit.h"

namespace ovl {

// Row labels follow the order of AutohintScripts(), which ScriptRow and SetScriptRow index into;
// the "none" tag gets a fixed label, and every other script shows its tag and description.
QStringList TAutohintModel::ScriptNames() {
    QStringList names;
    for (const auto& s : AutohintScripts())
        names << (s.Tag == "none" ? QStringLiteral("none (no script's blue zones)")
                                  : QString::fromStdString(s.Tag + " (" + s.Description + ")"));
    return names;
}

// Linear search for the current fallback tag; a tag that no script carries shows as row 0.
int TAutohintModel::ScriptRow() const {
    const auto& scripts = AutohintScripts();
    for (size_t i = 0; i < scripts.size(); ++i)
        if (scripts[i].Tag == Options.FallbackScript)
            return int(i);
    return 0;
}

// Rows outside the script list, such as -1 from a combo box with no current item, leave the script
// unchanged.
void TAutohintModel::SetScriptRow(int row) {
    const auto& scripts = AutohintScripts();
    if (row >= 0 && size_t(row) < scripts.size())
        Options.FallbackScript = scripts[size_t(row)].Tag;
}

// A limit of 0 is left alone, and a nonzero limit below the new maximum is raised to it: with a
// limit of 200 and a maximum of 300 the limit becomes 300, while a limit of 400 stays 400.
void TAutohintModel::SetRangeMax(int v) {
    Options.HintingRangeMax = v;
    if (Options.HintingLimit != 0 && Options.HintingLimit < v)
        Options.HintingLimit = v;
}

// The text comes from CheckAutohintOptions; an empty text means the options are accepted.
QString TAutohintModel::Problem() const { return QString::fromStdString(CheckAutohintOptions(Options)); }

TAutohintDialog::TAutohintDialog(const TAutohintOptions& options, QWidget* parent) : QDialog(parent), Model(options) {
    setObjectName(QStringLiteral("TAutohintDialog"));
    setWindowTitle(tr("Autohint"));
    // Whole-number spin edits with the given bounds; the object names let each field be found by
    // name.
    auto spin = [this](const char* name, double lo, double hi) {
        auto* e = new TvrcExtendedSpinEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetLimits(lo, hi);
        e->SetDigits(0);
        return e;
    };
    RangeMin = spin("seRangeMin", 2, 65535);
    RangeMax = spin("seRangeMax", 2, 65535);
    XHeight = spin("seIncreaseXHeight", 0, 65535);
    FallbackScript = new QComboBox(this);
    FallbackScript->setObjectName(QStringLiteral("cbFallbackScript"));
    FallbackScript->addItems(TAutohintModel::ScriptNames());
    Composites = new QCheckBox(tr("Hint &composite glyphs on their own"), this);
    Composites->setObjectName(QStringLiteral("cbHintComposites"));
    Symbol = new QCheckBox(tr("&Symbol font (no standard characters needed)"), this);
    Symbol->setObjectName(QStringLiteral("cbSymbol"));
    StrongGray = new QCheckBox(tr("&Grayscale"), this);
    StrongGray->setObjectName(QStringLiteral("cbStrongGray"));
    StrongGdi = new QCheckBox(tr("G&DI ClearType"), this);
    StrongGdi->setObjectName(QStringLiteral("cbStrongGdi"));
    StrongDirectWrite = new QCheckBox(tr("Direct&Write ClearType"), this);
    StrongDirectWrite->setObjectName(QStringLiteral("cbStrongDirectWrite"));
    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName(QStringLiteral("lblProblem"));
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));

    // The widgets take the model's values before any signal is connected below, so filling them
    // does not call back into the model or Refresh.
    const TAutohintOptions& o = Model.Value();
    RangeMin->SetValue(o.HintingRangeMin);
    RangeMax->SetValue(o.HintingRangeMax);
    XHeight->SetValue(o.IncreaseXHeight);
    FallbackScript->setCurrentIndex(Model.ScriptRow());
    Composites->setChecked(o.HintComposites);
    Symbol->setChecked(o.Symbol);
    StrongGray->setChecked(o.StrongGray);
    StrongGdi->setChecked(o.StrongGdi);
    StrongDirectWrite->setChecked(o.StrongDirectWrite);

    auto* range = new QHBoxLayout;
    range->addWidget(RangeMin);
    range->addWidget(new QLabel(tr("to"), this));
    range->addWidget(RangeMax);
    range->addWidget(new QLabel(tr("pixels per em"), this));
    range->addStretch();
    auto* xheight = new QHBoxLayout;
    xheight->addWidget(XHeight);
    xheight->addWidget(new QLabel(tr("pixels per em (0: off)"), this));
    xheight->addStretch();
    auto* form = new QFormLayout;
    // The label becomes the buddy's, so its & mnemonic focuses that widget; when a field layout is
    // given it sits beside the label, otherwise the buddy itself does.
    auto row = [this, form](const QString& text, QWidget* buddy, QLayout* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        if (field)
            form->addRow(label, field);
        else
            form->addRow(label, buddy);
    };
    row(tr("Hinting &range:"), RangeMin, range);
    row(tr("Increase &x-height up to:"), XHeight, xheight);
    row(tr("&Fallback script:"), FallbackScript, nullptr);
    auto* strong = new QGroupBox(tr("Strong stem widths (snapped to whole pixels) for"), this);
    auto* strongRow = new QHBoxLayout(strong);
    strongRow->addWidget(StrongGray);
    strongRow->addWidget(StrongGdi);
    strongRow->addWidget(StrongDirectWrite);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(Buttons, QStringLiteral("TAutohintDialog"));
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        // A number still being typed counts.
        Model.SetRangeMin(int(RangeMin->Value()));
        Model.SetRangeMax(int(RangeMax->Value()));
        Model.SetIncreaseXHeight(int(XHeight->Value()));
        // Refresh shows the problem with the values just read, and OK closes the dialog only when
        // there is none, so an unsound typed number keeps it open with its message.
        Refresh();
        if (Model.CanAccept())
            accept();
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Replaces every instruction of the font by new ones from ttfautohint %1.")
                                 .arg(QString::fromStdString(AutohintLibraryVersion())),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(Composites);
    layout->addWidget(Symbol);
    layout->addWidget(strong);
    layout->addWidget(ProblemLabel);
    layout->addStretch();
    layout->addWidget(Buttons);

    // A number reaches the model when editing finishes or an arrow steps it, not on each
    // keystroke, and each change is followed by Refresh.
    auto number = [this](TvrcExtendedSpinEdit* e, void (TAutohintModel::*set)(int)) {
        auto update = [this, e, set] {
            (Model.*set)(int(e->Value()));
            Refresh();
        };
        connect(e, &QLineEdit::editingFinished, this, update);
        connect(e, &TvrcExtendedSpinEdit::ValueStepped, this, update);
    };
    number(RangeMin, &TAutohintModel::SetRangeMin);
    number(RangeMax, &TAutohintModel::SetRangeMax);
    number(XHeight, &TAutohintModel::SetIncreaseXHeight);
    connect(FallbackScript, &QComboBox::currentIndexChanged, this, [this](int row) {
        Model.SetScriptRow(row);
        Refresh();
    });
    auto box = [this](QCheckBox* b, void (TAutohintModel::*set)(bool)) {
        connect(b, &QCheckBox::toggled, this, [this, set](bool on) {
            (Model.*set)(on);
            Refresh();
        });
    };
    box(Composites, &TAutohintModel::SetHintComposites);
    box(Symbol, &TAutohintModel::SetSymbol);
    box(StrongGray, &TAutohintModel::SetStrongGray);
    box(StrongGdi, &TAutohintModel::SetStrongGdi);
    box(StrongDirectWrite, &TAutohintModel::SetStrongDirectWrite);
    // The first Refresh makes the problem label and the OK button match the options the dialog
    // opened with.
    Refresh();
    setMinimumWidth(460);
}

void TAutohintDialog::Refresh() {
    const QString problem = Model.Problem();
    ProblemLabel->setText(problem);
    // An empty problem hides the label, so it takes no room.
    ProblemLabel->setVisible(!problem.isEmpty());
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

// With only the title hint, the title bar offers no close button, which leaves Cancel as the way
// to stop a run.
TAutohintProgressForm::TAutohintProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TAutohintProgressForm"));
    setWindowTitle(tr("Autohint"));
    setFixedSize(430, 120);
    Label = new QLabel(tr("Preparing the font..."), this);
    Label->setObjectName(QStringLiteral("lblProgress"));
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("pbProgress"));
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(Bar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CancelButton);
    row->addStretch();
    layout->addLayout(row);
    // Cancel rejects, so Exec in RunAutohint returns without Accepted.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The count is zero-based and shown plus one: done 49 of total 200 reads "Hinting glyph 50 of 200"
// with the bar at 25. A total of zero or less is ignored, which also avoids dividing by zero.
void TAutohintProgressForm::ShowProgress(long done, long total) {
    if (total <= 0)
        return;
    Label->setText(tr("Hinting glyph %1 of %2").arg(done + 1).arg(total));
    Bar->setValue(int(100 * (done + 1) / total));
}

namespace {

// HookLock guards Hook: the test setter writes it, and RunAutohint copies it once per run.
std::mutex HookLock;
std::function<void(long, long)> Hook;

// Returns a copy, so the worker calls the hook without holding the lock.
std::function<void(long, long)> CurrentHook() {
    std::lock_guard<std::mutex> lock(HookLock);
    return Hook;
}

}  // namespace

void SetAutohintProgressHook(std::function<void(long, long)> hook) {
    std::lock_guard<std::mutex> lock(HookLock);
    Hook = std::move(hook);
}

TAutohintResult RunAutohint(QWidget* parent, Bytes font, const TAutohintOptions& options) {
    TAutohintProgressForm progress(parent);
    TAutohintProgressForm* target = &progress;
    std::optional<TAutohintResult> result;  // written on the user-interface thread only
    auto* slot = &result;
    // The flag is shared by both threads: it is set on Cancel and read on every report, and the
    // callback answers true once it is set.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // The hook is read once on this thread, before the worker starts.
    const auto hook = CurrentHook();
    // The worker owns its copy of the bytes and posts to the window, which
    // outlives it (joined below); it never waits for this thread.
    std::thread worker([target, slot, stop, hook, options, bytes = std::move(font)] {
        // Starts at -1, so the first report is measured from before glyph 0.
        long lastShown = -1;
        TAutohintResult r = AutohintFont(bytes, options, [&](long done, long total) {
            if (hook)
                hook(done, total);
            if (stop->load())
                return true;
            // A report for every glyph of a large font would flood the queue.
            if (done == lastShown || (done - lastShown < total / 100 && done + 1 != total))
                return false;
            // With total 1000 the step is 10: the first report shown is glyph 9 ("10 of 1000"),
            // then 19, 29 and so on, and the last glyph 999 is always shown. Under 100 glyphs the
            // step is 0, so every new glyph is shown.
            lastShown = done;
            // Queued with the window as context, so ShowProgress runs on the user-interface
            // thread.
            QMetaObject::invokeMethod(
                target,
                [target, done, total] {
                    QPointer<TAutohintProgressForm> w(target);
                    if (w)
                        w->ShowProgress(done, total);
                },
                Qt::QueuedConnection);
            return false;
        });
        // The result is moved into a shared pointer captured by the posted call, and is moved into
        // the slot there.
        auto shared = std::make_shared<TAutohintResult>(std::move(r));
        QMetaObject::invokeMethod(
            target,
            [target, slot, shared] {
                QPointer<TAutohintProgressForm> w(target);
                if (!w || w->Finished())
                    return;  // cancelled: the outcome is dropped
                // Whichever of completion and Cancel marks the window first wins. Here the slot is
                // written before done(Accepted) ends Exec, so RunAutohint finds the result.
                w->MarkFinished();
                *slot = std::move(*shared);
                w->done(QDialog::Accepted);
            },
            Qt::QueuedConnection);
    });
    // Runs until Cancel rejects or the worker's posted call accepts.
    const int answer = ModalDialogs().Exec(progress);
    // Pressing Cancel leaves Finished false and answers Rejected, so the run counts as cancelled;
    // an accepted answer or a marked window means the result arrived.
    const bool cancelled = !progress.Finished() && answer != QDialog::Accepted;
    if (cancelled) {
        // The stop flag ends the hinting at its next report, and marking the window makes a
        // completion already posted drop its outcome.
        stop->store(true);
        progress.MarkFinished();
    }
    // Joining here keeps the window and the result slot alive for as long as the worker can post
    // to them.
    worker.join();
    // A run whose result never reached the slot is reported as Cancelled, like a cancelled one.
    if (cancelled || !result) {
        TAutohintResult none;
        none.Status = TAutohintStatus::Cancelled;
        return none;
    }
    return std::move(*result);
}

}  // namespace ovl
