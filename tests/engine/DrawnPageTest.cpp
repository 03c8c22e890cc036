#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/PrintKinds.h"
#include "report/Report.h"
#include "report/Units.h"
#include "tests/engine/PrintedJobs.h"

// What a person sees on the printed page: every kind's test job at the
// longest lengths, printed into PDF through the print engine and rasterised
// twice, once whole and once without its text. A word of the PDF's text layer
// is seen when the two pictures differ under it across its whole width and
// height (text cut at its frame's edge, or under a picture, leaves no
// difference there) and when nothing but its own type is drawn in its middle
// (bars, rules or other text across it).

namespace qlk::engine {
namespace {

using testing::Caixa;
using testing::executa;

constexpr int kDpi = 150;

struct Palavra {
    QRectF caixa;  // points, from the page's top left corner
    QString texto;
};

QList<Palavra> palavrasDaPrimeiraPagina(const QString& pdf) {
    QList<Palavra> palavras;
    QXmlStreamReader xml(executa("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"word")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QPointF de(a.value("xMin").toDouble(), a.value("yMin").toDouble());
        const QPointF ate(a.value("xMax").toDouble(), a.value("yMax").toDouble());
        palavras.append({QRectF(de, ate), xml.readElementText()});
    }
    return palavras;
}

// The first page in grey, without smoothing so that both pictures agree
// pixel for pixel wherever the text is not.
QImage rasteriza(const QString& pdf, bool semTexto, const QString& destino) {
    QStringList args = {"-q",
                        "-dNOPAUSE",
                        "-dBATCH",
                        "-dSAFER",
                        "-sDEVICE=pnggray",
                        QStringLiteral("-r%1").arg(kDpi),
                        "-dTextAlphaBits=1",
                        "-dGraphicsAlphaBits=1",
                        "-dFirstPage=1",
                        "-dLastPage=1",
                        "-sOutputFile=" + destino};
    if (semTexto)
        args << "-dFILTERTEXT";
    args << pdf;
    executa("gs", args);
    return QImage(destino).convertToFormat(QImage::Format_Grayscale8);
}

// What is wrong with a word as drawn; empty when it reads whole.
QString defeito(const Palavra& p, const QImage& inteira, const QImage& fundo) {
    const double k = kDpi / 72.0;
    const QRect r =
        QRectF(p.caixa.x() * k, p.caixa.y() * k, p.caixa.width() * k, p.caixa.height() * k)
            .toAlignedRect()
            .intersected(inteira.rect());
    if (r.width() < 2 || r.height() < 2)
        return QStringLiteral("off the page");
    // The type's own ink: where the page differs from the page without text.
    int esquerda = r.right() + 1, direita = r.left() - 1, topo = r.bottom() + 1, base = r.top() - 1;
    // In the word's middle band (clear of the rules it may stand on), what
    // else is drawn: pixels of the page without text that differ from its
    // ground there.
    const int meioDe = r.top() + r.height() * 35 / 100;
    const int meioAte = r.top() + r.height() * 75 / 100;
    int claros = 0, escuros = 0;
    for (int y = meioDe; y <= meioAte; ++y) {
        const uchar* f = fundo.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            (f[x] < 128 ? escuros : claros) += 1;
    }
    const bool chaoEscuro = escuros > claros;
    const int outros = chaoEscuro ? claros : escuros;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* a = inteira.constScanLine(y);
        const uchar* f = fundo.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (std::abs(int(a[x]) - int(f[x])) < 96)
                continue;
            esquerda = std::min(esquerda, x);
            direita = std::max(direita, x);
            topo = std::min(topo, y);
            base = std::max(base, y);
        }
    }
    if (direita < esquerda)
        return QStringLiteral("no ink (cut off or covered)");
    const int letras = int(p.texto.size());
    if (letras >= 3 && direita < r.left() + r.width() * 70 / 100)
        return QStringLiteral("cut at the side");
    // A right-aligned figure wider than its cell loses its first digit to
    // the cell's left edge: the ink then begins a letter's width in, or,
    // when the figure runs into the cell before it (and the text layer
    // makes one word of both), leaves a letter's width blank inside.
    const int letra = 1 + r.width() * 6 / (10 * std::max(letras, 1));
    if (letras >= 3 && p.texto.at(0).isLetterOrNumber() && esquerda > r.left() + letra)
        return QStringLiteral("cut at the start");
    int branco = 0, maiorBranco = 0;
    for (int x = esquerda; x <= direita; ++x) {
        bool tinta = false;
        for (int y = r.top(); y <= r.bottom() && !tinta; ++y)
            tinta =
                std::abs(int(inteira.constScanLine(y)[x]) - int(fundo.constScanLine(y)[x])) >= 96;
        branco = tinta ? 0 : branco + 1;
        maiorBranco = std::max(maiorBranco, branco);
    }
    // (Two narrow digits, "11", stand more than half a letter apart.)
    if (letras >= 3 && maiorBranco > 1 + r.width() / letras)
        return QStringLiteral("a letter missing inside");
    // A rule across the word (most of its height, not the frame it starts
    // at): the text runs out of its cell into the next.
    for (int x = r.left() + 2; !chaoEscuro && x < r.right() - 1; ++x) {
        int escuro = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            escuro += fundo.constScanLine(y)[x] < 128 ? 1 : 0;
        if (escuro * 4 >= r.height() * 3)
            return QStringLiteral("across a rule");
    }
    const int area = r.width() * (meioAte - meioDe + 1);
    if (outros * 100 > area * 8)
        return QStringLiteral("drawn over");
    // Rules and dashes stand at one height: only letters and digits tell
    // where the line's type begins and ends.
    if (!p.texto.contains(QRegularExpression(QStringLiteral("[[:alnum:]]"))))
        return {};
    if (base < r.top() + r.height() * 62 / 100)
        return QStringLiteral("cut at the bottom");
    if (topo > r.top() + r.height() * 50 / 100)
        return QStringLiteral("cut at the top");
    return {};
}

// Words of different lines that share their place.
QStringList sobrepostas(const QList<Palavra>& palavras) {
    QStringList achadas;
    for (qsizetype i = 0; i < palavras.size(); ++i) {
        for (qsizetype j = i + 1; j < palavras.size(); ++j) {
            const QRectF a = palavras[i].caixa;
            const QRectF b = palavras[j].caixa;
            const QRectF comum = a.intersected(b);
            if (comum.isEmpty())
                continue;
            const double menor = std::min(a.width() * a.height(), b.width() * b.height());
            if (comum.width() * comum.height() > menor * 0.3)
                achadas << palavras[i].texto + " / " + palavras[j].texto;
        }
    }
    return achadas;
}

// Where the page puts what its layout draws, in points from the page's top
// left corner (what pdftotext gives its word boxes in).
struct Pagina {
    QTransform deUnidades;
    bool deitada = false;  // the layout is drawn a quarter turn round

