// Import Image on a generated 4096 x 4096 scan of one letter (DejaVu Serif
// "g" about 3,500 pixels high, blurred and noised), offscreen, one run:
//  - the longest gap between ticks of a 5 ms timer on the user-interface
//    thread while the dialog loads and previews and while the trace runs;
//  - Import end to end (Generate to contours delivered) against decoding
//    plus TraceBitmap in the same process;
//  - Cancel at five moments spread over that reference: time until the
//    progress window has closed and the worker has been joined.
//
// Usage: bench_import
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "trace/generate_contours.h"
#include "trace/image_loader.h"
#include "trace/import_image_dialog.h"

using namespace ovl;

namespace {

QString MakeScan(const QString& dir) {
    QImage scan(4096, 4096, QImage::Format_Grayscale8);
    scan.fill(255);
    {
        QPainter p(&scan);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(3300);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, -300, 4096, 4096), Qt::AlignCenter, QStringLiteral("g"));
    }
    // Noise and a threshold, as a scanner's black-and-white mode gives.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-60, 60);
    for (int y = 0; y < scan.height(); ++y) {
        uchar* row = scan.scanLine(y);
        for (int x = 0; x < scan.width(); ++x)
            row[x] = std::clamp(int(row[x]) + noise(random), 0, 255) > 128 ? 255 : 0;
    }
    const QString path = dir + QStringLiteral("/scan.png");
    scan.save(path);
    return path;
}

// Longest gap between ticks of a 5 ms timer while it runs.
struct TGapMeter {
    QTimer Timer;
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
    TGapMeter() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            const qint64 now = Clock.elapsed();
            Longest = std::max(Longest, now - Last);
            Last = now;
        });
    }
    void Start() {
        Clock.start();
        Last = 0;
        Longest = 0;
        Timer.start();
    }
    qint64 Stop() {
        Timer.stop();
        return std::max(Longest, Clock.elapsed() - Last);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TScriptedMessages boxes;
    TScriptedFileDialogs files;
    TScriptedModalDialogs modal;
    SetMessages(&boxes);
    SetFileDialogs(&files);
    SetModalDialogs(&modal);

    const QString scan = MakeScan(dir.path());

    // Reference: decoding plus TraceBitmap.
    QElapsedTimer clock;
    clock.start();
    const TLoadedImage loaded = LoadImageFile(scan, false);
    const TTraceOutcome direct = TraceBitmap(loaded.Grey, TTraceSettings::DialogDefaults());
    const qint64 reference = clock.elapsed();
    std::printf("reference (decode + TraceBitmap): %lld ms, %d contours, status %d\n", (long long)reference,
                direct.Contours.Count(), int(direct.Status));

    // Import end to end through the dialog and the progress window.
    TGapMeter gaps;
    qint64 loadGap = 0, endToEnd = 0;
    int delivered = -1;
    QElapsedTimer generate;
    modal.Queue([&](QDialog& d) {
        auto& form = dynamic_cast<TConvertBitmapToContoursForm&>(d);
        gaps.Start();
        form.LoadImageFrom(scan);
        QTest::qWaitFor([&] { return !form.Busy(); }, 120000);
        loadGap = gaps.Stop();
        generate.start();
        form.btnGenerate->click();
        return d.result();
    });
    modal.Queue([&](QDialog& d) {
        auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
        gaps.Start();
        QTest::qWaitFor([&] { return p.Finished(); }, 120000);
        return p.result();
    });
    RunImportImage(nullptr, [&](const TContourList& c) {
        endToEnd = generate.elapsed();
        delivered = c.Count();
    });
    const qint64 traceGap = gaps.Stop();
    std::printf("load + preview: longest timer gap %lld ms\n", (long long)loadGap);
    std::printf("trace: longest timer gap %lld ms\n", (long long)traceGap);
    std::printf("import end to end: %lld ms, %d contours, %.2fx the reference\n", (long long)endToEnd, delivered,
                reference > 0 ? double(endToEnd) / double(reference) : 0.0);
    if (!boxes.Texts().isEmpty())
        std::printf("message: %s\n", qPrintable(boxes.Texts().join(QStringLiteral(" | "))));

    // Where the time of a run goes, stage by stage.
    {
        QElapsedTimer stageClock;
        std::string lastText;
        std::vector<std::pair<std::string, qint64>> stages;
        std::mutex lock;
        SetTraceProgressHook([&](const std::string& text, int) {
            std::lock_guard<std::mutex> g(lock);
            if (text.rfind("Found ", 0) == 0 && !stages.empty() && stages.back().first.rfind("Found ", 0) == 0)
                return;
            stages.emplace_back(text, stageClock.elapsed());
        });
        modal.Queue([&](QDialog& d) {
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            QTest::qWaitFor([&] { return p.Finished(); }, 120000);
            return p.result();
        });
        stageClock.start();
        RunTrace(nullptr, loaded.Grey, TTraceSettings::DialogDefaults(), [](const TContourList&) {});
        SetTraceProgressHook({});
        for (const auto& [text, ms] : stages)
            std::printf("  %6lld ms  %s\n", (long long)ms, text.c_str());
    }

    // Cancel at five moments.
    for (int i = 1; i <= 5; ++i) {
        const qint64 at = reference * (2 * i - 1) / 10;
        qint64 cancelled = 0;
        QElapsedTimer since;
        modal.Queue([&](QDialog& d) {
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            QTest::qWait(int(at));
            since.start();
            p.Button1->click();
            return p.result();
        });
        RunTrace(nullptr, loaded.Grey, TTraceSettings::DialogDefaults(), [](const TContourList&) {});
        cancelled = since.elapsed();
        std::printf("cancel at %lld ms: closed and joined in %lld ms\n", (long long)at, (long long)cancelled);
    }
    return 0;
}
