#pragma once

class QFileDialog;
class QString;

namespace qlk::shell {

// The columns of Qt's own file chooser in its detail view, sized to what
// they show: the size, kind and date columns always take their whole texts
// (the Brazilian title "Data de modificação" and a date with its year and
// time are wider than the room Qt gives them), and the name column takes
// the rest of the list, so that widening the chooser shows longer names.
// A chooser of the desktop's own (a native dialog) sizes its columns itself
// and is left as it is.
void fitChooserColumns(QFileDialog& chooser);

// Shows `chooser` modally with its columns fitted and gives the first path
// chosen; an empty text when the user cancelled or chose nothing.
QString chosenPath(QFileDialog& chooser);

}  // namespace qlk::shell