    explicit Pagina(const report::PageFormat& formato) {
        const double k = 72.0 / report::kUnitsPerInch;
        deUnidades = QTransform::fromScale(k, k) * formato.placement(72.0);
        deitada = std::abs(deUnidades.m12()) > std::abs(deUnidades.m11());
    }
    QRectF emPontos(const QRect& r) const { return deUnidades.mapRect(QRectF(r)); }
};

// The part of a word's box that its letters fill: from the top of the
// capitals to the baseline (pdftotext's box runs from the font's ascent to
// its descent), less the letters' side bearings.
QRectF corpoDa(const Palavra& p, const Pagina& pagina) {
    const QRectF c = p.caixa;
    if (pagina.deitada) {  // the letters' tops face the page's right edge
        const double lado = c.width() * 0.1;
        return QRectF(c.x() + c.width() * 0.19, c.y() + lado, c.width() * 0.64,
                      c.height() - 2 * lado);
    }
    const double lado = c.height() * 0.1;
    return QRectF(c.x() + lado, c.y() + c.height() * 0.17, c.width() - 2 * lado, c.height() * 0.64);
}

QStringList palavrasDo(const report::DrawItem& item) {
    return item.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool textoVisivel(const report::DrawItem& item) {
    return item.kind == report::ObjectKind::Text && !item.text.trimmed().isEmpty() &&
           item.look->colour != item.look->fill;
}

// What the layout draws against what the page shows: every word of every
// text must stand on the page inside its object's rectangle (the rest is
// cut off: a line wholly outside is not even in the text layer, one that
// crosses the edge is cut through its letters), and no rule (a line, a box's
// or a frame's edge) may cross the letters of a word.
QStringList foraDoQuadro(const QList<Palavra>& palavras, const report::PreparedPage& pagina,
                         const Pagina& onde) {
    constexpr double kFolga = 0.6;  // points: the layout's units are whole
    QStringList achadas;
    struct Regra {
        QRectF onde;
        QString de;  // the object that draws it
    };
    std::vector<Regra> regras;
    for (const report::DrawItem& item : pagina.items) {
        const report::Appearance& look = *item.look;
        const QRectF r = onde.emPontos(item.rect);
        const double w =
            std::max(0.3, onde.deUnidades.map(QLineF(0, 0, look.lineWidth, 0)).length());
        if (item.kind == report::ObjectKind::Line) {
            regras.push_back({r.adjusted(-w / 2, -w / 2, w / 2, w / 2), item.name});
        } else if ((item.kind == report::ObjectKind::Box && look.lineWidth > 0) ||
                   (item.kind != report::ObjectKind::Barcode && look.frame)) {
            regras.push_back({QRectF(r.left(), r.top(), r.width(), w), item.name});
            regras.push_back({QRectF(r.left(), r.bottom() - w, r.width(), w), item.name});
            regras.push_back({QRectF(r.left(), r.top(), w, r.height()), item.name});
            regras.push_back({QRectF(r.right() - w, r.top(), w, r.height()), item.name});
        }
    }
    // Each page word goes to the text it belongs to: one that holds it and
    // whose rectangle holds its letters; failing that, the nearest text that
    // holds it, whose rectangle then cuts it.
    std::vector<int> faltam;  // per text item: its words not on the page
    for (const report::DrawItem& item : pagina.items)
        faltam.push_back(textoVisivel(item) ? int(palavrasDo(item).size()) : 0);
    for (const Palavra& p : palavras) {
        const QRectF corpo = corpoDa(p, onde);
        int dentro = -1, perto = -1;
        double menor = 1e9;
        for (int i = 0; i < int(pagina.items.size()); ++i) {
            const report::DrawItem& item = pagina.items[i];
            if (!textoVisivel(item) || !palavrasDo(item).contains(p.texto))
                continue;
            const QRectF r = onde.emPontos(item.rect).adjusted(-kFolga, -kFolga, kFolga, kFolga);
            if (r.contains(corpo) && (dentro < 0 || faltam[i] > faltam[dentro]))
                dentro = i;
            const QPointF d = r.center() - corpo.center();
            const double distancia = std::hypot(d.x(), d.y());
            if (distancia < menor) {
                menor = distancia;
                perto = i;
            }
        }
        if (dentro >= 0) {
            faltam[dentro] -= 1;
        } else if (perto >= 0) {
            achadas << "\"" + p.texto + "\" outside its frame (" + pagina.items[perto].name + ")";
            faltam[perto] -= 1;
        }
        for (const Regra& regra : regras) {
            if (regra.onde.intersects(corpo)) {
                achadas << "\"" + p.texto + "\" under a rule (" + regra.de + ")";
                break;
            }
        }
    }
    for (int i = 0; i < int(pagina.items.size()); ++i) {
        if (faltam[i] > 0) {
            achadas << QStringLiteral("%1 of %2 words of %3 not on the page")
                           .arg(faltam[i])
                           .arg(palavrasDo(pagina.items[i]).size())
                           .arg(pagina.items[i].name);
        }
    }
    return achadas;
}

// The type size the page draws a text item at, in points: its own size at
// the scale the page puts the layout on the paper.
double tamanhoDesenhado(const report::DrawItem& item, const report::PageFormat& formato) {
    const QTransform t = formato.placement(report::kUnitsPerInch);
    const double escala = std::hypot(t.m11(), t.m12());
    return item.look->fontSize * escala;
}

// The records of the simplified invoice labels besides the long one: the
// invoice at its longest (tax documents, value, 35 items), and the minimal
// record without invoice number, series and date.
enum class Nota { Longa, Cheia, Minima };

struct Variante {
    Caixa caixa;
    bool modelos;              // NovosModelos
    bool data;                 // ImprimeData
    bool itensNaNota = true;   // the invoice's items on the label (chkNaoItensDanfe off)
    bool declaracao4 = false;  // DecContInt4Folha
    // The rows and marks that only some fields and settings bring onto the
    // labels: the second model (NovosModelos2 alone) with its posting
    // agency's row, the posting agency under the observations
    // (chkImprimirPostadora), the franking mark of letters and printed matter
    // (the franking setting), the marketplace's templates and rows (column
    // mlivre), and a recipient without a care-of line, whose block the
    // label rules set in larger type.
    bool modelos2 = false;
    bool postadora = false;
    bool chancela = false;
    bool mercado = false;
    bool semAoCuidado = false;
    // Three observation lines at their longest, the posting agency's name
    // at its longest, and no RFID index, so that a neighbour address
    // (`vizinho`) moves the recipient block down its strip.
    bool observacoes = false;
    bool vizinho = false;
    // The longest name and care-of line the labels without a new model
    // print (they cut both to 50 and 48 bytes), in wide capitals.
    bool nomeLargo = false;
    int itens = 35;  // the declarations' items, at their longest
    Nota nota = Nota::Longa;
};

std::string nomeDa(const Variante& v) {
    return std::string(v.caixa == Caixa::Alta ? "capitals" : "mixed case") +
           (v.modelos ? ", new models" : ", no model") + (v.modelos2 ? ", second model" : "") +
           (v.data ? ", date" : ", no date") + (v.itensNaNota ? "" : ", no invoice items") +
           (v.declaracao4 ? ", D4" : "") + (v.postadora ? ", posting agency" : "") +
           (v.chancela ? ", franking" : "") + (v.mercado ? ", marketplace" : "") +
           (v.semAoCuidado ? ", no care-of line" : "") +
           (v.observacoes ? ", longest observations" : "") + (v.vizinho ? ", neighbour" : "") +
           (v.nomeLargo ? ", wide 70-character name" : "") +
           (v.itens == 35 ? "" : ", " + std::to_string(v.itens) + " items") +
           (v.nota == Nota::Cheia    ? ", whole invoice"
            : v.nota == Nota::Minima ? ", minimal"
                                     : "");
}

std::string arquivoDa(int tipo, const Variante& v) {
    return "drawn" + std::to_string(tipo) + (v.caixa == Caixa::Alta ? "-caps" : "-mixed") +
           (v.modelos ? "" : "-nomodel") + (v.modelos2 ? "-m2" : "") + (v.data ? "" : "-nodate") +
           (v.itensNaNota ? "" : "-ni") + (v.declaracao4 ? "-d4" : "") +
           (v.postadora ? "-agency" : "") + (v.chancela ? "-franking" : "") +
           (v.mercado ? "-ml" : "") + (v.semAoCuidado ? "-noacd" : "") +
           (v.observacoes ? "-obs" : "") + (v.vizinho ? "-viz" : "") +
           (v.nomeLargo ? "-wide" : "") +
           (v.itens == 35 ? "" : "-" + std::to_string(v.itens) + "items") +
           (v.nota == Nota::Cheia    ? "-invoice"
            : v.nota == Nota::Minima ? "-minimal"
                                     : "") +
           ".png";
}

namespace longo {
// Observations of 40 characters (what a clerk types into each of the
// shipping system's observation lines), in capitals with accents.
const QString kObs1 = QStringLiteral("FRÁGIL - MANTER EM PÉ NÃO EMPILHAR CAIXA");
const QString kObs2 = QStringLiteral("NÃO DEIXAR COM O PORTEIRO OU NA PORTARIA");
const QString kObs3 = QStringLiteral("ENTREGAR EM HORÁRIO COMERCIAL, 8H ÀS 18H");
const QString kAgencia = QStringLiteral("AGÊNCIA DOS CORREIOS VILA OLÍMPIA SUL SP");
const QString kVizinho = QStringLiteral("No Vizinho, Rua Teste, 1500, Maximo 50 Caracteres");
// 70 characters whose first 50 bytes are wide capitals, and a care-of line
// whose first 48 are.
const QString kNome =
    QStringLiteral("WALDEMAR MAGALHAES GUIMARAES DOMINGUES MOURAO DE ALBUQUERQUE WANDERLEY");
const QString kAcd =
    QStringLiteral("A/C DO DEPARTAMENTO DE MANUTENCAO DO MUSEU WALMOR DE BRAGANCA 7");
}  // namespace longo

// The job's element `tag` set to `valor`, added when the record lacks it.
void poeCampo(QString& s, const QString& tag, const QString& valor) {
    const QRegularExpression elemento("<" + tag + ">[^<]*</" + tag + ">");
    const QString novo = "<" + tag + ">" + valor.toHtmlEscaped() + "</" + tag + ">";
    if (s.contains(elemento))
        s.replace(elemento, novo);
    else
        s.replace(QStringLiteral("</RECORD>"), novo + "</RECORD>");
}

// The long record as the variant has it.
QByteArray registroDa(const Variante& v, QByteArray xml) {
    if (v.nota == Nota::Minima)
        return testing::registroMinimo(std::move(xml));
    QString s =
        QString::fromLatin1(v.nota == Nota::Cheia ? testing::notaCheia(std::move(xml), v.caixa)
                                                  : testing::piorCaso(std::move(xml), v.caixa));
    if (v.observacoes) {
        poeCampo(s, "vol_obs1", longo::kObs1);
        poeCampo(s, "vol_obs2", longo::kObs2);
        poeCampo(s, "vol_obs3", longo::kObs3);
        poeCampo(s, "nom_acf", longo::kAgencia);
        s.remove(QRegularExpression(QStringLiteral("<rfxidx>[^<]*</rfxidx>")));
    }
    if (v.vizinho) {
        poeCampo(s, "ent_viz", "S");
        poeCampo(s, "nro_viz", longo::kVizinho);
    }
    if (v.nomeLargo) {
        poeCampo(s, "des_nom", longo::kNome);
        poeCampo(s, "des_acd", longo::kAcd);
    }
    if (v.mercado)
        s.replace(QStringLiteral("</RECORD>"), QStringLiteral("<mlivre>1</mlivre></RECORD>"));
    if (v.semAoCuidado)
        s.remove(QRegularExpression(QStringLiteral("<des_acd>[^<]*</des_acd>")));
    if (v.itens != 35)
        s = testing::comItens(s, v.itens);
    if (v.chancela) {
        // A franking holder's name that takes the mark's two lines.
        const QString titular = QStringLiteral("Comercial de Utilidades Domesticas Santa Barbara");
        s.replace(QRegularExpression(QStringLiteral("<nomechancela>[^<]*</nomechancela>")),
                  "<nomechancela>" + (v.caixa == Caixa::Alta ? titular.toUpper() : titular) +
                      "</nomechancela>");
    }
    return s.toLatin1();
}

// What a simplified invoice label must show, and show whole: its protocol,
// the tax documents, the value and the sender's CEP; the items it lists and
// the count of the others, which add up to all 35; on the minimal record the
// band's title, and a sender line without the separators of its empty parts.
QStringList faltasDaNota(int tipo, const Variante& v, const QStringList& inteiras,
                         const QString& pdf) {
    QStringList faltas;
    const auto exige = [&](const QString& palavra) {
        if (!inteiras.contains(palavra))
            faltas << palavra;
    };
    if (v.nota == Nota::Minima) {
        exige("DANFE");
        exige("SIMPLIFICADO");
        exige(testing::minimo::kCepRem);
        for (const QString& linha : testing::linhasComSeparadorSolto(
                 testing::executa("pdftotext", {"-raw", "-f", "1", "-l", "1", pdf, "-"})))
            faltas << "separators of empty parts in \"" + linha + "\"";
        return faltas;
    }
    for (const QString& palavra :
         {testing::nota::kProtocolo, testing::nota::kDocRem, testing::nota::kIeRem,
          testing::nota::kDocDes, testing::nota::kValor, testing::nota::kCepRem})
        exige(palavra);
    const bool comItens = v.itensNaNota && tipo != 40 && tipo != 43;
    if (comItens) {
        // On every label of the page the items listed and the count of the
        // others make all of them (each label carries the items' total once).
        const QString texto = inteiras.join(' ');
        const int etiquetas = int(texto.count(testing::nota::kTotalItens));
        int contados = int(texto.count(testing::nota::kValorItem));
        static const QRegularExpression resto(QStringLiteral("\\+ (\\d+) itens? não listad"));
        for (auto it = resto.globalMatch(texto); it.hasNext();)
            contados += it.next().captured(1).toInt();
        if (etiquetas == 0 || contados != testing::nota::kItens * etiquetas)
            faltas << QStringLiteral("%1 items listed or counted on %2 labels")
                          .arg(contados)
                          .arg(etiquetas);
        exige(testing::nota::kTotalItens);
    }
    return faltas;
}

// The kinds whose page carries a postal label print the record's three
// observations. Those whose label is filled by the label rules' observation
// block print the posting agency (when asked) and the date under them (the
// integrated receipts' label prints from the columns alone); the label above
// a compact declaration prints the date under its volume and weight, its
// observations standing in the declaration's box.
bool imprimeObservacoes(int tipo) {
    static const std::set<int> tipos = {1,  3,  8,  9,  10, 15, 18, 19, 22, 23,
                                        24, 25, 26, 34, 35, 41, 42, 43, 46};
    return tipos.count(tipo) != 0;
}

bool declaracaoCompacta(int tipo, const Variante& v) {
    return tipo == 18 || tipo == 24 || tipo == 26 || (tipo == 15 && v.declaracao4);
}

bool imprimePostadora(int tipo, const Variante& v) {
    static const std::set<int> tipos = {1, 9, 15, 19, 22, 23, 25, 34, 35, 41, 42, 46};
    return tipos.count(tipo) != 0 && !declaracaoCompacta(tipo, v);
}

// The words of the observations, the agency and the date that the page of
// the observations' variant does not show whole.
QStringList faltasDasObservacoes(int tipo, const Variante& v, const QStringList& inteiras) {
    QStringList faltas;
    const auto exige = [&](const QString& linha) {
        for (const QString& palavra : linha.split(' ', Qt::SkipEmptyParts)) {
            if (!inteiras.contains(palavra))
                faltas << palavra;
        }
    };
    if (!v.observacoes || !imprimeObservacoes(tipo))
        return faltas;
    for (const QString& linha : {longo::kObs1, longo::kObs2, longo::kObs3})
        exige(linha);
    if (v.postadora && imprimePostadora(tipo, v))
        exige(longo::kAgencia);
    if (v.data && (imprimePostadora(tipo, v) || declaracaoCompacta(tipo, v)))
        exige(QStringLiteral("15/12/2026"));
    faltas.removeDuplicates();
    return faltas;
}

class DrawnPage : public ::testing::TestWithParam<int>, public testing::BancadaPdf {};

TEST_P(DrawnPage, EveryWordOfTheLongRecordReadsWholeAtFivePointsOrMore) {
    const int tipo = GetParam();
    const PrintKind* kind = tipoImpressao(tipo);
    ASSERT_NE(kind, nullptr);
    std::vector<Variante> variantes;
    for (const Caixa caixa : {Caixa::Alta, Caixa::Mista})
        for (const bool modelos : {true, false})
            for (const bool data : {true, false})
                variantes.push_back({caixa, modelos, data});
    if (tipo == 15)
        variantes.push_back({Caixa::Alta, true, true, true, true});
    if (tipo == 38 || tipo == 39 || tipo == 41 || tipo == 42)
        variantes.push_back({Caixa::Alta, true, true, false});
    for (const bool modelos2 : {false, true}) {
        Variante campos{Caixa::Alta, !modelos2, true};
        campos.modelos2 = modelos2;
        campos.postadora = campos.chancela = true;
        campos.mercado = !modelos2;  // the marketplace's templates take the second model's place
        variantes.push_back(campos);
    }
    Variante semAoCuidado{Caixa::Alta, true, true};
    semAoCuidado.semAoCuidado = true;
    variantes.push_back(semAoCuidado);
    // The observations' worst case: three at their longest, the posting
    // agency and the date, with the recipient block moved down by a
    // neighbour address; and the labels without a new model, whose
    // recipient block has the name, the care-of line and the address on
    // lines of their own.
    Variante observacoes{Caixa::Alta, true, true};
    observacoes.postadora = observacoes.observacoes = observacoes.vizinho = true;
    variantes.push_back(observacoes);
    if (tipo == 15) {
        // The compact declaration four to a sheet has its own observation box.
        Variante d4 = observacoes;
        d4.declaracao4 = true;
        variantes.push_back(d4);
    }
    Variante semModelos{Caixa::Alta, false, true};
    semModelos.postadora = semModelos.observacoes = semModelos.nomeLargo = true;
    variantes.push_back(semModelos);
    Variante minimo{Caixa::Alta, true, true};
    minimo.nota = Nota::Minima;
    variantes.push_back(minimo);
    // The declarations with one item more than the compact forms' rows (the
    // record has 35): rows left empty, and the line of the items left out
    // for one item. The sums for 1, 5, 6, 20 and 35 items are the totals
    // test's.
    if (QLatin1String(kind->objeto) == QLatin1String("DiscConteudo") || tipo == 26) {
        Variante seis{Caixa::Alta, true, true};
        seis.itens = 6;
        seis.declaracao4 = tipo == 15;
        variantes.push_back(seis);
    }
    if (tipo >= 38 && tipo <= 43) {
        // The whole invoice under either model (the small labels' rules cut
        // the recipient's lines by the first alone); the minimal record,
        // whose lines the models do not change, is every kind's above.
        for (const bool modelos2 : {false, true}) {
            Variante v{Caixa::Alta, !modelos2, true};
            v.modelos2 = modelos2;
            v.nota = Nota::Cheia;
            variantes.push_back(v);
        }
    }
    configuracao.printWeight = true;
    options.numerarImpressao = true;
    for (const Variante& v : variantes) {
        SCOPED_TRACE("kind " + std::to_string(tipo) + ", " + nomeDa(v));
        configuracao.newModels = v.modelos;
        configuracao.newModels2 = v.modelos2;
        configuracao.printDate = v.data;
        configuracao.declaration4PerSheet = v.declaracao4;
        options.naoItensDanfe = !v.itensNaNota;
        options.imprimirPostadora = v.postadora;
        GravaIni("Impressao", "Chancela", v.chancela ? "1" : "0");
        const QString pdf =
            imprimeTeste(tipo, [&v](QByteArray xml) { return registroDa(v, std::move(xml)); });
        ASSERT_FALSE(pdf.isEmpty());

        const QImage inteira = rasteriza(pdf, false, install.path("inteira.png"));
        const QImage fundo = rasteriza(pdf, true, install.path("fundo.png"));
        if (qEnvironmentVariableIsSet("QLK_TEMPLATE_PNG")) {
            // For a person to look at: the page as the check saw it.
            const QString png = qEnvironmentVariable("QLK_TEMPLATE_PNG") + "/" +
                                QString::fromStdString(arquivoDa(tipo, v));
            inteira.save(png);
            QFile::remove(QString(png).replace(".png", ".pdf"));
            QFile::copy(pdf, QString(png).replace(".png", ".pdf"));
        }
        ASSERT_FALSE(inteira.isNull());
        ASSERT_EQ(inteira.size(), fundo.size());
        const QList<Palavra> palavras = palavrasDaPrimeiraPagina(pdf);
        ASSERT_FALSE(palavras.isEmpty());
        QStringList ruins;
        QStringList inteiras;  // the words that read whole
        for (const Palavra& p : palavras) {
            const QString d = defeito(p, inteira, fundo);
            if (!d.isEmpty())
                ruins << "\"" + p.texto + "\" " + d;
            else
                inteiras << p.texto;
        }
        EXPECT_TRUE(ruins.isEmpty()) << ruins.join("; ").toStdString();
        if (v.nota != Nota::Longa && tipo >= 38 && tipo <= 43) {
            const QStringList faltas = faltasDaNota(tipo, v, inteiras, pdf);
            EXPECT_TRUE(faltas.isEmpty()) << "not shown whole: " << faltas.join("; ").toStdString();
        }
        const QStringList semObservacoes = faltasDasObservacoes(tipo, v, inteiras);
        EXPECT_TRUE(semObservacoes.isEmpty())
            << "observations not shown whole: " << semObservacoes.join(' ').toStdString();
        const QStringList juntas = sobrepostas(palavras);
        EXPECT_TRUE(juntas.isEmpty()) << "on each other: " << juntas.join("; ").toStdString();

        // The same page as laid out: where each text and rule is.
        report::Report* relatorio = pipeline.relatorio(QLatin1String(kind->objeto));
        ASSERT_NE(relatorio, nullptr);
        ASSERT_TRUE(relatorio->prepare());
        const report::PreparedReport& paginas = relatorio->prepared();
        ASSERT_GT(paginas.pageCount(), 0);
        const report::PreparedPage primeira = paginas.page(0);
        const QStringList cortadas = foraDoQuadro(palavras, primeira, Pagina(paginas.format));
        EXPECT_TRUE(cortadas.isEmpty()) << cortadas.join("; ").toStdString();

        // Every text that prints is drawn at 5 points or more.
        QStringList miudos;
        for (const report::DrawItem& item : primeira.items) {
            if (item.kind != report::ObjectKind::Text || item.text.trimmed().isEmpty())
                continue;
            const double pt = tamanhoDesenhado(item, paginas.format);
            if (pt < 4.95)
                miudos << item.name + QStringLiteral(" %1 pt").arg(pt, 0, 'f', 1);
        }
        miudos.removeDuplicates();
        EXPECT_TRUE(miudos.isEmpty()) << miudos.join(", ").toStdString();
    }
}

// The postal label above an integrated return receipt prints its recipient
// from the columns, as the label has it: the receipt's rules, which cut the
// receipt's own copy of the name and the care-of line to 50 bytes, must not
// reach the label's block.
class IntegratedReceipt : public ::testing::Test, public testing::BancadaPdf {};

TEST_F(IntegratedReceipt, TheLabelPrintsTheWholeNameAndCareOfLine) {
    struct Caso {
        int tipo;
        const char* sigla;  // three letters: the symbol's template; two: the box's
    };
    const QStringList esperadas = (testing::worst::kNomeDes + ' ' + testing::worst::kAcd)
                                      .toUpper()
                                      .split(' ', Qt::SkipEmptyParts);
    for (const Caso c : {Caso{3, "TST"}, Caso{8, "TST"}, Caso{8, "SP"}}) {
        SCOPED_TRACE("kind " + std::to_string(c.tipo) + ", sigla " + c.sigla);
        const QString pdf = imprimeTeste(c.tipo, [&c](QByteArray xml) {
            return testing::piorCaso(std::move(xml), Caixa::Alta)
                .replace("<sigla_AD>TST</sigla_AD>",
                         QByteArray("<sigla_AD>") + c.sigla + "</sigla_AD>");
        });
        ASSERT_FALSE(pdf.isEmpty());
        QStringList naPagina;
        for (const Palavra& p : palavrasDaPrimeiraPagina(pdf))
            naPagina << p.texto;
        QStringList faltam;
        for (const QString& palavra : esperadas) {
            if (!naPagina.contains(palavra))
                faltam << palavra;
        }
        EXPECT_TRUE(faltam.isEmpty()) << "missing: " << faltam.join(' ').toStdString();
    }
}

std::vector<int> todosOsTipos() {
    std::vector<int> tipos;
    const std::span<const PrintKind> lista = todosTipos();
    const int quantos = int(lista.size());
    for (int i = 0; i < quantos; ++i)
        tipos.push_back(lista[i].tipo);
    return tipos;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DrawnPage, ::testing::ValuesIn(todosOsTipos()),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "kind" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace qlk::engine
