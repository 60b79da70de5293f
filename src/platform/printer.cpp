/*
 * Keeps one program-wide printer, returned by ThePrinter(), around a high-resolution QPrinter
 * whose page size is read in device pixels. ChooseOutputFile asks for a PDF path through
 * FileDialogs() and Messages(). Setup runs Qt's print dialog through ModalDialogs(). Both
 * therefore go through the replaceable services, so tests can drive them. PrintFileProposal names
 * a PDF after the font file.
 */
#include "platform/printer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <QDir>
#include <QFileInfo>

#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/modal.h"

namespace ovl {

TOVLPrinter::TOVLPrinter() : Device(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Without an installed printer Qt writes PDF, at 96 dpi unless told.
    if (QPrinterInfo::defaultPrinter().isNull() || Device->outputFormat() == QPrinter::PdfFormat) {
        Device->setOutputFormat(QPrinter::PdfFormat);
        Device->setResolution(kPdfDpi);
    }
}

TOVLPrinter::~TOVLPrinter() = default;

bool TOVLPrinter::PdfOutput() const { return Device->outputFormat() == QPrinter::PdfFormat; }

QString TOVLPrinter::OutputFile() const { return Device->outputFileName(); }

void TOVLPrinter::SetOutputFile(const QString& path) { Device->setOutputFileName(path); }

double TOVLPrinter::Dpi() const { return Device->resolution(); }

// Page size in device pixels, rounded to whole pixels by toRect.
int TOVLPrinter::PageWidth() const { return Device->pageRect(QPrinter::DevicePixel).toRect().width(); }

int TOVLPrinter::PageHeight() const { return Device->pageRect(QPrinter::DevicePixel).toRect().height(); }

void TOVLPrinter::UsePdf(const QString& path, int dpi) {
    Device->setOutputFormat(QPrinter::PdfFormat);
    Device->setResolution(dpi);
    Device->setOutputFileName(path);
}

bool TOVLPrinter::ChooseOutputFile(const QString& proposed) {
    // Printer output needs no file, so it counts as chosen.
    if (!PdfOutput())
        return true;
    QString start = proposed;
    for (;;) {
        TFileDialogRequest request{TFileDialogKind::Save, QStringLiteral("Print to PDF"), start,
                                   QStringLiteral("PDF files (*.pdf)")};
        request.ConfirmOverwrite = false;  // asked below, in the program's own words
        const QStringList chosen = FileDialogs().Ask(request);
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return false;
        const QFileInfo file(chosen.first());
        // When the user declines to replace an existing file, the dialog opens again at that file
        // instead of giving up.
        if (file.exists() &&
            Messages().Question(
                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file.absoluteFilePath())) !=
                TMsgButton::Yes) {
            start = file.absoluteFilePath();
            continue;
        }
        SetOutputFile(file.absoluteFilePath());
        return true;
    }
}

bool TOVLPrinter::Setup(QWidget* parent) {
    QPrintDialog dialog(Device.get(), parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    const bool ok = ModalDialogs().Accepted(dialog);
    // A printer chosen there prints at its own resolution; PDF at ours.
    if (ok && PdfOutput() && Device->resolution() < kPdfDpi)
        Device->setResolution(kPdfDpi);
    return ok;
}

QString PrintFileProposal(const QString& fontPath) {
    const QFileInfo font(fontPath);
    // completeBaseName drops only the last suffix: "/f/Sans.Bold.ttf" gives "/f/Sans.Bold.pdf". An
    // empty base gives "Ovalin.pdf", and a relative font path gives the bare name without a
    // folder.
    const QString base = font.completeBaseName().isEmpty() ? QStringLiteral("Ovalin") : font.completeBaseName();
    const QString name = base + QStringLiteral(".pdf");
    return font.isAbsolute() ? font.absoluteDir().filePath(name) : name;
}

TOVLPrinter& ThePrinter() {
    // Constructed on the first call and kept until the program exits.
    static TOVLPrinter printer;
    return printer;
}

}  // namespace ovl
