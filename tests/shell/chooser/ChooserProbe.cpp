// Starts as the program starts (its language set before and after the
// QApplication is made), opens Qt's file chooser in detail view, with the
// program's columns, on the folder given as the first argument, and prints,
// one per line, each entry's name, kind and date as the chooser's list shows
// them; then each column of the list as it is laid out at the chooser's first
// size and once widened ("column|first" or "column|widened", the column's
// title, its width, the width its title and texts need); then the session
// variables as the programs QLK starts would see them. With QLK_CHOOSER_PNG
// set, the chooser at both sizes is saved there for a person to look at.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/FileChooserColumns.h"
#include "shell/Language.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const QByteArray pasta = argv[1];
    qlk::shell::preparaPortuguesDoBrasil();
    int argcQt = 1;
    QApplication app(argcQt, argv);
    qlk::shell::usaPortuguesDoBrasil(app);

    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setViewMode(QFileDialog::Detail);
    dialogo.setDirectory(QString::fromUtf8(pasta));
    qlk::shell::fitChooserColumns(dialogo);
    dialogo.show();
    auto* lista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* modelo = dialogo.findChild<QFileSystemModel*>();
    if (lista == nullptr || modelo == nullptr) {
        return 3;
    }
    const QModelIndex raiz = lista->rootIndex();
    QDeadlineTimer prazo(20000);
    while (lista->model()->rowCount(raiz) < 2 && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The type and date columns are filled once the entries were looked at.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    for (int linha = 0; linha < lista->model()->rowCount(raiz); ++linha) {
        const QModelIndex nome = lista->model()->index(linha, 0, raiz);
        std::printf("%s|%s|%s\n", qPrintable(nome.data().toString()),
                    qPrintable(nome.siblingAtColumn(2).data().toString()),
                    qPrintable(nome.siblingAtColumn(3).data().toString()));
    }
    const QHeaderView* cabecalho = lista->header();
    // The width of a column's texts, as a view of any kind measures it.
    const QAbstractItemView* vista = lista;
    const QString imagem = qEnvironmentVariable("QLK_CHOOSER_PNG");
    for (const char* tamanho : {"first", "widened"}) {
        if (std::strcmp(tamanho, "widened") == 0) {
            dialogo.resize(dialogo.width() + 300, dialogo.height());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        }
        for (int coluna = 0; coluna < cabecalho->count(); ++coluna) {
            const int precisa =
                std::max(cabecalho->sectionSizeHint(coluna), vista->sizeHintForColumn(coluna));
            std::printf("column|%s|%s|%d|%d\n", tamanho,
                        qPrintable(lista->model()->headerData(coluna, Qt::Horizontal).toString()),
                        cabecalho->sectionSize(coluna), precisa);
        }
        if (!imagem.isEmpty()) {
            dialogo.grab().save(imagem + QLatin1Char('-') + QLatin1String(tamanho) +
                                QStringLiteral(".png"));
        }
    }
    for (const char* nome : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANGUAGE", "LC_NUMERIC"}) {
        const char* valor = std::getenv(nome);
        std::printf("%s=%s\n", nome, valor ? valor : "(unset)");
    }
    std::printf("decimal=%s\n", std::localeconv()->decimal_point);
    std::printf("ENOENT=%s\n", std::strerror(ENOENT));
    return 0;
}
