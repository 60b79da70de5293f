/*
 * Saves and restores the placement of top-level windows and keeps their title bars on a screen.
 * SaveFormPosition writes two records: Qt's base64 geometry and the plain comma record built by
 * TFormPlacement::Format. RestoreFormPosition tries Qt's record first. It falls back to parsing
 * the plain record and fitting it onto the current screens through FitOntoScreens. Both paths show
 * the window, process pending events, then attach a TTitleBarGuard. The guard calls
 * KeepTitleBarReachable on moves and shows and on a 50 ms timer, then removes itself after 40
 * ticks.
 */
#include "platform/formposition.h"

#include "platform/settings.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ovl {

namespace {
// kCoordLimit bounds every parsed value. kMinWidth and kMinHeight are the smallest size
// FitOntoScreens keeps, unless the screen itself is smaller.
constexpr int kCoordLimit = 1000000;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;

// An invalid (empty) intersection counts as 0, so a screen the window does not touch never wins.
// The qint64 product cannot overflow for large screens.
qint64 Area(const QRect& r) { return r.isValid() ? qint64(r.width()) * r.height() : 0; }
}  // namespace

TFormPlacement TFormPlacement::Parse(const QString& record) {
    TFormPlacement p;
    // Field i is filled from part i. For "1,0,203,190,abc", Count is 4 and Width and Height stay
    // 0. Parts beyond six are ignored. An empty record splits into one empty part, which fails to
    // parse, so Count is 0.
    int* fields[] = {&p.Visible, &p.Maximised, &p.Left, &p.Top, &p.Width, &p.Height};
    const QStringList parts = record.split(QLatin1Char(','));
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(fields)); ++i) {
        bool ok = false;
        const qlonglong v = parts.at(i).trimmed().toLongLong(&ok);
        if (!ok)
            break;
        *fields[i] = int(std::clamp<qlonglong>(v, -kCoordLimit, kCoordLimit));
        p.Count = int(i) + 1;
    }
    return p;
}

// A maximised record carries no geometry, so the size before maximising is not kept. A hidden
// normal window at (10,20), 300 x 200, gives "0,0,10,20,300,200".
QString TFormPlacement::Format(bool visible, bool maximised, const QRect& g) {
    const QString head = visible ? QStringLiteral("1") : QStringLiteral("0");
    if (maximised)
        return head + QStringLiteral(",1");
    return QStringLiteral("%1,0,%2,%3,%4,%5").arg(head).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

QRect FitOntoScreens(const QRect& wanted, const QList<QRect>& screens) {
    // Without screens there is nothing to fit onto, so the rectangle is returned unchanged.
    if (screens.isEmpty())
        return wanted;
    QRect target = screens.first();
    qint64 best = 0;
    for (const QRect& s : screens) {
        const qint64 overlap = Area(s.intersected(wanted));
        // A strictly larger overlap is needed to switch, so ties keep the earlier screen, and no
        // overlap keeps the first.
        if (overlap > best) {
            best = overlap;
            target = s;
        }
    }
    // Example: target (0,0) 1920 x 1080, wanted (1800,-50) 400 x 300. The size stays 400 x 300, x
    // is clamped to 1920-400 = 1520, and y to 0. The lower bound is the smaller of the minimum and
    // the screen size, so a tiny screen is simply filled.
    const int w = std::clamp(wanted.width(), std::min(kMinWidth, target.width()), target.width());
    const int h = std::clamp(wanted.height(), std::min(kMinHeight, target.height()), target.height());
    const int x = std::clamp(wanted.x(), target.left(), target.left() + target.width() - w);
    const int y = std::clamp(wanted.y(), target.top(), target.top() + target.height() - h);
    return QRect(x, y, w, h);
}

static QString GeometryName(const QString& name) { return name + QStringLiteral("Geometry"); }

bool SaveFormPosition(const QWidget* window, QSettings& s, const QString& subkey, const QString& name,
                      bool allowMaximised) {
    // Maximised is recorded only when allowed. The plain rectangle pairs pos() with size(), not
    // with the frame size.
    const bool maximised = allowMaximised && window->isMaximized();
    const QRect g(window->pos(), window->size());
    // Qt's own record knows the window manager's frame, which the plain
    // record cannot say: restoring that one alone moved the window by the
    // frame on every start.
    const bool geometry =
        WriteSettingString(s, subkey, GeometryName(name), QString::fromLatin1(window->saveGeometry().toBase64()));
    // The plain record is written even if the Qt record failed, because that write was done
    // beforehand. The result is true only when both writes succeeded.
    return WriteSettingString(s, subkey, name, TFormPlacement::Format(window->isVisible(), maximised, g)) && geometry;
}

void KeepTitleBarReachable(QWidget* window) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // Hidden, maximised and full-screen windows are left alone, as is any window when Qt reports
    // no screens.
    if (screens.isEmpty() || !window->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    const QRect frame = window->frameGeometry();
    // The top strip of the frame, where the title bar is, must lie on a screen.
    const QRect title(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), 8)));
    // Either top corner lying on any screen is enough to leave the window where it is.
    for (const QRect& s : screens)
        if (s.contains(title.topLeft()) || s.contains(title.topRight()))
            return;
    const QRect fitted = FitOntoScreens(frame, screens);
    // Shifts the window by the offset between the fitted and the current frame corner; any
    // shrinking FitOntoScreens did is not applied.
    window->move(window->pos() + (fitted.topLeft() - frame.topLeft()));
}

