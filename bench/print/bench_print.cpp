// Prints every glyph of a font at 24 points into a PDF at 600 dpi, twice,
// each in a process of its own so that peak memory is its own:
//   ours       through PrintGlyphs: the progress window's job, cells read in
//              slices of ten from the event loop and painted on the job's
//              painting thread, outlines through the rasteriser; also the
//              longest gap between two turns of the event loop;
//   reference  the same job (pages, headers, captions, frames, writer and
//              resolution) with each glyph drawn from QRawFont::pathForGlyph.
// Reports time, PDF size and peak memory of both and their ratios.
//
// Usage: bench_print [font.ttf ...]
//        bench_print --run ours|reference|steps|steps-reference font.ttf out.pdf
//   (default: DroidSansFallbackFull and DejaVuSans from /usr/share/fonts)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "font/datatypes.h"
#include "font/font.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/printer.h"
#include "print/print_job.h"

namespace {

constexpr double kPointSize = 24;

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs the progress window as the modal loop would, without a human.
class TEventLoopDialogs : public ovl::IModalDialogs {
public:
    int Exec(QDialog& dialog) override {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog.open();
        loop.exec();
        return dialog.result();
    }
};

// The reference's glyphs: QRawFont's outlines at the sheets' own scale.
void UseReferenceGlyphs(ovl::TPrintJob& job, const QString& fontPath) {
    auto raw = std::make_shared<QRawFont>();
    job.SetGlyphPainter([raw, fontPath](QPainter& p, int g, double cell, int originY, int originX, const QRect&) {
        // cell is measured at 96 dpi, as the sheets' own drawing does.
        const double pixelsPerEm = cell * 96.0 / 72.0;
        if (!raw->isValid() || raw->pixelSize() != pixelsPerEm)
            *raw = QRawFont(fontPath, pixelsPerEm);
        QPainterPath path = raw->pathForGlyph(quint32(g - 1));
        const int extent = int(ovl::RoundHalfEven(2 * cell));
        path.translate(originX, extent / 2 + originY);
        path.setFillRule(Qt::WindingFill);
        p.setBrush(Qt::black);
        p.drawPath(path);
        p.setBrush(Qt::white);
        return true;
    });
}

int RunOne(const QString& mode, const QString& fontPath, const QString& pdf) {
    ovl::TFTfont font;
    if (!font.LoadFromFile(QFile::encodeName(fontPath).toStdString())) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fontPath));
        return 1;
    }
    ovl::TScriptedMessages boxes;
    ovl::SetMessages(&boxes);
    ovl::TOVLPrinter& printer = ovl::ThePrinter();
    printer.UsePdf(pdf, ovl::TOVLPrinter::kPdfDpi);

    QElapsedTimer timer;
    double maxGapMs = 0, gapAtMs = 0;
    int failures = 0;
    bool ok = false;
    timer.start();
    if (mode == QStringLiteral("ours")) {
        TEventLoopDialogs dialogs;
        ovl::SetModalDialogs(&dialogs);
        // Ticks of the event loop while the job runs.
        QElapsedTimer gap;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (gap.isValid() && gap.nsecsElapsed() / 1e6 > maxGapMs) {
                maxGapMs = gap.nsecsElapsed() / 1e6;
                gapAtMs = timer.nsecsElapsed() / 1e6;
            }
            gap.start();
        });
        tick.start();
        ok = ovl::PrintGlyphs(&font, fontPath, false, kPointSize);
        tick.stop();
        failures = boxes.Texts().isEmpty() ? 0 : -1;
        ovl::SetModalDialogs(nullptr);
    } else if (mode.startsWith(QStringLiteral("steps"))) {
        // Where the time of one job goes, glyph by glyph ("steps-reference":
        // the reference's glyphs).
        ovl::TPrintJob job(font, false, kPointSize, fontPath, printer);
        if (mode == QStringLiteral("steps-reference"))
            UseReferenceGlyphs(job, fontPath);
        QElapsedTimer t;
        t.start();
        ok = job.Begin();
        const double begin = t.nsecsElapsed() / 1e6;
        double longest = 0;
        int at = 0, page = 1;
        std::vector<std::pair<double, int>> glyphs;  // one glyph at a time
        for (bool more = ok; more;) {
            t.restart();
            more = job.Step(1);
            const double d = t.nsecsElapsed() / 1e6;
            glyphs.emplace_back(d, job.Done());
            if (d > longest) {
                longest = d;
                at = job.Done();
                page = job.Page();
            }
        }
        std::sort(glyphs.rbegin(), glyphs.rend());
        for (size_t k = 0; k < std::min<size_t>(8, glyphs.size()); ++k)
            std::fprintf(stderr, "  glyph %d (%s): %.1f ms\n", glyphs[k].second,
                         ovl::PrintGlyphName(font, glyphs[k].second).c_str(), glyphs[k].first);
        t.restart();
        ok = ok && job.Finish() == ovl::TPrintJob::TOutcome::Printed;
        std::fprintf(stderr, "begin %.1f ms, longest slice %.1f ms (to glyph %d, page %d), finish %.1f ms\n", begin,
                     longest, at, page, t.nsecsElapsed() / 1e6);
        maxGapMs = std::max({begin, longest, t.nsecsElapsed() / 1e6});
    } else {
        ovl::TPrintJob job(font, false, kPointSize, fontPath, printer);
        UseReferenceGlyphs(job, fontPath);
        ok = job.Run() == ovl::TPrintJob::TOutcome::Printed;
        failures = job.Failures();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%s %.0f %lld %ld %.1f %d %d\n", qPrintable(mode), ms, (long long)QFileInfo(pdf).size(), PeakKb(),
                maxGapMs, ok ? 1 : 0, failures);
    if (maxGapMs > 0)
        std::fprintf(stderr, "longest gap %.1f ms, ending %.0f ms after the start of %.0f ms\n", maxGapMs, gapAtMs, ms);
    if (!boxes.Texts().isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(boxes.Texts().join(QStringLiteral("; "))));
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 4 && args[0] == QStringLiteral("--run"))
        return RunOne(args[1], args[2], args[3]);

    if (args.isEmpty())
        args = {QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"),
                QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")};
    QTemporaryDir work;
    std::printf("%-28s %-9s %10s %12s %10s %8s\n", "font", "job", "time ms", "PDF bytes", "peak KB", "gap ms");
    for (const QString& original : args) {
        // A copy: the bench never touches the system's fonts.
        const QString font = work.filePath(QFileInfo(original).fileName());
        QFile::remove(font);
        if (!QFile::copy(original, font)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(original));
            return 1;
        }
        double t[2] = {0, 0}, size[2] = {0, 0};
        int k = 0;
        for (const char* mode : {"ours", "reference"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--run"), QString::fromLatin1(mode), font,
                     work.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(mode)))});
            p.waitForFinished(-1);
            const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
            if (p.exitCode() != 0 || f.size() < 7) {
                std::fprintf(stderr, "%s failed on %s\n", mode, qPrintable(font));
                return 1;
            }
            t[k] = f[1].toDouble();
            size[k] = f[2].toDouble();
            std::printf("%-28s %-9s %10s %12s %10s %8s\n", qPrintable(QFileInfo(font).fileName()), mode,
                        qPrintable(f[1]), qPrintable(f[2]), qPrintable(f[3]), k == 0 ? qPrintable(f[4]) : "-");
            ++k;
        }
        std::printf("%-28s ratio     time %.2fx  size %.2fx\n", qPrintable(QFileInfo(font).fileName()), t[0] / t[1],
                    size[0] / size[1]);
        QFile::remove(work.filePath(QStringLiteral("ours.pdf")));
        QFile::remove(work.filePath(QStringLiteral("reference.pdf")));
    }
    return 0;
}
