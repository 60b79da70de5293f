// Insert and Delete pressed in a dialog's list act as its Add and Delete
// buttons: one rule for every list that has them.
#pragma once

#include <QEvent>
#include <QKeyEvent>

namespace ovl {

enum class TListKey { None, Insert, Delete };

// Insert or Delete pressed without Shift, Ctrl or Alt; None for anything else.
inline TListKey ListKeyOf(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TListKey::None;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return TListKey::None;
    return key->key() == Qt::Key_Insert   ? TListKey::Insert
           : key->key() == Qt::Key_Delete ? TListKey::Delete
                                          : TListKey::None;
}

}  // namespace ovl