namespace {

// The window manager frames a window only after it is shown, and may put the
// frame above a place that fitted the client area; the frame's size reaches
// the program later still, without an event of its own. The window is
// looked at on its moves and every 50 ms for the first two seconds.
class TTitleBarGuard : public QObject {
public:
    // The object name lets GuardTitleBar find an existing guard. As a child of the window, the
    // guard is deleted with it.
    static constexpr const char* kName = "ovl_title_bar_guard";
    explicit TTitleBarGuard(QWidget* window) : QObject(window), Window(window) {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
        Ticks.start(50, this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Window && (event->type() == QEvent::Move || event->type() == QEvent::Show))
            Check();
        // Returning false lets every event still reach the window.
        return false;
    }

protected:
    void timerEvent(QTimerEvent*) override {
        // The 40th tick, 2 seconds after start at 50 ms each, stops the guard; earlier ticks check
        // the window.
        if (++Count >= 40)
            Stop();
        else
            Check();
    }

private:
    void Check() { KeepTitleBarReachable(Window); }
    // The timer and the filter are removed first, so no check runs on an object already queued for
    // deletion.
    void Stop() {
        Ticks.stop();
        Window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* Window;
    QBasicTimer Ticks;
    int Count = 0;
};

void GuardTitleBar(QWidget* window) {
    // Only one guard per window. A repeated call just checks once more at once.
    if (!window->findChild<QObject*>(QString::fromLatin1(TTitleBarGuard::kName), Qt::FindDirectChildrenOnly))
        new TTitleBarGuard(window);
    KeepTitleBarReachable(window);
}

}  // namespace

bool RestoreFormPosition(QWidget* window, QSettings& s, const QString& subkey, const QString& name,
                         bool allowMaximised) {
    QString record;
    const bool found = ReadSettingString(s, subkey, name, record);
    // Without a plain record, Qt's geometry record is not tried either, and Count stays 0.
    const TFormPlacement p = found ? TFormPlacement::Parse(record) : TFormPlacement();

    QString saved;
    // Unreadable geometry data makes restoreGeometry fail, and the plain record is used instead.
    if (found && ReadSettingString(s, subkey, GeometryName(name), saved) &&
        window->restoreGeometry(QByteArray::fromBase64(saved.toLatin1()))) {
        if (!allowMaximised && window->isMaximized())
            window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        window->show();
        // Lets pending show and move events run before the first check of the title bar.
        QCoreApplication::processEvents();
        GuardTitleBar(window);
        return true;
    }

    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());

    const QRect current(window->pos(), window->size());
    // A field the record lacks keeps the window's current value, so "1,0,10,20" moves the window
    // but keeps its size.
    QRect g(p.Count > 2 ? p.Left : current.x(), p.Count > 3 ? p.Top : current.y(),
            p.Count > 4 ? p.Width : current.width(), p.Count > 5 ? p.Height : current.height());
    g = FitOntoScreens(g, screens);
    window->move(g.topLeft());
    window->resize(g.size());

    // A record saying "hidden" is not obeyed: a hidden main window would
    // leave the user no way back into the program.
    if (p.Count > 1 && p.Maximised != 0 && allowMaximised)
        window->showMaximized();
    else
        window->show();
    QCoreApplication::processEvents();
    GuardTitleBar(window);
    // True whenever a plain record existed, even one with no readable number.
    return found;
}

void RaiseWindow(QWidget* window) {
    // A null window is ignored. A minimised one has that state cleared and is marked active before
    // it is shown and raised.
    if (window == nullptr)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ovl
