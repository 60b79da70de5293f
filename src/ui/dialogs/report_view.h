// The look of the dialogs' report lists: numbers in a fixed-pitch font so
// that their columns line up, and the selection shown while the list does
// not have the focus.
#pragma once

#include <QFont>

class QAbstractItemView;

namespace ovl {

QFont FixedPitchFont();
void ShowSelectionWithoutFocus(QAbstractItemView* view);

}  // namespace ovl
