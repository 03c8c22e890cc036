/*
 * Shared helpers for the fill routines: byte-based text cutting in UTF-8, name, address and
 * service lines built from record fields, and loading of symbols, images and customer logos from
 * the program folder, downloading a missing logo. aplicaRegras matches each ObjectRule against the
 * object's name and runs every match in order, so the handlers' tables stay plain data.
 */
#include "engine/FillRules.h"

#include "engine/Downloads.h"
#include "engine/Symbols.h"
#include "engine/TextHelpers.h"
#include "engine/Urls.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "report/Units.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace qlk::engine::fill {

// Converts designer pixels at 96 per inch into report units; for example, 96 pixels give
// report::kUnitsPerInch. The clamp to half the int range keeps qRound within int.
int emUnidades(int pixels) {
    constexpr double kPixelsPorPolegada = 96.0;
    // Hand-edited settings may hold any integer: the result stays an int.
    const double unidades = pixels * report::kUnitsPerInch / kPixelsPorPolegada;
    return qRound(std::clamp(unidades, double(INT_MIN / 2), double(INT_MAX / 2)));
}

// Counts UTF-8 bytes, not characters, so an accented letter uses two of the allowed bytes.
QString primeirosBytes(const QString& texto, int bytes) {
    const QByteArray utf8 = texto.toUtf8();
    if (utf8.size() <= bytes)
        return texto;
    return QString::fromUtf8(utf8.left(bytes));
}

// Positions are one-based and inclusive bytes; for example, bytesDe("04567890", 6, 8) is "890". A
// start past the end or a reversed range gives an empty string, and mid cuts an end past the end.
QString bytesDe(const QString& texto, int primeiro, int ultimo) {
    const QByteArray utf8 = texto.toUtf8();
    if (primeiro > utf8.size() || ultimo < primeiro)
        return {};
    return QString::fromUtf8(utf8.mid(primeiro - 1, ultimo - primeiro + 1));
}

int tamanhoEmBytes(const QString& texto) {
    return static_cast<int>(texto.toUtf8().size());
}

bool ehBranco(const QString& texto) {
    return trimControls(texto).isEmpty();
}

// Without the hyphen, positions 1–5 and 6–8 hold the same digits whether or not the job wrote it.
QString cepDestino(const CurrentRow& r) {
    return r("des_cep").remove(QLatin1Char('-'));
}

QString pastaImagens() {
    return platform::programFolder() + QStringLiteral("img/");
}

QString caminhoSimbolo(const QString& ectReg) {
    return pastaSimbolos() + QLatin1Char('/') + ectReg + QStringLiteral(".bmp");
}

QString caminhoAssinatura() {
    return platform::programFolder() + QStringLiteral("img/assinaturas/assinatura.jpg");
}

// A blank or path-like tracking code leaves the picture untouched; the bitmap path is used without
// checking that the file exists.
void carregaSimbolo(report::ReportObject& view, const QString& ectReg) {
    // A tracking code is job data: one that could reach outside TempDM is
    // never turned into a path.
    if (ehBranco(ectReg) || !nomeDeArquivoSeguro(ectReg))
        return;
    view.loadPicture(caminhoSimbolo(ectReg));
}

bool carregaImagem(report::ReportObject& view, const QString& nome) {
    if (nome.isEmpty() || !nomeDeArquivoSeguro(nome))
        return false;
    const QString caminho = pastaImagens() + nome;
    // True only when the file exists under img/ and loadPicture reports success.
    return platform::pathExists(caminho) && view.loadPicture(caminho);
}

void carregaLogoCliente(report::ReportObject& view, const QString& usrLogo, LogoFetch forma,
                        bool offline) {
    // Order of steps: an unusable name clears the picture only if the fetch form says so; a local
    // file wins; offline prints skip the download when the form respects offline; otherwise the
    // logo is downloaded into img/ and loaded once more.
    if (ehBranco(usrLogo) || !nomeDeArquivoSeguro(usrLogo)) {
        if (forma.esvaziaSeInutilizavel)
            view.clearPicture();
        return;
    }
    if (carregaImagem(view, usrLogo))
        return;
    if (forma.respeitaOffline && offline)
        return;
    // Nothing is remembered between records: a logo the server does not
    // have is asked for again the next time a label needs it.
    if (forma.origem == LogoSource::LogoFolder) {
        // An empty URL makes BaixarLogo ask the customer-logo folder with a lower-case extension;
        // the site-URL branch asks for the name as it is.
        BaixarLogo(usrLogo, QString(), usrLogo);
    } else {
        BaixarLogo(usrLogo, UrlSite() + QStringLiteral("/qlk/logo_usr/"));
    }
    carregaImagem(view, usrLogo);
}

