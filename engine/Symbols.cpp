#include "engine/Symbols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "engine/Errors.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/ProgramEnd.h"
#include "engine/Progress.h"
#include "engine/ProgressWindow.h"
#include "engine/SymbolsImage.h"
#include "engine/SymbolsText.h"
#include "engine/TextHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::engine {
namespace {

const QString kFolderNotCreated = QStringLiteral(
    "Erro: Não Consegui Criar O Diretório TempDM. Dê Permissão Ao Usuário Logado De Controle "
    "Total No Diretório (E Sub-diretórios) Onde O QLK Foi Instalado");

// A value from the job used as a file name must stay inside TempDM.
bool usableAsFileName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Recreates TempDM with nothing in it; failures show only in whether it exists
// afterwards.
// A link planted at TempDM goes, never what it points at.
void dropLink(const QString& folder) {
    if (platform::isSymbolicLink(folder)) {
        platform::removeFile(folder);
    }
}

void makeFreshFolder(const QString& folder) {
    dropLink(folder);
    if (platform::isFolder(folder)) {
        platform::removeFolderTree(folder);
    }
    platform::makeFolder(folder);
}

// Keeps its plain files out, its sub-folders and hidden files in.
void emptyOrCreateFolder(const QString& folder) {
    dropLink(folder);
    if (platform::isFolder(folder)) {
        ApagaArquivos(folder);
    } else {
        platform::makeFolder(folder);
    }
}

// A missing or unreadable data set is the print's own error.
void checkReadable(const QString& path) {
    QFile file;
    if (const platform::Result<> opened = platform::openRegularFile(file, path); !opened) {
        throw EngineError(
            QStringLiteral("Não Foi Possível Abrir O Arquivo %1: %2").arg(path, opened.error()));
    }
}

void writeBitmap(const QString& path, const QByteArray& bytes) {
    // No half-written picture for the report to load, and never through a
    // link planted at the name.
    const platform::Result<> written = platform::writeScratchFile(path, bytes);
    if (!written) {
        throw EngineError(
            QStringLiteral("Não Foi Possível Gravar O Arquivo %1: %2").arg(path, written.error()));
    }
}

// Moves on one position every `step` rows (every row when the job has fewer
// than 200 records), never beyond the bar's end.
class BarStepper {
public:
    explicit BarStepper(int records) : step_(records / 100) {}
    // True when this row moved the bar.
    bool advance() {
        if (++counter_ < step_) {
            return false;
        }
        counter_ = 0;
        return true;
    }

private:
    int step_;
    int counter_ = 0;
};

struct BuildPlan {
    SymbolKind kind;
    ProgressView::Symbol display;
    QByteArray (*text)(const DataSetRow&);
    bool movesBar;
};

// Shows the symbol just built in the progress window when that window is the
// progress view (headless runs have none). Called at the bar's pace, at most
// about a hundred times a build: repainting the window for every one of
// thousands of rows would cost more than building the symbols.
void showSymbol(ProgressView::Symbol display, const QImage& picture) {
    if (auto* window = dynamic_cast<ProgressWindow*>(&progress())) {
        window->setSymbolImage(display, picture);
        window->QWidget::repaint();
    }
}

// Builds the bitmap of every row of the data set, read one row at a time;
// a row that fails is the build's failure (the rows after it are not processed).
platform::Result<> buildAll(const BuildPlan& plan, const QString& csv, int registros) {
    const QString folder = pastaSimbolos() + QLatin1Char('/');
    const qsizetype regColumn = numeroColuna(QStringLiteral("ect_reg")) - 1;
    ProgressView& view = progress();
    BarStepper stepper(registros);
    platform::Result<> built;
    forEachDataSetRow(csv, [&](const DataSetRow& row) {
        const bool tick = stepper.advance();
        if (tick && plan.movesBar) {
            view.setBarPosition(std::min(100, view.barPosition() + 1));
            view.repaint();
        }
        try {
            const QImage picture = drawSymbol(encodeSymbol(plan.kind, plan.text(row)));
            if (tick) {
                showSymbol(plan.display, picture);
            }
            const QString name =
                QString::fromUtf8(regColumn < row.size() ? row[regColumn] : QByteArray());
            if (usableAsFileName(name)) {
                writeBitmap(folder + name + QStringLiteral(".bmp"), bmpBytes(picture));
            }
        } catch (const EngineError& error) {
            built = platform::Result<>::failure(error.message());
            return false;
        }
        return true;
    });
    return built;
}

}  // namespace

QString pastaSimbolos() {
    return platform::programFolder() + QStringLiteral("TempDM");
}

bool GeraDataMatrix(const QString& ArquivoCsv, int registros) {
    // A folder that cannot be made shows as the first bitmap's failure.
    emptyOrCreateFolder(pastaSimbolos());
    checkReadable(ArquivoCsv);

    ProgressView& view = progress();
    view.setSymbolVisible(ProgressView::Symbol::DataMatrix, true);
    view.setSymbolVisible(ProgressView::Symbol::QrCode, false);
    view.setMessage(QStringLiteral("Aguarde, Criando Códigos De Barras ... "));
    view.setBarStyle(ProgressView::BarStyle::Normal);
    view.setBarPosition(0);

    const BuildPlan plan{SymbolKind::DataMatrix, ProgressView::Symbol::DataMatrix, &textoDataMatrix,
                         true};
    if (const platform::Result<> built = buildAll(plan, ArquivoCsv, registros); !built) {
        platform::showError(built.error());
        view.close();
        return false;
    }
    return true;
}

bool GeraQrCode(const QString& ArquivoCsv, int registros) {
    makeFreshFolder(pastaSimbolos());
    checkReadable(ArquivoCsv);

    ProgressView& view = progress();
    view.setSymbolVisible(ProgressView::Symbol::DataMatrix, false);
    view.setSymbolVisible(ProgressView::Symbol::QrCode, true);

    const BuildPlan plan{SymbolKind::QrCode, ProgressView::Symbol::QrCode, &textoQrCode, false};
    if (const platform::Result<> built = buildAll(plan, ArquivoCsv, registros); !built) {
        platform::showError(built.error());
        return false;
    }
    return true;
}

bool GeraDataMatrixAR(const QString& ArquivoCsv, int registros) {
    const QString folder = pastaSimbolos();
    makeFreshFolder(folder);
    if (!platform::isFolder(folder)) {
        platform::showError(kFolderNotCreated);
        requestProgramEnd(EndStatus::NothingPrinted);
        return false;
    }
    checkReadable(ArquivoCsv);

    const BuildPlan plan{SymbolKind::DataMatrix, ProgressView::Symbol::DataMatrix,
                         &textoDataMatrixAR, false};
    if (const platform::Result<> built = buildAll(plan, ArquivoCsv, registros); !built) {
        platform::showError(built.error());
        requestProgramEnd(EndStatus::NothingPrinted);
        return false;
    }
    return true;
}

}  // namespace qlk::engine
