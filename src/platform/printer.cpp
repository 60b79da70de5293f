#include "platform/printer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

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

int TOVLPrinter::PageWidth() const { return Device->pageRect(QPrinter::DevicePixel).toRect().width(); }

int TOVLPrinter::PageHeight() const { return Device->pageRect(QPrinter::DevicePixel).toRect().height(); }

void TOVLPrinter::UsePdf(const QString& path, int dpi) {
    Device->setOutputFormat(QPrinter::PdfFormat);
    Device->setResolution(dpi);
    Device->setOutputFileName(path);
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

TOVLPrinter& ThePrinter() {
    static TOVLPrinter printer;
    return printer;
}

}  // namespace ovl
