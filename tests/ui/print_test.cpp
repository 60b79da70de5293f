// Printing glyph sheets into PDF, read back with poppler's tools: pages,
// title, header lines and names (pdfinfo, pdftotext), and the frames and ink
// of page 1 where the layout puts them (pdftoppm). Cancel, a second job and
// an undrawable glyph; the Print Options dialog through its command.
#include "ui_fixture.h"

#include <algorithm>

#include <QCheckBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "font/glyf.h"
#include "fonttest/font_test.h"
#include "fonttest/view_current_form.h"
#include "platform/printer.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "print/print_options_dialog.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Runs the program and waits up to 120000 ms; a timeout or nonzero exit fails the test with the
// program's error output, and standard output is returned either way.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the text after "key:" on the first pdfinfo line that starts with it, trimmed, or an
// empty string when no line does.
QString PdfInfo(const QString& pdf, const QString& key) {
    for (const QString& line : RunTool(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// As the modal loop would: the window shows, the job runs from the event
// loop, the window closes itself. `during` runs after each slice.
int RunProgressWindow(QDialog& d, const std::function<void(TFormPrintAbort&)>& during = {}) {
    // A dialog of any other type makes the reference dynamic_cast throw std::bad_cast. The loop
    // quits on finished, and during, when given, is called on each Progressed signal.
    auto& form = dynamic_cast<TFormPrintAbort&>(d);
    QEventLoop loop;
    QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
    if (during)
        QObject::connect(&form, &TFormPrintAbort::Progressed, &form, [&form, during] { during(form); });
    form.open();
    loop.exec();
    return form.result();
}

// Each test opens a copy of DejaVu Sans through the main form and sends printing to a PDF in the
// test folder at 300 dpi; TearDown sets no file and kPdfDpi again.
class Printing : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        FontPath = CopyOfDejaVu(QStringLiteral("DejaVuSans.ttf"));
        Form->Files().OpenFontFile(FontPath);
        ASSERT_NE(Form->CurrentOverview(), nullptr);
        Doc = Form->CurrentOverview()->Document();
        Pdf = Dir.filePath(QStringLiteral("sheets.pdf"));
        ThePrinter().UsePdf(Pdf, 300);
    }
    void TearDown() override {
        ThePrinter().UsePdf(QString(), TOVLPrinter::kPdfDpi);
        UiFixture::TearDown();
    }
    // Glyphs are numbered from 1 through Count(); 0 means no glyph has the name, which the caller
    // rejects with ASSERT_GT.
    int GlyphNamed(const char* name) const {
        for (int g = 1; g <= Doc->Glyf->Count(); ++g)
            if (PrintGlyphName(*Doc, g) == name)
                return g;
        return 0;
    }
    // The printer's dpi and page size, so the tests can compute the same layout the print job
    // used.
    TPrintPage Page() const { return {ThePrinter().Dpi(), ThePrinter().PageWidth(), ThePrinter().PageHeight()}; }

    QString FontPath, Pdf;
    TFTfont* Doc = nullptr;
};

TEST_F(Printing, ThirtySelectedGlyphsIntoPdf) {
    // 29 glyphs with outlines and the empty "space" among them.
    std::vector<int> glyphs;
    // Glyphs 40 through 68 make 29; space inserted at position 7 becomes the eighth of 30.
    for (int g = 40; glyphs.size() < 29; ++g)
        glyphs.push_back(g);
    const int space = GlyphNamed("space");
    ASSERT_GT(space, 0);
    glyphs.insert(glyphs.begin() + 7, space);
    Doc->Glyf->SetSelection(glyphs);
    std::vector<int> order = Doc->Glyf->Selection();  // the order the job prints

    Modal.Queue([](QDialog& d) { return RunProgressWindow(d); });
    // The 96 passed here is the same size given to ComputePrintLayout below.
    ASSERT_TRUE(PrintGlyphs(Doc, FontPath, true, 96, Form.get()));
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();

    // Recomputing the layout for the page, size 96 and 30 glyphs gives the page count and cell
    // places the PDF must match.
    const TPrintLayout l = ComputePrintLayout(Page(), 96, 30);
    ASSERT_TRUE(l.Fits());
    ASSERT_GE(l.Pages, 2) << "the test wants a second page";
    EXPECT_EQ(PdfInfo(Pdf, QStringLiteral("Pages")).toInt(), l.Pages);
    EXPECT_EQ(PdfInfo(Pdf, QStringLiteral("Title")),
              QStringLiteral("OVL v%1 - DejaVuSans.ttf (S)").arg(QCoreApplication::applicationVersion()));

    // Header lines of every page and every name.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), Pdf, QStringLiteral("-")});
    // simplified() collapses line breaks and runs of spaces, so each header matches however
    // pdftotext wraps it.
    const QString flat = text.simplified();
    for (int page = 1; page <= l.Pages; ++page) {
        const QString header = QString::fromStdString(PrintHeader(FontPath.toStdString(), 30, 96, page, l.Pages));
        EXPECT_TRUE(flat.contains(header.simplified())) << header.toStdString() << "\n" << text.toStdString();
    }
    for (int g : order)
        EXPECT_TRUE(flat.contains(QString::fromStdString(PrintGlyphName(*Doc, g)))) << PrintGlyphName(*Doc, g);

    // Page 1 at the printer's resolution, no smoothing: device pixels.
    const QString png = Dir.filePath(QStringLiteral("page"));
    // With antialiasing off for text and vectors, every frame line is drawn as solid dark pixels;
    // the page goes to page.png in grey.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-aa"), QStringLiteral("no"),
             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), Pdf, png});
    const QImage image(png + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    QPrinter& printer = ThePrinter().Printer();
    // The picture covers the whole paper while cell places are measured from the printable area,
    // so this offset is added to every point looked up.
    const QPoint offset = printer.pageRect(QPrinter::DevicePixel).toRect().topLeft() -
                          printer.paperRect(QPrinter::DevicePixel).toRect().topLeft();
    // Points outside the picture count as light; a grey level below 128 counts as ink.
    const auto dark = [&](int x, int y) {
        const QPoint p = QPoint(x, y) + offset;
        return image.valid(p) && qGray(image.pixel(p)) < 128;
    };
    // Share of dark pixels in the box, 0 for an empty box: a row 10 pixels long with 9 dark gives
    // 0.9.
    const auto darkShare = [&](int x0, int y0, int x1, int y1) {  // inclusive box
        int n = 0, all = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++all)
                n += dark(x, y) ? 1 : 0;
        return all ? double(n) / all : 0.0;
    };
    // A one-pixel line may land on either neighbour of its row or column
    // when the PDF is rasterised.
    const auto row = [&](int x0, int x1, int y) {
        return std::max({darkShare(x0, y - 1, x1, y - 1), darkShare(x0, y, x1, y), darkShare(x0, y + 1, x1, y + 1)});
    };
    const auto column = [&](int x, int y0, int y1) {
        return std::max({darkShare(x - 1, y0, x - 1, y1), darkShare(x, y0, x, y1), darkShare(x + 1, y0, x + 1, y1)});
    };
    const int S = l.S, textH = l.TextH;
    // Only page 1 is rendered, so at most 30 cells, and no more than PerPage, are checked.
    for (int i = 1; i <= std::min(30, l.PerPage); ++i) {
        const TCellPlace c = CellPlace(l, i);
        // Each cell's top is its row's Y plus the header height, and bottom is the last pixel row,
        // textH + S - 1 below the top.
        const int x = c.X, y = int(c.RowY) + l.HeaderH, bottom = y + textH + S - 1;
        SCOPED_TRACE("cell " + std::to_string(i));
        // Frame lines must be over 95% dark: bottom, right, the two lines around the caption
        // strip, and the left edge only in column 0.
        EXPECT_GT(row(x, x + S - 2, bottom), 0.95) << "bottom edge";
        EXPECT_GT(column(x + S - 1, y, bottom), 0.95) << "right edge";
        EXPECT_GT(row(x, x + S - 2, y - 1), 0.95) << "caption box";
        EXPECT_GT(row(x, x + S - 2, y + textH - 1), 0.95) << "caption box";
        if (c.Column == 0)
            EXPECT_GT(column(x - 1, y, bottom), 0.95) << "left edge";
        // Nothing but ink and white in between: the middle row of the
        // caption strip is not a line.
        EXPECT_LT(row(x + 2, x + S - 4, y + textH / 2), 0.6);
        // Inside the glyph square, clear of the frame lines.
        const double ink = darkShare(x + 2, y + textH + 2, x + S - 4, bottom - 3);
        // space draws nothing, so its square must stay blank; any other glyph needs over 0.5% ink,
        // and no glyph may pass 60%.
        if (order[size_t(i - 1)] == space)
            EXPECT_EQ(ink, 0.0) << "space";
        else
            EXPECT_GT(ink, 0.005) << PrintGlyphName(*Doc, order[size_t(i - 1)]);
        EXPECT_LT(ink, 0.6);
    }
}

