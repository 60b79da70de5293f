// Font > Test: the edited font under a family name of its own, registered
// with this process only (never a file in a shared folder), shown in the
// "View current font" window and removed again when the window closes.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace ovl {

class TFTfont;
class TViewCurrentForm;

// "OVL test view" followed by a number from 10000 to 89999, never the one
// given before nor a family the program already knows.
QString NewTestFamilyName();

// The bytes registered for the test: the document's file image read into a
// scratch document, recomputed, with the Microsoft English family names
// (name ids 1, 16 and 21) set to `family`. The document itself, its
// Modified flag and its history stay as they were. Empty, with `error` set,
// when the image cannot be built or read.
QByteArray TestFontImage(TFTfont& doc, const QString& family, QString& error);

// A font registered with this process's font database until destroyed.
class TTestFontRegistration {
public:
    explicit TTestFontRegistration(const QByteArray& image);
    ~TTestFontRegistration();
    TTestFontRegistration(const TTestFontRegistration&) = delete;
    TTestFontRegistration& operator=(const TTestFontRegistration&) = delete;

    bool Ok() const { return Id >= 0 && !FamilyName.isEmpty(); }
    int FontId() const { return Id; }
    // The family Qt reads from the registered bytes.
    QString Family() const { return FamilyName; }
    // Unregisters now; false (after the message) when Qt refuses.
    bool Remove();

private:
    int Id = -1;
    QString FamilyName;
};

// The whole command on `doc`: the old-format warning without OS/2, the
// image, the registration, the window with the sample text of the last run
// (`prepare` may drive it before it runs modally), the text saved again and
// the font removed. True when the window was shown.
bool FontTestItemClick(TFTfont& doc, QWidget* parent, const std::function<void(TViewCurrentForm&)>& prepare = {},
                       const QString& fontPath = {});

}  // namespace ovl
