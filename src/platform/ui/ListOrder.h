#pragma once
// The order a sorted list box keeps its lines in, worked out on any thread (ListBox.cpp).
#include <QList>
#include <QStringList>
#include <vector>

namespace platform::ui {

// Texts and the number kept beside each (a list line and its item data) put in the order a
// sorted list keeps (platform::fs::orderIgnoringCase's: ignoring case, equal texts in the
// order they came): a long sorted list's lines worked out beside the window thread, for
// ListBox::setItemsInOrder; a sorted list's own AddItems too. Gives the order it used (the
// old place of each line in turn). Data, when any, is one number per text.
std::vector<qsizetype> putInOrderIgnoringCase(QStringList& texts, QList<int>& data);

}  // namespace platform::ui