// An earlier file is written first so the test can show a cancelled job leaves it as it was.
TEST_F(Printing, CancelKeepsTheEarlierFileAndASecondJobFindsThePrinterBusy) {
    {
        QFile earlier(Pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier file");
    }
    bool second = true;
    int slices = 0;
    Modal.Queue([&](QDialog& d) {
        return RunProgressWindow(d, [&](TFormPrintAbort& form) {
            // On the second progress signal a second PrintGlyphs call starts while the first is
            // running, then Cancel is clicked; the messages come in that order, busy first and
            // aborted second.
            if (++slices == 2) {
                second = PrintGlyphs(Doc, FontPath, false, 24, Form.get());
                QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
            }
        });
    });
    EXPECT_FALSE(PrintGlyphs(Doc, FontPath, false, 24, Form.get()));
    EXPECT_FALSE(second);
    EXPECT_EQ(Boxes.Texts(), (QStringList{QStringLiteral("Printer is busy."), QStringLiteral("Print job aborted.")}));
    QFile kept(Pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an earlier file"));
    // Nothing left beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("sheets")),
              QStringList{QStringLiteral("sheets.pdf")});
    EXPECT_FALSE(ThePrinter().Busy());
}

TEST_F(Printing, UndrawableGlyphIsReportedAfterThePrintedJob) {
    // Glyph 40 becomes a composite whose one component is itself: glyphIndex counts from 0 while
    // Glyf counts from 1, hence self - 1.
    const int self = 40;
    TGlyphCompositeData loop;
    TGlyphComponent c;
    c.glyphIndex = uint16_t(self - 1);
    loop.components = {c};
    TGlyphEntry entry;  // a composite made of itself
    entry.kind = GlyphComposite;
    entry.composite = std::make_unique<TGlyphCompositeData>(loop);
    Doc->Glyf->Entry(self) = std::move(entry);
    Doc->Glyf->SetSelection({38, 39, self, 41});
    Modal.Queue([](QDialog& d) { return RunProgressWindow(d); });
    // The job still succeeds with one page, and the glyph that cannot be drawn is reported once
    // after it.
    EXPECT_TRUE(PrintGlyphs(Doc, FontPath, true, 24, Form.get()));
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("The glyphs were printed, but 1 glyph could not be drawn.")});
    EXPECT_EQ(PdfInfo(Pdf, QStringLiteral("Pages")), QStringLiteral("1"));
}

