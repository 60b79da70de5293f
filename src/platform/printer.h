// The program's one printer: the system's default printer, or a PDF file
// when none is installed. Print jobs ask it whether another job runs.
#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace ovl {

class TOVLPrinter {
public:
    TOVLPrinter();
    ~TOVLPrinter();

    QPrinter& Printer() { return *Device; }
    // True while a job writes to it.
    bool Busy() const { return Printing; }
    void SetBusy(bool busy) { Printing = busy; }
    bool PdfOutput() const;
    QString OutputFile() const;
    void SetOutputFile(const QString& path);

    // Horizontal pixels per inch and the printable area in device pixels.
    double Dpi() const;
    int PageWidth() const;
    int PageHeight() const;

    // Before every print: with PDF output, asks for the file
    // ("Print to PDF", proposing `proposed`), and asks before an existing
    // file is replaced; a printer prints without asking. False when the user
    // cancels.
    bool ChooseOutputFile(const QString& proposed);

    // PDF output at `dpi` into `path` (tests, and a system without printers).
    void UsePdf(const QString& path, int dpi);
    // Runs the setup dialog (QPrintDialog) through the dialog seam; true on OK.
    bool Setup(QWidget* parent);

    static constexpr int kPdfDpi = 600;

private:
    std::unique_ptr<QPrinter> Device;
    bool Printing = false;
};

TOVLPrinter& ThePrinter();

// The file a print of the font at `fontPath` proposes: its name with .pdf,
// beside it when the path is absolute.
QString PrintFileProposal(const QString& fontPath);

}  // namespace ovl