// A byte limit of 0 or less keeps the text whole. des_acd becomes a second, upper-cased line only
// when it holds more than control characters.
QStringList linhasNome(const CurrentRow& r, NameLines forma) {
    const auto corta = [](const QString& texto, int bytes) {
        return bytes > 0 ? primeirosBytes(texto, bytes) : texto;
    };
    QStringList linhas;
    const QString nome = corta(r("des_nom"), forma.bytesNome);
    linhas << (forma.aparaNome ? trimControls(nome) : nome);
    const QString acd = r("des_acd");
    if (!ehBranco(acd)) {
        const QString cuidados = upperPortuguese(corta(acd, forma.bytesAcd));
        linhas << (forma.aparaAcd ? trimControls(cuidados) : cuidados);
    }
    return linhas;
}

QStringList linhasEndereco(const CurrentRow& r, AddressLines forma) {
    const QString log = r("des_log");
    const QString cpl = r("des_cpl");
    const QString brr = r("des_brr");
    // An empty complement drops the " - " separator; for example, log "Rua A, 10", cpl "" and brr
    // "Centro" give "Rua A, 10 Centro" on one line.
    const QString resto = cpl.isEmpty() ? brr : cpl + QStringLiteral(" - ") + brr;
    if (forma == AddressLines::OneLine)
        return {log + QLatin1Char(' ') + resto};
    return {log, resto};
}

void linhaServico(report::ReportObject& view, const CurrentRow& r, ServiceLine forma) {
    view.clearText();
    const QString descricao = r("ser_dsc");
    // ctt_cbo "0" prefixes the service code and forces visibility. The size rule below can still
    // replace the font set here.
    if (r("ctt_cbo") == QLatin1String("0")) {
        view.addLine(r("ect_srv") + QStringLiteral(" - ") + descricao);
        view.setVisible(true);
        view.setFontSize(forma.fonteSemTipo);
        if (forma.ajustaQuebraEAltura) {
            view.setWordWrap(true);
            view.setHeight(emUnidades(50));
        }
    } else {
        view.addLine(descricao);
    }
    // A long service name takes a smaller type; a short one sits a little
    // lower, centred on the symbol beside it.
    if (tamanhoEmBytes(trimControls(descricao)) >= 12) {
        view.setFontSize(9);
    } else {
        // Descriptions under 12 bytes after trimming move 5 designer pixels down from the object's
        // current top.
        view.setTop(view.top() + emUnidades(5));
    }
}

void notaFechamento(report::ReportObject& view, const FillEvent& e) {
    // Hidden by default. Shown only when the option does not suppress it and either the
    // description contains "Impresso" or ect_srv contains one of the listed codes as a substring.
    view.setVisible(false);
    view.setText(QStringLiteral("Fechamento Autorizado. Pode Ser Aberto Pelos Correios"));
    if (e.contexto.options.naoImprimirPodeAbrir)
        return;
    static const QStringList servicosFechamento = {
        QStringLiteral("14770"), QStringLiteral("14761"), QStringLiteral("14591"),
        QStringLiteral("14575"), QStringLiteral("14753"), QStringLiteral("14745")};
    const QString servico = e.registro("ect_srv");
    bool mostra = e.registro("ser_dsc").contains(QLatin1String("Impresso"));
    for (const QString& codigo : servicosFechamento)
        mostra = mostra || servico.contains(codigo);
    view.setVisible(mostra);
}

QString linhaData() {
    return platform::now().date().toString(QStringLiteral("dd/MM/yyyy"));
}

bool imprimeNotaFiscal(const FillEvent& e) {
    return e.contexto.options.codBarDecCont && !e.registro("not_num").isEmpty();
}

// AnyCase lowers ASCII letters only, so a rule's names must be written in lower case. Contains
// tests each name as a substring of the object's name.
bool matches(const ObjectRule& regra, const QString& nome) {
    switch (regra.match) {
        case NameMatch::Exact:
            return regra.nomes.contains(nome);
        case NameMatch::AnyCase: {
            QString minusculo = nome;
            for (QChar& c : minusculo) {
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    c = QChar(c.unicode() - 'A' + 'a');
            }
            return regra.nomes.contains(minusculo);
        }
        case NameMatch::Contains:
            for (const QString& parte : regra.nomes) {
                if (nome.contains(parte))
                    return true;
            }
            return false;
    }
    return false;
}

void aplicaRegras(std::span<const ObjectRule> regras, const FillEvent& e,
                  report::ReportObject& view) {
    for (const ObjectRule& regra : regras) {
        if (matches(regra, view.name()))
            regra.aplica(e, view);
    }
}

}  // namespace qlk::engine::fill
