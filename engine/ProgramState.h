#pragma once

#include <QString>

namespace qlk::engine {

// The printing page's controls as they are when a print starts, saved or
// not: the print's context carries them to the print engine and the fill
// handlers.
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

}  // namespace qlk::engine