TEST_F(Printing, GlyphLargerThanThePageIsNotPrinted) {
    // At size 2048 a glyph does not fit the page, so the job refuses before any file is written.
    Modal.Queue([](QDialog& d) { return RunProgressWindow(d); });
    EXPECT_FALSE(PrintGlyphs(Doc, FontPath, false, 2048, Form.get()));
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Printing not allowed.")});
    EXPECT_FALSE(QFile::exists(Pdf));
}

TEST_F(Printing, UnwritablePdfPathIsNamed) {
    // The folders of this path do not exist, so the PDF cannot be written; the message begins with
    // the path and the printer ends not busy.
    const QString pdf = Dir.filePath(QStringLiteral("missing/folder/sheets.pdf"));
    ThePrinter().UsePdf(pdf, 300);
    Modal.Queue([](QDialog& d) { return RunProgressWindow(d); });
    EXPECT_FALSE(PrintGlyphs(Doc, FontPath, false, 24, Form.get()));
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(Boxes.Texts()[0].startsWith(QStringLiteral("Cannot write the PDF file ") + pdf))
        << Boxes.Texts()[0].toStdString();
    EXPECT_FALSE(ThePrinter().Busy());
}

// File > Print: the dialog's counts and texts follow the point size; with
// PDF output and no file, OK asks for one named after the font.
TEST_F(Printing, PrintCommandAsksForThePdfFile) {
    // An empty PDF path makes OK ask for a file, and the queued chosen path answers.
    ThePrinter().UsePdf(QString(), 300);
    Doc->Glyf->SetSelection({40, 41, 42});
    const QString chosen = Dir.filePath(QStringLiteral("chosen.pdf"));
    Dialogs.QueueAnswer(chosen);
    Modal.Queue([&](QDialog& d) {
        auto& dlg = dynamic_cast<TPrintingDlg&>(d);
        EXPECT_TRUE(dlg.SelectionBox()->isChecked());
        // The dialog's message must equal LayoutMessages of the same layout, at size 24 for the 3
        // selected glyphs.
        EXPECT_EQ(dlg.MessageLabel()->text(),
                  QString::fromStdString(LayoutMessages(ComputePrintLayout(Page(), 24, 3)).Message));
        EXPECT_EQ(dlg.TotalLabel()->text(), QStringLiteral("1 page with 3 glyphs."));
        EXPECT_FALSE(dlg.RowsField()->statusTip().isEmpty());
        // Two cells a line: the size follows.
        dlg.RowsField()->setValue(2);
        dlg.RowsField()->stepBy(0);
        EXPECT_EQ(ComputePrintLayout(Page(), dlg.PointSize(), 3).Across, 2);
        // Text that is not a number falls back to the last valid size.
        const double pt = dlg.PointSize();
        dlg.PointSizeField()->lineEdit()->setText(QStringLiteral("big"));
        emit dlg.PointSizeField()->editingFinished();
        EXPECT_EQ(dlg.PointSize(), pt);
        // 3000 is cut to 2048, which no longer fits the page, so OK turns off and the total says
        // so.
        dlg.PointSizeField()->lineEdit()->setText(QStringLiteral("3000"));
        emit dlg.PointSizeField()->editingFinished();
        EXPECT_EQ(dlg.PointSize(), 2048);
        EXPECT_FALSE(dlg.OkButton()->isEnabled());
        EXPECT_EQ(dlg.TotalLabel()->text(), QStringLiteral("Glyph exceeds page."));
        // This is set without editingFinished, yet the printed text holds pointsize:30, so
        // accepting takes the size from the field's text.
        dlg.PointSizeField()->lineEdit()->setText(QStringLiteral("30"));
        // "Setup...": the printer dialog through the dialog seam; cancelled,
        // the page stays.
        dlg.SetupButton()->click();
        dlg.accept();
        return dlg.result();
    });
    // Handlers are used in the order the dialogs open: options, the printer setup from Setup...,
    // then the progress window.
    Modal.Queue([](QDialog&) { return int(QDialog::Rejected); });  // the printer setup
    Modal.Queue([](QDialog& d) { return RunProgressWindow(d); });
    FindCommand(*Form, QStringLiteral("FilePrintItem"))->trigger();
    EXPECT_FALSE(Modal.Pending());
    EXPECT_EQ(Modal.Shown(), (QStringList{QStringLiteral("ovl::TPrintingDlg"), QStringLiteral("QPrintDialog"),
                                          QStringLiteral("ovl::TFormPrintAbort")}));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    // The file chooser starts at the font's base name with .pdf.
    EXPECT_EQ(QFileInfo(Dialogs.Requests()[0].Start).fileName(), QStringLiteral("DejaVuSans.pdf"));
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PdfInfo(chosen, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(
        RunTool(QStringLiteral("pdftotext"), {chosen, QStringLiteral("-")}).contains(QStringLiteral("pointsize:30")));
}

// Pictures of both windows on a real X display (the ui_xvfb_windows test).
class RealXPrint : public Printing {
protected:
    void SetUp() override {
        Printing::SetUp();
        OVL_NEED_X_DISPLAY();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
};

TEST_F(RealXPrint, Screenshots) {
    // The options dialog is grabbed first; the selection box is then unchecked so the whole font
    // prints and the progress window has many glyphs to show.
    Doc->Glyf->SetSelection({40, 41, 42});
    Modal.Queue([](QDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_TRUE(SaveScreenshot(SettledGrab(&d), QStringLiteral("print-options")));
        // The whole font, for a progress window with something to show.
        auto* selected = d.findChild<QCheckBox*>(QStringLiteral("CheckBoxPrintSelection"));
        EXPECT_TRUE(selected && selected->isEnabled());
        if (selected)
            selected->setChecked(false);
        return int(QDialog::Accepted);
    });
    bool grabbed = false;
    Modal.Queue([&](QDialog& d) {
        return RunProgressWindow(d, [&](TFormPrintAbort& form) {
            // Grabs only once, after at least 20 glyphs are done, then calls BitBtn1Click.
            if (grabbed || form.Job().Done() < 20)
                return;
            grabbed = true;
            QTest::qWaitForWindowExposed(&form);
            form.ShowProgress();
            EXPECT_TRUE(SaveScreenshot(&form, QStringLiteral("printing")));
            form.BitBtn1Click();
        });
    });
    FindCommand(*Form, QStringLiteral("FilePrintItem"))->trigger();
    // grabbed being true shows the job reached 20 glyphs before it ended.
    EXPECT_TRUE(grabbed);
}

}  // namespace

namespace {

// Every print to a file asks where to, proposing the font's name; a file
// that is there already is replaced only after a Yes.
TEST_F(Printing, EveryPrintToAFileAsksAndReplacingAsksFirst) {
    // Every print here asks for a file. Five chooser requests are made in all: one for the first
    // print, two for the second (the refused name, then second.pdf), one for the third and one for
    // the cancelled chooser.
    ThePrinter().UsePdf(QString(), 300);
    Doc->Glyf->SetSelection({40});
    // Accepts the options dialog and runs the progress window, checking that both queued handlers
    // were used.
    const auto printOnce = [&] {
        Modal.Queue([](QDialog& d) {
            d.accept();
            return d.result();
        });
        Modal.Queue([](QDialog& d) { return RunProgressWindow(d); });
        FindCommand(*Form, QStringLiteral("FilePrintItem"))->trigger();
        EXPECT_FALSE(Modal.Pending());
    };
    const QString first = Dir.filePath(QStringLiteral("first.pdf"));
    const QString second = Dir.filePath(QStringLiteral("second.pdf"));
    Dialogs.QueueAnswer(first);
    printOnce();
    ASSERT_EQ(PdfInfo(first, QStringLiteral("Pages")), QStringLiteral("1"));
    // The same name again: No keeps the file and asks once more.
    QFile mark(first);
    ASSERT_TRUE(mark.open(QIODevice::Append));
    mark.write("%kept\n");
    mark.close();
    const qint64 marked = QFileInfo(first).size();
    Dialogs.QueueAnswer(first);
    // The chooser gets first.pdf, the replace question gets No, and the chooser asked again gets
    // second.pdf.
    Boxes.QueueAnswer(TMsgButton::No);
    Dialogs.QueueAnswer(second);
    printOnce();
    EXPECT_EQ(QFileInfo(first).size(), marked);
    EXPECT_EQ(PdfInfo(second, QStringLiteral("Pages")), QStringLiteral("1"));
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_EQ(Boxes.Shown()[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Boxes.Texts()[0], first + QStringLiteral(" already exists.\nDo you want to replace it?"));
    // Yes replaces it.
    Dialogs.QueueAnswer(first);
    Boxes.QueueAnswer(TMsgButton::Yes);
    printOnce();
    EXPECT_NE(QFileInfo(first).size(), marked);
    EXPECT_EQ(PdfInfo(first, QStringLiteral("Pages")), QStringLiteral("1"));
    // Cancelling the chooser prints nothing.
    Modal.Queue([](QDialog& d) {
        d.accept();
        return d.result();
    });
    FindCommand(*Form, QStringLiteral("FilePrintItem"))->trigger();
    EXPECT_FALSE(Modal.Pending());
    // Requests 0, 1, 3 and 4 start from the proposed name beside the font.
    ASSERT_EQ(Dialogs.Requests().size(), 5);
    const QString proposal = QFileInfo(FontPath).absoluteDir().filePath(QStringLiteral("DejaVuSans.pdf"));
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(Dialogs.Requests()[k].Start, proposal) << k;
    EXPECT_EQ(Dialogs.Requests()[2].Start, first) << "asked again from the refused name";
}

// The ink of page 1 of a PDF at 100 dpi: its amount, and how far right the
// ink of the top half lies from that of the bottom half (a slant).
struct TInk {
    double Amount = 0;
    double Slant = 0;
};
// Renders page 1 at 100 dpi in grey and finds the first and last rows holding a pixel below 128.
// Within those rows each pixel weighs d = (255 - value) / 255: Amount sums d, and Slant is the
// weighted mean x of the upper half minus that of the lower half. If the upper ink centres at x =
// 120 and the lower at 110, Slant is 10.
TInk InkOf(const QString& pdf, const QString& scratch) {
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, scratch});
    const QImage image = QImage(scratch + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    EXPECT_FALSE(image.isNull());
    // With no ink, top stays at the height and bottom at -1, so the weighing loop does not run and
    // Amount is 0.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).value() < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    TInk ink;
    double sx[2] = {}, n[2] = {};
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double d = (255 - image.pixelColor(x, y).value()) / 255.0;
            // Rows above the integer middle (top + bottom) / 2 form the upper half; the middle row
            // joins the lower.
            const int half = y < (top + bottom) / 2 ? 0 : 1;
            sx[half] += d * x;
            n[half] += d;
            ink.Amount += d;
        }
    // Slant stays 0 unless both halves hold ink, which keeps the division defined.
    if (n[0] > 0 && n[1] > 0)
        ink.Slant = sx[0] / n[0] - sx[1] / n[1];
    return ink;
}

// The Test window prints its text as shown: bold darker, italic slanted.
TEST_F(Printing, TheTestWindowPrintsBoldAndItalic) {
    // Prints IIIIIIII at size 72 three times, each to its own PDF: plain, after Bold is pressed,
    // and after Italic is pressed too, which is read as bold italic.
    ThePrinter().UsePdf(QString(), 300);
    Settings().TestViewTextFile = Dir.filePath(QStringLiteral("data/ovlpreview.txt"));
    QStringList pdfs;
    ASSERT_TRUE(FontTestItemClick(
        *Doc, Form.get(),
        [&](TViewCurrentForm& w) {
            w.SetText(QStringLiteral("IIIIIIII"));
            w.SizeField()->setValue(72);
            for (const char* style : {"", "BoldButton", "ItalicButton"}) {
                if (*style)
                    w.findChild<QToolButton*>(QLatin1String(style))->click();
                // The name is made before appending, giving test0.pdf, test1.pdf and test2.pdf,
                // each queued as the next chooser answer.
                pdfs << Dir.filePath(QStringLiteral("test%1.pdf").arg(pdfs.size()));
                Dialogs.QueueAnswer(pdfs.back());
                emit w.PrintRequested();
            }
        },
        FontPath));
    ASSERT_EQ(Dialogs.Requests().size(), 3) << "each print asks";
    EXPECT_EQ(QFileInfo(Dialogs.Requests()[0].Start).fileName(), QStringLiteral("DejaVuSans.pdf"));
    const TInk plain = InkOf(pdfs[0], Dir.filePath(QStringLiteral("p0")));
    const TInk bold = InkOf(pdfs[1], Dir.filePath(QStringLiteral("p1")));
    const TInk boldItalic = InkOf(pdfs[2], Dir.filePath(QStringLiteral("p2")));
    SaveScreenshot(QImage(Dir.filePath(QStringLiteral("p2.png"))), QStringLiteral("test-window-print"));
    ASSERT_GT(plain.Amount, 0);
    // Bold needs more than 20% more ink than plain; plain must lean under 2 pixels either way, and
    // bold italic must lean more than 5 pixels to the right at the top.
    EXPECT_GT(bold.Amount, plain.Amount * 1.2) << "bold";
    EXPECT_NEAR(plain.Slant, 0, 2);
    EXPECT_GT(boldItalic.Slant, 5) << "italic";
    EXPECT_GT(boldItalic.Amount, plain.Amount * 1.2);
}

}  // namespace
