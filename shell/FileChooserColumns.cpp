#include "shell/FileChooserColumns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace qlk::shell {

void fitChooserColumns(QFileDialog& chooser) {
    auto* list = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        return;
    }
    QHeaderView* header = list->header();
    // Names have no bound, the other columns' texts do: a stretching last
    // column would be cut again as soon as a long name widens the first.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

QString chosenPath(QFileDialog& chooser) {
    fitChooserColumns(chooser);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return {};
    }
    return chooser.selectedFiles().constFirst();
}

}  // namespace qlk::shell
