/*
 * Builds and toggles the New Contour tool window. BuildNewContourDock fills the dock with three
 * buttons that take no focus. Each button calls a member of whatever editor `activeEditor()`
 * returns at the moment of the click. One shared event filter asks that editor to move the rubber
 * end onto the contour's start when the pointer enters or moves over a button. SyncNewContourDock
 * is the other half: given the active editor, it shows the dock only while that editor's tool mode
 * is NewContour and hides it otherwise.
 */
#include "app/new_contour_dock.h"

#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include "editor/glyph_edit_form.h"

namespace ovl {

namespace {

// The mouse entering a button puts the rubber end on the first point, so
// the preview shows the closed contour that Apply makes.
class TRubberEndToStart : public QObject {
public:
    TRubberEndToStart(std::function<TGlyphEditForm*()> activeEditor, QObject* parent)
        : QObject(parent), ActiveEditor(std::move(activeEditor)) {}

protected:
    // Only watches: it hands back the base result, so each button still gets its own Enter and
    // hover handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverMove)
            if (TGlyphEditForm* e = ActiveEditor())
                e->NewContourEndToStart();
        return QObject::eventFilter(watched, event);
    }

private:
    // A lookup function rather than an editor pointer, so the filter always reaches the editor
    // that is active when the event arrives.
    std::function<TGlyphEditForm*()> ActiveEditor;
};

}  // namespace

void BuildNewContourDock(QDockWidget* dock, std::function<TGlyphEditForm*()> activeEditor) {
    auto* panel = new QWidget(dock);
    auto* row = new QHBoxLayout(panel);
    // One filter serves all three buttons; it is a child of panel and goes away with it.
    auto* toStart = new TRubberEndToStart(activeEditor, panel);
    row->setContentsMargins(6, 6, 6, 6);
    // Each button binds a member-function pointer; a click with no active editor does nothing.
    const auto button = [&](const char* name, const QString& text, void (TGlyphEditForm::*run)()) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        // The editor keeps the keyboard: Escape still ends the tool there.
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(toStart);
        // The connection's context is dock, so the slot is dropped when the dock is destroyed.
        QObject::connect(b, &QPushButton::clicked, dock, [activeEditor, run] {
            if (TGlyphEditForm* e = activeEditor())
                (e->*run)();
        });
        row->addWidget(b);
    };
    button("ButtonApply", QObject::tr("Apply"), &TGlyphEditForm::ApplyNewContour);
    button("ButtonBack", QObject::tr("Back"), &TGlyphEditForm::NewContourBack);
    button("ButtonCancel", QObject::tr("Cancel"), &TGlyphEditForm::CancelNewContour);
    dock->setWidget(panel);
    // Together with the focus policy below, showing the dock leaves the editor active and holding
    // the keyboard.
    dock->setAttribute(Qt::WA_ShowWithoutActivating);
    dock->setFocusPolicy(Qt::NoFocus);
}

void SyncNewContourDock(QDockWidget* dock, TGlyphEditForm* activeEditor) {
    if (!dock)
        return;
    const bool on = activeEditor && activeEditor->ToolMode() == TToolMode::NewContour;
    // Nothing is done when the visibility already matches, so repeated calls neither re-show the
    // dock nor move the focus again.
    if (on == dock->isVisible())
        return;
    if (on) {
        dock->show();
        // Showing the dock can move the focus; giving it back keeps the tool's keys going to the
        // editor.
        if (activeEditor)
            activeEditor->setFocus();
    } else {
        dock->hide();
    }
}

}  // namespace ovl
