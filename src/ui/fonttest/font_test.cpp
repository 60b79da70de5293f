#include "fonttest/font_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>

#include "font/font.h"
#include "font/variations/instance.h"
#include "fonttest/view_current_form.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/printer.h"
#include "platform/settings.h"

namespace ovl {

namespace {

// The text in `font`, wrapped at the page width, as filled outlines. The
// bold and italic the screen makes up for a face that lacks them reach no
// printer (it gets the face itself), so they are drawn here: a slant of
// 0.2 and an outline stroke of 1/30 em, as the screen's.
bool PrintAsOutlines(const QString& text, const QFont& font, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFont f(font, &printer);
    const QRawFont face = QRawFont::fromFont(f);
    const bool makeBold = f.bold() && face.weight() < QFont::DemiBold;
    const bool makeItalic = f.italic() && face.style() == QFont::StyleNormal;
    const QFontMetricsF metrics(f, &printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double width = page.width(), height = page.height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(makeBold ? QPen(Qt::black, face.pixelSize() / 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                            : QPen(Qt::NoPen));
    painter.setBrush(Qt::black);
    const QTransform slant = makeItalic ? QTransform(1, 0, -0.2, 1, 0, 0) : QTransform();
    double y = 0;  // top of the next line on the page
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, f, &printer);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int k = 0; k < layout.lineCount(); ++k) {
            const QTextLine line = layout.lineAt(k);
            if (y > 0 && y + line.height() > height) {
                if (!printer.newPage())
                    return false;
                y = 0;
            }
            const QPointF shift(0, y - line.y());
            QPainterPath path;
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                for (qsizetype g = 0; g < glyphs.size() && g < at.size(); ++g)
                    path.addPath(slant.map(raw.pathForGlyph(glyphs[g])).translated(at[g] + shift));
            }
            path.setFillRule(Qt::WindingFill);
            painter.drawPath(path);
            // Underline and strike-out across the line's text.
            const double baseline = y + line.ascent(), thick = std::max(1.0, metrics.lineWidth());
            const double left = line.x(), right = line.x() + line.naturalTextWidth();
            if (f.underline())
                painter.fillRect(QRectF(left, baseline + metrics.underlinePos(), right - left, thick), Qt::black);
            if (f.strikeOut())
                painter.fillRect(QRectF(left, baseline - metrics.strikeOutPos(), right - left, thick), Qt::black);
            y += line.height();
        }
    }
    return painter.end();
}

// "Print": the text as shown, on the default printer (or into a PDF file
// when there is none), with the job title of the test window.
void PrintTestText(QPlainTextEdit* editor, const QString& fontPath) {
    TOVLPrinter& printer = ThePrinter();
    if (printer.Busy()) {
        Messages().Warning(QStringLiteral("Printer is busy."));
        return;
    }
    if (!printer.ChooseOutputFile(PrintFileProposal(fontPath)))
        return;
    printer.Printer().setDocName(QStringLiteral("Ovalin -- Testing font"));
    if (!PrintAsOutlines(editor->toPlainText(), editor->font(), printer.Printer()))
        Messages().Error(printer.PdfOutput() ? QStringLiteral("Cannot write the PDF file %1").arg(printer.OutputFile())
                                             : QStringLiteral("The printer cannot start the print job."));
}

}  // namespace

