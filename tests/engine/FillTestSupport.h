#pragma once

// What the fill-handler and template tests share: a label data set written
// from a few named values per row, the print's context each test sets, and
// a small symbol bitmap.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>
#include <zint.h>

#include <QDir>

#include "engine/FillHandlers.h"
#include "engine/LabelDataSet.h"
#include "engine/PrintContext.h"
#include "engine/Settings.h"
#include "platform/Http.h"
#include "report/DataSource.h"
#include "report/ReportObject.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine::testing {

using Linha = QMap<QString, QString>;

// Writes ImpQlk.csv into the installation with one row per map (columns not
// named stay empty) and opens a data source on it.
inline void escreveDataSet(const test::TempInstall& install, const QList<Linha>& linhas,
                           report::DataSource& dados) {
    const QStringList nomes = nomesColunasLista();
    QByteArray csv;
    for (const Linha& linha : linhas) {
        for (const QString& nome : nomes)
            csv += linha.value(nome).toUtf8() + ';';
        csv += "\r\n";
    }
    install.writeFile(QStringLiteral("ImpQlk.csv"), csv);
    dados = report::DataSource(nomes);
    dados.open(install.path(QStringLiteral("ImpQlk.csv")));
}

// A Data Matrix picture of `dados` with `modulo` pixels per module and the
// 4-pixel white margin, as the symbol builders write them.
inline QImage dataMatrix(const QByteArray& dados, int modulo = 5) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_DATAMATRIX;
    s->input_mode = DATA_MODE;
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(dados.constData()),
                    static_cast<int>(dados.size()));
    const int margem = 4;
    QImage img(s->width * modulo + 2 * margem, s->rows * modulo + 2 * margem, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int r = 0; r < s->rows; ++r) {
        for (int c = 0; c < s->width; ++c) {
            if ((s->encoded_data[r][c >> 3] >> (c & 7)) & 1) {
                for (int dy = 0; dy < modulo; ++dy)
                    for (int dx = 0; dx < modulo; ++dx)
                        img.setPixel(margem + c * modulo + dx, margem + r * modulo + dy,
                                     qRgb(0, 0, 0));
            }
        }
    }
    ZBarcode_Delete(s);
    return img;
}

inline QByteArray bytesDaImagem(const QImage& img, const char* formato) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, formato);
    return bytes;
}

// Runs the named handler once on `view` for the record `dados` stands on,
// in a print of context `contexto`.
inline void preenche(const QString& manipulador, report::DataSource& dados,
                     report::ReportObject& view, const PrintContext& contexto) {
    const report::FillHandler handler = criaManipulador(manipulador, dados, contexto);
    QStringList memo = view.text();
    handler(memo, view);
}

// The download server of customer logos on 127.0.0.1, with a short wait so
// that a test of a missing logo stays quick. Routes are added before start().
class ServidorDeLogos {
public:
    ~ServidorDeLogos() {
        platform::HttpClient::setDefaultWaitLimit(platform::HttpClient::standardWaitLimit);
    }
    void entrega(const std::string& caminho, const QImage& logo) {
        const std::string png = bytesDaImagem(logo, "PNG").toStdString();
        server.server().Post(caminho,
                             [png](const auto&, auto& res) { res.set_content(png, "image/png"); });
    }
    void start() {
        server.start();
        GravaIni("URLs", "UrlSite", server.url(""));
        platform::HttpClient::setDefaultWaitLimit(std::chrono::milliseconds(2000));
    }
    std::vector<std::string> pedidos() const {
        std::vector<std::string> paths;
        for (const auto& s : server.seen())
            paths.push_back(s.path);
        return paths;
    }

    test::HttpTestServer server;
};

// The installation, the print's context and the data set of one test, with
// small helpers to draw an object once.
class FillFixture : public ::testing::Test {
protected:
    FillFixture() {
        QDir().mkpath(install.path("img"));
        QDir().mkpath(install.path("TempDM"));
    }

    void registros(const QList<Linha>& linhas) { escreveDataSet(install, linhas, dados); }
    void registro(const Linha& linha) { registros({linha}); }

    report::ReportObject texto(const QString& nome) {
        report::ReportObject o(report::ObjectKind::Text, nome);
        o.setTemplateText({QStringLiteral("[des_nom]")});
        o.setHeight(40);
        o.setFontSize(10);
        return o;
    }
    report::ReportObject imagem(const QString& nome) {
        return report::ReportObject(report::ObjectKind::Picture, nome);
    }

    // One drawing of a copy of `view`, with the handler's changes (moves too).
    report::ReportObject desenha(const QString& manipulador, report::ReportObject view) {
        preenche(manipulador, dados, view, contexto);
        return view;
    }

    QImage gravaImagem(const QString& relativo, QColor cor, QSize tamanho = {20, 10}) {
        QImage img(tamanho, QImage::Format_RGB32);
        img.fill(cor);
        install.writeFile(relativo, bytesDaImagem(img, "PNG"));
        return img;
    }

    test::TempInstall install;
    // A print's context as a fresh installation gives it; each test sets
    // what it needs.
    PrintContext contexto;
    report::DataSource dados;
};

}  // namespace qlk::engine::testing
