// The base of the frame's command controllers. A controller owns the
// actions of one concern (files, history, glyph set, ...), keeps the
// handlers behind them, and brings its actions in step with the active
// child window in UpdateState(). The frame builds menus and toolbars from
// the controllers' actions and calls SetTarget/UpdateState for all of them
// in UpdateMenuItems.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include "editor/glyph_edit_form.h"
#include "overview/mdichild.h"

#include <functional>
#include <vector>

class QAction;
class QMdiArea;
class QWidget;

namespace ovl {

// What the commands act on, worked out by the frame from the active child window.
struct TCommandTarget {
    QPointer<QMdiSubWindow> Window;   // the active child window, if any
    bool AnyWindow = false;           // any child window is open
    QPointer<TMDIChild> Overview;     // the overview of the font `Window` belongs to
    bool OverviewActive = false;      // `Window` is that overview itself
    QPointer<TGlyphEditForm> Editor;  // `Window` is a glyph editor
};

// The frame as the controllers see it.
class ICommandHost {
public:
    virtual ~ICommandHost() = default;
    // Parent of the dialogs the commands open.
    virtual QWidget* DialogParent() = 0;
    virtual QMdiArea* MdiArea() const = 0;
    // Overview windows in the frame's child order.
    virtual QList<TMDIChild*> Overviews() const = 0;
    // A new overview window for a font document not attached yet.
    virtual TMDIChild* CreateMDIChild(const QString& path, bool untitled) = 0;
    // Shows a child window (a glyph editor) in the work area and activates it.
    virtual QMdiSubWindow* AddChildWindow(QWidget* child) = 0;
    virtual void UpdateMenuItems() = 0;
};

class TCommandGroup : public QObject {
    Q_OBJECT
public:
    TCommandGroup(ICommandHost& host, QObject* parent);

    void SetTarget(const TCommandTarget& target) { Target = target; }
    const TCommandTarget& CurrentTarget() const { return Target; }
    // Enabling, check marks and captions of this controller's actions.
    virtual void UpdateState() = 0;

    // Says that a command's window or dialog is not in this version yet.
    static void NotReady(const QAction* command);

protected:
    // Creates the action of command `id`, named `name` (its object name,
    // for the toolbar layout and the tests).
    QAction* Make(int id, const char* name, const QString& text, const QString& hint, std::function<void()> handler,
                  const QKeySequence& shortcut = {});
    // A command whose window or dialog comes later: it shows and enables as
    // it will, and says so when chosen.
    QAction* Later(int id, const char* name, const QString& text, const QString& hint,
                   const QKeySequence& shortcut = {});
    QAction* At(int id) const { return Actions.at(size_t(id)); }
    void EnableAll(std::initializer_list<int> ids, bool on) const;

    // The overview when it is the active child and holds a font (the glyph
    // commands act on the active window only: an editor has its own).
    TMDIChild* ActiveOverview() const;
    // The overview of the font the active window belongs to.
    TMDIChild* CurrentOverview() const;
    // True when no glyph editor of the target font is open, or the user
    // let them be closed.
    bool ConfirmCloseGlyphEditors() const;

    ICommandHost& Host;
    TCommandTarget Target;

private:
    std::vector<QAction*> Actions;
};

}  // namespace ovl