namespace {

constexpr uint16_t kEnglishUS = 1033;
// Family, typographic family and WWS family: fontconfig and Qt take the
// family from 16 (or 21) before 1, so renaming 1 alone would register the
// font under its own, possibly installed, name.
constexpr uint16_t kFamilyNameIds[] = {1, 16, 21};
// The sample text is a text the user types; anything larger is not one.
constexpr qint64 kMaxSampleText = 1024 * 1024;

const char* const kOldFormat =
    "Ovalin does not support this old TrueType font format.\n\rBut you are allowed to perform certain operations.";

QString Errr() { return QStringLiteral("Errr"); }

bool LoadSampleText(const QString& path, QString& text) {
    QFile f(path);
    if (!f.exists())
        return true;
    if (f.size() > kMaxSampleText || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(kMaxSampleText + 1);
    if (bytes.size() > kMaxSampleText || f.error() != QFileDevice::NoError)
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

bool SaveSampleText(const QString& path, const QString& text) {
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

}  // namespace

QString NewTestFamilyName() {
    static QString last;
    const QStringList known = QFontDatabase::families();
    QString name;
    do {
        name = QStringLiteral("OVL test view") + QString::number(10000 + QRandomGenerator::global()->bounded(80000));
    } while (name == last || known.contains(name, Qt::CaseInsensitive));
    last = name;
    return name;
}

QByteArray TestFontImage(TFTfont& doc, const QString& family, QString& error) {
    try {
        const Bytes image = doc.BuildFileImage();
        TFTfont scratch;
        if (!scratch.LoadFromMemory(ByteSpan(image.data(), image.size()), "test font")) {
            error = scratch.Messages.empty() ? QStringLiteral("The font image cannot be read.")
                                             : QString::fromStdString(scratch.Messages.back().text);
            return {};
        }
        // A variable font is tested at the instance the windows draw.
        if (!doc.DrawLocation.empty())
            MakeStaticInstance(scratch, doc, doc.DrawLocation);
        // The box values are those a save would write, worked out on the copy.
        scratch.RecalculateMetrics();
        if (scratch.Name) {
            const std::string name = family.toStdString();
            for (uint16_t id : kFamilyNameIds)
                scratch.Name->SetWindowsName(id, kEnglishUS, name);
        }
        const Bytes renamed = scratch.BuildFileImage();
        return QByteArray(reinterpret_cast<const char*>(renamed.data()), qsizetype(renamed.size()));
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("not enough memory");
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    return {};
}

TTestFontRegistration::TTestFontRegistration(const QByteArray& image) {
    Id = QFontDatabase::addApplicationFontFromData(image);
    if (Id >= 0)
        FamilyName = QFontDatabase::applicationFontFamilies(Id).value(0);
}

TTestFontRegistration::~TTestFontRegistration() {
    if (Id >= 0)
        QFontDatabase::removeApplicationFont(Id);
}

bool TTestFontRegistration::Remove() {
    if (Id < 0)
        return true;
    const int id = Id;
    Id = -1;
    if (QFontDatabase::removeApplicationFont(id))
        return true;
    Messages().Info(QStringLiteral("Install Error rem %1  The font database did not release the test font.").arg(id));
    return false;
}

bool FontTestItemClick(TFTfont& doc, QWidget* parent, const std::function<void(TViewCurrentForm&)>& prepare,
                       const QString& fontPath) {
    if (!doc.HasOS2()) {
        Messages().Warning(QString::fromLatin1(kOldFormat));
        return false;
    }
    const QString family = NewTestFamilyName();
    QString error;
    const QByteArray image = TestFontImage(doc, family, error);
    if (image.isEmpty()) {
        Messages().Error(error);
        return false;
    }
    TTestFontRegistration font(image);
    // Without a Microsoft English family record to rename, the font keeps a
    // name of its own (or one the font database makes up), which may be an
    // installed family: the window would show another font.
    if (!font.Ok() || font.Family() != family) {
        Messages().Info(QStringLiteral("Install Error ErrorCode: %1\n\rWindows message: %2\n\r"
                                       "Probably removed all platforms or cleared the sub family name.")
                            .arg(font.FontId())
                            .arg(font.FontId() < 0
                                     ? QStringLiteral("The font data was refused by the font database.")
                                     : QStringLiteral("The font is known by the family \"%1\", not by its test name.")
                                           .arg(font.Family())));
        return false;
    }
    {
        TViewCurrentForm form(font.Family(), parent);
        const QString textFile = Settings().TestViewTextFile;
        QString text = TViewCurrentForm::InitialText();
        if (LoadSampleText(textFile, text))
            form.SetText(text);
        else
            Messages().Info(Errr());
        QObject::connect(&form, &TViewCurrentForm::PrintRequested, &form,
                         [&form, fontPath] { PrintTestText(form.Editor(), fontPath); });
        if (prepare)
            prepare(form);
        ModalDialogs().Exec(form);
        if (!SaveSampleText(textFile, form.Text()))
            Messages().Info(Errr());
    }
    font.Remove();
    return true;
}

}  // namespace ovl
