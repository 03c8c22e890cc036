#pragma once

#include <QString>
#include <functional>

namespace qlk::engine {

// Program-wide values: one value each for the whole program, mirrored from
// the settings (written by the settings pages) or taken from the command line
// (written by start-up).
inline bool ImpDiretoZebra = false;  // print on the label printer without preview
inline bool ImpDiretoLaser = false;  // print on the sheet printer without preview
inline bool ImprimeData = false;
inline bool ImprimePeso = false;
inline bool NovosModelos = true;
inline bool NovosModelos2 = false;
inline bool DecContInt4Folha = false;
inline bool NaoVerificarAtualizacoes = false;
inline bool Offline = false;  // command line "OFFLINE": no downloads of symbols and logos
inline bool EmMassa = false;  // bulk mode: job keys are not checked

// The printing page's controls as they are at the moment of reading, saved
// or not: the print engine and the fill handlers read them while they work.
struct PrintOptions {
    QString impressoraZebra;  // label printer choice (an installed printer or the PDF choice)
    QString impressoraLaser;  // sheet printer choice
    // The printer the settings named for a side whose list could not select
    // it (not installed: the choice is then empty), for the messages.
    QString impressoraZebraGuardada;
    QString impressoraLaserGuardada;
    int orientacaoZebra = 0;            // 0 "Retrato", 1 "Paisagem"
    QString caminhoPdf;                 // the PDF folder
    bool abrirPdf = false;              // chkOpenPDF
    bool impressoAntes = false;         // chkImpressoAntes: ask before printing the same job again
    bool naoItensDanfe = false;         // chkNaoItensDanfe
    bool numerarImpressao = false;      // chkNumerarImpressao
    bool codBarDecCont = false;         // chkCodBarDecCont
    bool imprimirPostadora = false;     // chkImprimirPostadora
    bool naoImprimirPodeAbrir = false;  // chkNaoImprimirPodeAbrir
    bool paginar = true;                // chkPaginar
    int quantidade = 200;               // spnQtde
};

// The pseudo printer that sends a side's output into PDF files.
inline const QString kSalvarEmPdf = QStringLiteral("SALVAR EM ARQUIVO PDF");

// Where the live options come from: the main window installs its printing
// page; tests install their own values.
using PrintOptionsSource = std::function<PrintOptions()>;
void setPrintOptionsSource(PrintOptionsSource fonte);
PrintOptions currentPrintOptions();

}  // namespace qlk::engine
