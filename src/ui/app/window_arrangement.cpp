// The frame's Window menu and where it puts its child windows: the list of
// open windows, Cascade, Tile, Arrange Icons and Minimize All, all kept
// inside the work area and clear of floating tool windows.
#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "app/child_placement.h"
#include "app/mainform.h"

namespace ovl {

void TOVLMainForm::RebuildWindowMenu() {
    MenuWindow->clear();
    MenuWindow->addActions(WindowCommands);
    const QList<QMdiSubWindow*> windows = Area->subWindowList();
    const bool any = !windows.isEmpty();
    for (QAction* a : WindowCommands)
        a->setEnabled(any);
    if (!any)
        return;
    MenuWindow->addSeparator();
    int number = 1;
    for (QMdiSubWindow* w : windows) {
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(w->windowTitle())
                                         : QStringLiteral("%1 %2").arg(number).arg(w->windowTitle());
        QAction* a = MenuWindow->addAction(text);
        a->setCheckable(true);
        a->setChecked(w == Area->currentSubWindow());
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                Area->setActiveSubWindow(target);
        });
        ++number;
    }
}

QRect TOVLMainForm::ArrangeArea() const {
    // The part of the work area that no visible floating tool window covers,
    // so that no title bar ends up under one.
    const QRect area = Area->viewport()->rect();
    QList<QRect> covers;
    for (const QDockWidget* dock : {DockSamples, DockTransformation, DockApplyCancel}) {
        if (!dock->isVisible() || !dock->isFloating())
            continue;
        const QRect global = dock->frameGeometry();
        covers.append(QRect(Area->viewport()->mapFromGlobal(global.topLeft()), global.size()));
    }
    return TChildPlacement::Uncovered(area, covers, QSize(320, 240));
}

QList<QMdiSubWindow*> TOVLMainForm::ArrangedWindows() const {
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* w : Area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            list.append(w);
    return list;
}

void TOVLMainForm::WindowCascadeItemClick() {
    const QList<QMdiSubWindow*> windows = ArrangedWindows();
    const QList<QRect> rects = TChildPlacement::Cascade(ArrangeArea(), int(windows.size()));
    for (int k = 0; k < windows.size(); ++k) {
        windows[k]->showNormal();
        windows[k]->setGeometry(rects[k]);
        windows[k]->raise();
    }
}

void TOVLMainForm::WindowTileItemClick() {
    const QList<QMdiSubWindow*> windows = ArrangedWindows();
    const QList<QRect> rects = TChildPlacement::Tile(ArrangeArea(), int(windows.size()));
    for (int k = 0; k < windows.size(); ++k) {
        windows[k]->showNormal();
        windows[k]->setGeometry(rects[k]);
    }
}

void TOVLMainForm::WindowArrangeItemClick() {
    // Minimised windows in a row along the bottom of the frame, wrapping upwards.
    int x = 0;
    int y = Area->viewport()->height();
    for (QMdiSubWindow* w : Area->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > Area->viewport()->width()) {
            x = 0;
            y -= size.height();
        }
        w->move(x, y - size.height());
        x += size.width();
    }
}

void TOVLMainForm::WindowMinimizeItemClick() {
    for (QMdiSubWindow* w : Area->subWindowList())
        w->showMinimized();
}

}  // namespace ovl
