#pragma once

// The pieces the fill handlers share: reading the record, byte cuts, and the
// rules that several handlers apply with small differences (customer logo,
// symbol bitmap, recipient block, service line, closing note). Each difference
// is a parameter, so the handlers read as their rule tables and nothing else.

#include "engine/PrintContext.h"
#include "report/DataSource.h"
#include "report/ReportObject.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>

namespace qlk::engine::fill {

// The record the data set stands on while an object is drawn.
class CurrentRow {
public:
    explicit CurrentRow(const report::DataSource& dados) : dados_(dados) {}
    QString operator()(const char* coluna) const { return dados_.value(QLatin1String(coluna)); }
    QString operator()(const QString& coluna) const { return dados_.value(coluna); }

private:
    const report::DataSource& dados_;
};

// What one fill event sees: the record and the context of the print, taken
// when the print started (the settings, the printing page's options).
struct FillEvent {
    CurrentRow registro;
    const PrintContext& contexto;
};

// The numbers the rules move and size objects by (down 5, height 50, left 4,
// down 36) are screen pixels of the designer the templates were first drawn
// in, 96 to the inch; in the template unit (0.1 mm) a pixel is 2.646 units.
// Every such number goes through here, so that "height 50" holds two lines of
// 8 points (13.2 mm) as it did on the screen; so do the print settings'
// margins and the label kinds' left position 50, which share that scale.
int emUnidades(int pixels);

// Texts. Lengths and cuts count bytes of the UTF-8 text; a cut through a
// character leaves a replacement character, as the data set itself does.
QString primeirosBytes(const QString& texto, int bytes);
QString bytesDe(const QString& texto, int primeiro, int ultimo);  // 1-based, inclusive
int tamanhoEmBytes(const QString& texto);
// Nothing but blanks and control characters.
bool ehBranco(const QString& texto);
// The recipient's CEP without the hyphen a job may write it with
// ("04567-890" gives "04567890"). The lines that cut the CEP into its first
// five and last three digits cut this; the data set keeps what the job wrote.
QString cepDestino(const CurrentRow& r);

// Where the program keeps what the rules load.
QString pastaImagens();  // <program folder>img/
QString caminhoSimbolo(const QString& ectReg);
QString caminhoAssinatura();

// The symbol bitmap of the record, loaded only when the tracking code is a
// usable file name. The caller empties the picture first where it must.
void carregaSimbolo(report::ReportObject& view, const QString& ectReg);

// Loads img/<nome> when the name is usable and the file is there; true when
// a picture was loaded.
bool carregaImagem(report::ReportObject& view, const QString& nome);

// How a handler fetches a customer logo that is not in img/ yet.
enum class LogoSource {
    LogoFolder,  // empty URL: the customer-logo folder, extension lower-cased
    SiteUrl,     // UrlSite + "/qlk/logo_usr/" + the name as stored
};
struct LogoFetch {
    LogoSource origem;
    bool respeitaOffline;        // no request at all when started OFFLINE
    bool esvaziaSeInutilizavel;  // a blank or unusable name empties the picture
};
// `offline`: the print's context says the program started OFFLINE.
void carregaLogoCliente(report::ReportObject& view, const QString& usrLogo, LogoFetch forma,
                        bool offline);

// The recipient's name and care-of lines: the first `bytesNome` bytes of the
// name (trimmed when asked) and, when des_acd is not blank, its first
// `bytesAcd` bytes upper-cased and trimmed (or only upper-cased).
struct NameLines {
    int bytesNome;  // 0: the whole name
    bool aparaNome;
    int bytesAcd;  // 0: the whole text
    bool aparaAcd;
};
QStringList linhasNome(const CurrentRow& r, NameLines forma);

// The street, complement and district: one line "log cpl - brr" (or "log brr"
// without a complement), or two lines "log" and "cpl - brr" (or "brr").
enum class AddressLines { OneLine, TwoLines };
QStringList linhasEndereco(const CurrentRow& r, AddressLines forma);

// The service line "lblservico". The two label handlers differ only in what a
// record without a service kind does to the look of the line.
struct ServiceLine {
    double fonteSemTipo;
    bool ajustaQuebraEAltura;  // word wrap on and height 50 as well
};
void linhaServico(report::ReportObject& view, const CurrentRow& r, ServiceLine forma);

// The closing note "Fechamento": shown for printed matter and the registered
// direct-mail services unless the printing page says not to.
void notaFechamento(report::ReportObject& view, const FillEvent& e);

// The day, as the labels print it.
QString linhaData();

// The invoice test shared by the labels and the content declarations.
bool imprimeNotaFiscal(const FillEvent& e);

// The declarations' line "+ N itens não listados: Qtd … Valor R$ … Peso … kg"
// ("txtCttAlemNN", under the rows of items 1 to NN): the count and sums of
// the items after those rows, hidden when every item has its row.
// The postal label rules apply it, so that the declarations and the invoice
// labels that list some of the 35 items print what adds up to their totals.
void linhaDosItensNaoListados(const FillEvent& e, report::ReportObject& View);

// A rule table: each row names the objects it applies to and what it does.
// The handler applies every row whose name matches, top to bottom.
enum class NameMatch {
    Exact,     // the exact name
    AnyCase,   // the name lower-cased (ASCII letters) equals the rule's name
    Contains,  // the name contains the rule's name
};
struct ObjectRule {
    NameMatch match;
    QStringList nomes;
    std::function<void(const FillEvent&, report::ReportObject&)> aplica;
};
bool matches(const ObjectRule& regra, const QString& nome);
void aplicaRegras(std::span<const ObjectRule> regras, const FillEvent& e,
                  report::ReportObject& view);

// The handlers themselves, one event each (FillHandlers.h binds them to a
// report's data source).
void ECT4FolhaEnterRect(const FillEvent& e, report::ReportObject& View);
void ZebraEnterRect(const FillEvent& e, report::ReportObject& View);
void AREnterRect(const FillEvent& e, report::ReportObject& View);
void ARDataMatrixEnterRect(const FillEvent& e, report::ReportObject& View);
void DiscConteudoEnterRect(const FillEvent& e, report::ReportObject& View);
void NelkEnterRect(const FillEvent& e, report::ReportObject& View);

}  // namespace qlk::engine::fill
