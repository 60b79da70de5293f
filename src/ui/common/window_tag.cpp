/*
 * Stores a window's tag as an integer Qt property on the widget, reads it back, and finds the
 * lowest font number no tag uses.
 */
#include "common/window_tag.h"

#include <QVariant>
#include <QWidget>

namespace ovl {

namespace {
constexpr const char* kTagProperty = "OvlTag";
}

TWindowTag TWindowTag::FirstFreeOverview(const QList<TWindowTag>& inUse) {
    int font = 1;
    for (;;) {
        const TWindowTag candidate = Overview(font);
        bool taken = false;
        // Editor tags count too, since SameFont compares font numbers: with 100 and 201 in use the
        // result is 300; invalid tags never count.
        for (const TWindowTag t : inUse)
            taken = taken || t.SameFont(candidate);
        if (!taken)
            return candidate;
        ++font;
    }
}

TWindowTag TWindowTag::Of(const QWidget* window) {
    // A widget without the property reads as 0, an invalid tag.
    return window ? TWindowTag(window->property(kTagProperty).toInt()) : TWindowTag();
}

void TWindowTag::AttachTo(QWidget* window) const {
    if (window)
        window->setProperty(kTagProperty, TagValue);
}

}  // namespace ovl
