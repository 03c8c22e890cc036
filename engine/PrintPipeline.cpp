/*
 * Runs one print job from its file to its output. imprimir guards against re-entry and catches
 * stray failures. imprimirProtegido checks the job, takes the data set lock, reads the job into
 * the shared data set dados_, works out the kind and hands its plan to carryOut, where StepRunner
 * applies each step to a PrintCall. The steps share state on the pipeline (semSaida_,
 * impressoraSelecionada_, orientacaoImpressora_) and on the call (label size, templates, loaded
 * report). Steps that touch c_.report need LoadTemplate to have run before them, and the small
 * templates are only chosen when MeasureLabel ran before EnsureTemplates.
 */
#include "engine/PrintPipeline.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QScopeGuard>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/Downloads.h"
#include "engine/Errors.h"
#include "engine/FillHandlers.h"
#include "engine/FillRules.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/Numbers.h"
#include "engine/ProgramEnd.h"
#include "engine/Progress.h"
#include "engine/Settings.h"
#include "engine/Symbols.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "platform/ShellOpen.h"

namespace qlk::engine {

using platform::MessageBox;

namespace {

// Button texts shared by the questions: kSim is always button 0, and kCancelar, where it appears,
// is button 1, which the callers compare answers against.
const QString kSim = QStringLiteral("Sim");
const QString kCancelar = QStringLiteral("Cancelar");
const QString kAtencao = QStringLiteral("Atenção:");
const QString kOutraImpressao = QStringLiteral(
    "Aguarde, Outra Impressão Está Em Andamento Nesta Pasta Do QLK. Esta Impressão Começa Assim "
    "Que Ela Terminar...");

// Lowercase hex MD5 of the whole job file. A read failure throws EngineError, which
// guardaDuplicidade swallows so the print still goes on.
QString md5DoArquivo(const QString& path) {
    QFile file;
    abreArquivoTrabalho(file, path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        throw EngineError(file.errorString());
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Called once a print ends, by imprimirProtegido or by SaidaPDF when the program is to end; on a
// Stop from a refusing step the data set stays on disk.
void removeDataSet() {
    platform::removeFile(dataSetPath());
}

// One output of a report: the modal preview, or without it a print of all
// pages when the report could be prepared (laid out while it prints, so that
// no job holds all its pages). False when a print sent nothing.
bool saidaUnica(report::Report& relatorio, bool direto) {
    // The preview is modal and always counts as output, even when it shows nothing.
    if (!direto) {
        relatorio.showPreview();
        return true;
    }
    // A report without pages is refused and sends nothing, without a box, as
    // its preview would show no page. Any other failure goes where the
    // printer's own thrown failures go, to be shown there.
    const platform::Result<> impresso = relatorio.prepareAndPrint();
    // Refused (no pages) returns false, which the callers turn into semSaida_; every other failure
    // is thrown.
    if (impresso.failed() && impresso.kind() != platform::FailureKind::Refused) {
        throw EngineError(impresso.error());
    }
    return impresso.succeeded();
}

// The end a print asks for: a failure status when it made no output, or not
// all of it.
EndStatus fimDaImpressao(bool semSaida) {
    // Only the status asked of requestProgramEnd; whether the program really ends is up to that
    // call.
    return semSaida ? EndStatus::NothingPrinted : EndStatus::Done;
}

// Empty or non-numeric text gives 0, which imprimirProtegido treats as an unknown kind.
int inteiroOuZero(const QString& text) {
    return lerInteiro(text).value_or(0);
}

// The printer a side's messages name: its choice, or, when the list could
// not select the printer the settings hold, that one.
QString nomeImpressora(const PrintOptions& opcoes, bool zebra) {
    // An empty or blank choice falls back to the stored name, so the message still names a
    // printer.
    const QString& escolha = zebra ? opcoes.impressoraZebra : opcoes.impressoraLaser;
    if (!escolha.trimmed().isEmpty()) {
        return escolha;
    }
    return zebra ? opcoes.impressoraZebraGuardada : opcoes.impressoraLaserGuardada;
}

// The margins of a settings section set as the first page's. The stored values
// are designer pixels (96 to the inch), the scale of every number the fill
// rules move objects by, so 38 is about 1 cm.
void defineMargens(report::Report& relatorio, const PageMargins& margens) {
    // Argument order as setMargins takes it: top, bottom, left, right, each converted from
    // designer pixels by emUnidades.
    relatorio.setMargins(fill::emUnidades(margens.top), fill::emUnidades(margens.bottom),
                         fill::emUnidades(margens.left), fill::emUnidades(margens.right));
}

}  // namespace

// What one call of imprimir carries through its kind block.
struct PrintPipeline::PrintCall {
    // Holds references only: the row comes from the kind table and the context lives in
    // imprimirProtegido's frame, both outliving the call.
    PrintCall(const PrintKind& row, const PrintContext& contexto, bool fim)
        : kind(row), context(contexto), encerrar(fim) {}

    const PrintKind& kind;
    const PrintContext& context;
    bool encerrar = false;
    // 10 x 15 and not small until MeasureLabel runs, so a plan without a measure step chooses
    // templates as for a large label.
    int largura = 10;
    int altura = 15;
    bool pequena = false;
    TemplateChoice templates;          // the variants in force, once ensured
    report::Report* report = nullptr;  // the kind's report object, once loaded
};

// One report per entry of objetosRelatorio, all reading the same data set dados_, and kept by name
// for relatorio(). Should two entries share a name, emplace keeps the first.
PrintPipeline::PrintPipeline(PrintContextSource contextSource)
    : dados_(nomesColunasLista()), contextSource_(std::move(contextSource)) {
    for (const ReportObjectEntry& objeto : objetosRelatorio()) {
        auto report = std::make_unique<report::Report>(QString::fromLatin1(objeto.nome));
        report->setTitle(QString::fromUtf8(objeto.titulo));
        report->setDataSource(&dados_);
        if (objeto.progresso) {
            report->setProgressDisplay(progressoDaPreparacao());
        }
        relatorios_.emplace(report->name(), std::move(report));
    }
}

PrintPipeline::~PrintPipeline() = default;

// Null when no report object has that name.
report::Report* PrintPipeline::relatorio(const QString& nome) {
    const auto found = relatorios_.find(nome);
    return found == relatorios_.end() ? nullptr : found->second.get();
}

void PrintPipeline::imprimir(const QString& arquivo, int tipo, bool encerrar) {
    // A second call while one prints, as can happen while events are processed during the lock
    // wait or a batch question, returns at once and does nothing. The scope guard clears the flag
    // on every exit, exceptions included.
    if (imprimindo_) {
        return;
    }
    imprimindo_ = true;
    const auto terminada = qScopeGuard([this] { imprimindo_ = false; });
    // Both per-job results start over on each call.
    arquivoMantido_ = false;
    semSaida_ = false;
    try {
        imprimirProtegido(arquivo, tipo, encerrar, contextSource_());
    } catch (const std::exception& failure) {
        // A failure that no step catches: the application's default error
        // report, after which the program goes on.
        platform::showError(platform::messageOf(failure));
    }
}

// The digest is compared only when the impressoAntes option is on. Any answer but "Sim", closing
// the box included, cancels the job. Otherwise the new digest is stored, so printing the same file
// twice in a row asks on the second time.
bool PrintPipeline::guardaDuplicidade(const QString& arquivo, const PrintOptions& opcoes) {
    // Any failure of the guard (an unreadable job, a settings file that
    // cannot be read or written) skips it, and the print goes on.
    try {
        const QString stored =
            LeIni(QStringLiteral("UltimoArquivo"), QStringLiteral("ShaArq"), QString());
        const QString digest = md5DoArquivo(arquivo);
        if (opcoes.impressoAntes && stored == digest) {
            const int answer = platform::dialogs().ask(
                {QStringLiteral("Confirme:"),
                 QStringLiteral("Este Arquivo Foi Impresso Recentemente, Imprimir Novamente?"),
                 MessageBox::Icon::Question,
                 {kSim, QStringLiteral("Não")},
                 0});
            if (answer != 0) {
                return false;
            }
        }
        GravaIni(QStringLiteral("UltimoArquivo"), QStringLiteral("ShaArq"), digest);
    } catch (const EngineError&) {
    }
    return true;
}

void PrintPipeline::imprimirProtegido(const QString& arquivo, int tipo, bool encerrar,
                                      PrintContext contexto) {
    // The printers are asked of the print system once for the whole job.
    const platform::PrinterSnapshot impressoras;
    ProgressView& janela = progress();
    // These checks run before the lock is taken, and a refusal returns with the job file left in
    // place.
    if (arquivo.isEmpty() || !guardaDuplicidade(arquivo, contexto.options) ||
        !confirmPrinters(contexto.options)) {
        return;
    }
    // Held until the call ends, whichever way it ends.
    platform::FileLock dataSet(caminhoTravaDataSet());
    aguardaDataSet(dataSet, janela);
    if (!readJob(arquivo, tipo, contexto)) {
        return;
    }
    // The job file goes only once it has been read into the data set.
    deleteJobFile(arquivo);
    // Either the caller's kind or, when that is 0 or less, the first row's tip_rel.
    const int kind = openDataSet(tipo);
    showProgress(janela, contexto.options);
    // For example, kind 0 (tip_rel empty) or one above ultimoTipo shows the update message and
    // asks for the NothingPrinted end whatever encerrar says.
    if (kind < 1 || kind > ultimoTipo()) {
        janela.close();
        platform::showError(
            QStringLiteral("Modelo De Relatório Não Localizado, Atualize O QLK, E Se O Erro "
                           "Persistir, Entre Em Contato Com A Morvane"));
        semSaida_ = true;
        requestProgramEnd(EndStatus::NothingPrinted);
    } else if (runKind(kind, encerrar, contexto) == BlockEnd::Stop) {
        return;
    }
    janela.close();
    removeDataSet();
    if (encerrar) {
        requestProgramEnd(fimDaImpressao(semSaida_));
    }
}

// tryLock answers a failure (an error), false (held by another program) or true (taken).
void PrintPipeline::aguardaDataSet(platform::FileLock& trava, ProgressView& janela) {
    platform::Result<bool> tomada = trava.tryLock();
    if (tomada && !*tomada) {
        // Another program on the folder prints (its preview or a question
        // may keep it a while): the window says why nothing happens yet, and
        // stays painted; the user's input waits for the print.
        janela.setMessage(kOutraImpressao);
        janela.setBarStyle(ProgressView::BarStyle::Running);
        janela.show();
        do {
            // Only non-input events run, so the window repaints while clicks and keys wait for the
            // print; the lock is polled every 50 ms.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(50);
            tomada = trava.tryLock();
        } while (tomada && !*tomada);
        janela.close();
    }
    // Thrown before the job is read, so the job file is still there, as the message says; imprimir
    // shows it.
    if (!tomada) {
        throw EngineError(QStringLiteral("Não Foi Possível Bloquear O Arquivo %1: %2. Nada Foi "
                                         "Impresso E O Arquivo De Impressão Foi Mantido")
                              .arg(trava.path(), tomada.error()));
    }
}

// No question when both printers are chosen. Cancelar is the default button, and only that answer
// stops the job.
bool PrintPipeline::confirmPrinters(const PrintOptions& opcoes) {
    if (!opcoes.impressoraZebra.trimmed().isEmpty() &&
        !opcoes.impressoraLaser.trimmed().isEmpty()) {
        return true;
    }
    const int answer = platform::dialogs().ask(
        {QStringLiteral("Confirme:"),
         QStringLiteral("Você Não Tem As Impressoras Configuradas Corretamente, Isso Pode "
                        "Causar Um Erro No Momento Da Impressão/Visualização. Deseja "
                        "Continuar Assim Mesmo?"),
         MessageBox::Icon::Question,
         {kSim, kCancelar},
         1});
    return answer != 1;
}

bool PrintPipeline::readJob(const QString& arquivo, int tipo, PrintContext& contexto) {
    // Closed before LerXml runs; openDataSet opens it again afterwards.
    dados_.close();
    const RetornoXml lido = LerXml(arquivo, contexto.bulk, tipo);
    // Copied even when the read fails; symbol builders and the steps take their record count from
    // here.
    contexto.recordCount = ContadorRegistros;
    if (!lido.Ok) {
        platform::showOk(
            kAtencao,
            lido.Texto + QStringLiteral("\rReveja As Opções E Faça O Download Novamente.\r"
                                        "Se Permanecer Com Dúvidas, Entre em contato com o "
                                        "Suporte Morvane"),
            MessageBox::Icon::Information);
        return false;
    }
    // A read can report success and still leave no data set file, which is checked separately
    // here.
    if (!platform::pathExists(dataSetPath())) {
        platform::showOk(
            kAtencao,
            QStringLiteral("Por Motivos Diversos, Não Foi Possivel Criar O Arquivo ImpQlk "
                           "Utilizado Pelo Sistema. Reveja As Permissões De Pasta No "
                           "Diretório De Instalação Do QLK (") +
                platform::programFolder() +
                QStringLiteral(") E Tente Novamente.\rEm Caso De Maiores Dúvidas Ou O Erro "
                               "Persistir Após Correção Das Permissões, Entre Em Contato Com "
                               "O Suporte Da Morvane"),
            MessageBox::Icon::Information);
        return false;
    }
    return true;
}

void PrintPipeline::deleteJobFile(const QString& arquivo) {
    // The job's name as it came, byte for byte, also when it is not UTF-8.
    if (::unlink(platform::localBytes(arquivo).constData()) != 0 && errno != ENOENT) {
        arquivoMantido_ = true;
    }
}

int PrintPipeline::openDataSet(int tipo) {
    dados_.open(dataSetPath());
    dados_.setRangeAll();
    // A positive kind from the caller wins over the one stored in the data set.
    return tipo > 0 ? tipo
                    : inteiroOuZero(dados_.value(0, dados_.fieldIndex(QStringLiteral("tip_rel"))));
}

void PrintPipeline::showProgress(ProgressView& janela, const PrintOptions& opcoes) {
    janela.setMessage(QStringLiteral("Preparando Impressão ..."));
    janela.setBarPosition(0);
    janela.setBarStyle(ProgressView::BarStyle::Running);
    // Only when the sheet printer is the PDF choice. mkdir's result is ignored, so a missing
    // parent folder surfaces later as an export failure.
    if (opcoes.impressoraLaser == kSalvarEmPdf) {
        // One level, named by the setting's own bytes; an existing folder stays.
        ::mkdir(platform::localBytes(opcoes.caminhoPdf).constData(), 0777);
    }
    janela.show();
}

PrintPipeline::BlockEnd PrintPipeline::runKind(int kind, bool encerrar,
                                               const PrintContext& contexto) {
    // Null for kind 27, for instance, so the call ends normally: window closed, data set removed,
    // Done asked.
    const PrintKind* row = tipoImpressao(kind);
    if (row == nullptr) {
        return BlockEnd::GoOn;  // a kind without a block prints nothing
    }
    PrintCall chamada(*row, contexto, encerrar);
    return carryOut(planFor(*row, contexto), chamada);
}

// Builds the state that Condition::holds tests. For example, with newModels on, newModels2 off and
// a first row whose mlivre is "1", the state is 2 | 8 | 16 = 26.
std::uint16_t PrintPipeline::condicoes(bool pequena, const PrintContext& contexto) const {
    std::uint16_t estado = 0;
    if (pequena) {
        estado |= kSmallLabel;
    }
    if (contexto.newModels && !contexto.newModels2) {
        estado |= kFirstNewModels;
    }
    if (!contexto.newModels && contexto.newModels2) {
        estado |= kSecondNewModels;
    }
    if (contexto.newModels || contexto.newModels2) {
        estado |= kAnyNewModels;
    }
    if (dados_.value(0, dados_.fieldIndex(QStringLiteral("mlivre"))) == QLatin1String("1")) {
        estado |= kMarketplace;
    }
    // Exactly two characters; a one- or three-letter value leaves the flag off.
    if (dados_.value(0, dados_.fieldIndex(QStringLiteral("sigla_AD"))).size() == 2) {
        estado |= kTwoLetterAcronym;
    }
    if (contexto.options.naoItensDanfe) {
        estado |= kNoInvoiceItems;
    }
    if (contexto.declaration4PerSheet) {
        estado |= kDeclarationFourPerSheet;
    }
    return estado;
}

// Each builder reads the data set CSV and the record count that readJob stored.
bool PrintPipeline::geraSimbolos(SymbolBuild simbolo, int registros) {
    const QString csv = dataSetPath();
    bool built = true;
    switch (simbolo) {
        case SymbolBuild::None:
            return true;
        case SymbolBuild::DataMatrix:
            built = GeraDataMatrix(csv, registros);
            break;
        case SymbolBuild::QrCode:
            built = GeraQrCode(csv, registros);
            break;
        case SymbolBuild::ReturnReceiptDataMatrix:
            built = GeraDataMatrixAR(csv, registros);
            break;
    }
    // The builder has shown why it failed: one box for one failure.
    if (!built) {
        // The builder has already shown its own message, so only the window is closed and no
        // second box follows.
        progress().close();
    }
    return built;
}

// A template is fetched only when it is missing and the step allows it; the second check catches a
// download that did not produce the file.
bool PrintPipeline::garantirModelo(const QString& nome, bool podeBaixar) {
    const QString path = platform::programFolder() + QStringLiteral("relatorios/") + nome;
    if (!platform::pathExists(path) && podeBaixar) {
        BaixarRelatorio(nome);
    }
    if (platform::pathExists(path)) {
        return true;
    }
    progress().close();
    platform::showError(
        QStringLiteral("Arquivo de Impressão ") + nome +
        QStringLiteral(" não encontrado, tente Reinstalar o QLK ou entre em contato com o Suporte "
                       "Morvane."));
    return false;
}

bool PrintPipeline::aplicaRegraTamanho(SizeRule regra, int w, int h) {
    const SizeRuleRow& linha = regraTamanho(regra);
    // For example, a 10 x 10 label under AtLeast13High is refused, and its message box decides
    // error or warning.
    if (linha.accepts(w, h)) {
        return true;
    }
    progress().close();
    const QString recusa = QString::fromUtf8(linha.refusal);
    if (linha.refusalIsError) {
        platform::showError(recusa);
    } else {
        platform::showOk(kAtencao, recusa, MessageBox::Icon::None);
    }
    return false;
}

// The label printer's paper in centimetres; with the PDF choice nothing is measured and 10 x 15 is
// returned.
platform::Result<LabelSize> PrintPipeline::DetectarPapel(const PrintOptions& opcoes) {
    const QString& escolha = opcoes.impressoraZebra;
    if (escolha == kSalvarEmPdf) {
        return LabelSize{10, 15};
    }
    QPrinter printer;
    if (!platform::configurePrinter(printer, escolha)) {
        return platform::Result<LabelSize>::failure(QStringLiteral("Impressora Inválida: ") +
                                                    nomeImpressora(opcoes, true));
    }
    const double xdpi = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    // Guards the division by the resolution inside medidaEtiqueta.
    if (xdpi <= 0 || paper.isEmpty()) {
        return platform::Result<LabelSize>::failure(
            QStringLiteral("Não Foi Possível Ler O Papel Da Impressora ") + escolha);
    }
    // Set only on a successful measure; passoOrientacao points the report at it when its step
    // asks.
    impressoraSelecionada_ = escolha;
    // For example, 812 x 1218 dots at 203 dpi are 4 x 6 in; times 2.6 that is 10.4 x 15.6, which
    // reads 10 x 16.
    return medidaEtiqueta(paper.width(), paper.height(), xdpi);
}

void PrintPipeline::passoOrientacao(report::Report& relatorio, bool apontaMedida,
                                    const PrintOptions& opcoes) {
    // orientacaoZebra 1 gives landscape; any other value gives portrait.
    orientacaoImpressora_ = opcoes.orientacaoZebra == 1 ? report::Orientation::Landscape
                                                        : report::Orientation::Portrait;
    relatorio.setCustomPaper(800, 2000);
    relatorio.setOrientation(orientacaoImpressora_);
    if (apontaMedida) {
        relatorio.setPrinterIndex(platform::printerIndex(impressoraSelecionada_));
    }
}

void PrintPipeline::aplicaMargens(report::Report& relatorio, const PageMargins& margens) {
    // An inactive section leaves the report's margin settings as they were.
    if (!margens.active) {
        return;
    }
    relatorio.setUseMargins(true);
    defineMargens(relatorio, margens);
}

// Carries out the steps of a plan on the pipeline, one call at a time. Each
// step answers whether the block goes on: a refusal has shown its message,
// and the PDF path has ended the call itself.
class PrintPipeline::StepRunner {
public:
    // Keeps references to the pipeline and the call; built fresh for each plan by carryOut.
    StepRunner(PrintPipeline& pipeline, PrintCall& chamada) : p_(pipeline), c_(chamada) {}

    bool operator()(const step::BuildSymbols& s) {
        return p_.geraSimbolos(s.symbol, c_.context.recordCount);
    }

    bool operator()(const step::MeasureLabel& s) {
        const platform::Result<LabelSize> medida = p_.DetectarPapel(c_.context.options);
        // With keepDefaultOnFailure, a failed measure falls through to LabelSize{} (10 x 15), so
        // the label is not small.
        if (medida.failed() && !s.keepDefaultOnFailure) {
            // Not handled in the block: the print stops with the message.
            throw EngineError(medida.error());
        }
        const LabelSize lida = medida ? *medida : LabelSize{};
        c_.largura = lida.largura;
        c_.altura = lida.altura;
        c_.pequena = etiquetaPequena(c_.altura);
        return true;
    }

    bool operator()(const step::CheckSize& s) {
        return p_.aplicaRegraTamanho(s.rule, c_.largura, c_.altura);
    }

    bool operator()(const step::EnsureTemplates& s) {
        // The state is computed here, after any measuring, and the names are ensured in order; the
        // first missing one stops the block.
        c_.templates = escolheModelos(c_.kind, p_.condicoes(c_.pequena, c_.context));
        for (const QString& nome : c_.templates.garantir) {
            if (!p_.garantirModelo(nome, s.mayFetch)) {
                return false;
            }
        }
        return true;
    }

    bool operator()(const step::LoadTemplate&) {
        // The report object comes from the chosen variant, the small one included, and it gets the
        // fill handler whose entry carries its name.
        report::Report* relatorio = p_.relatorio(c_.templates.objeto);
        relatorio->loadFromFile(platform::programFolder() + QStringLiteral("relatorios/") +
                                c_.templates.usado);
        for (const ReportObjectEntry& objeto : objetosRelatorio()) {
            if (relatorio->name() == QLatin1String(objeto.nome)) {
                relatorio->setFillHandler(criaManipulador(QString::fromLatin1(objeto.manipulador),
                                                          p_.dados_, c_.context));
            }
        }
        // Rewinds the data set so output starts at the first row; imprimePaginado counts its
        // batches from here.
        p_.dados_.first();
        c_.report = relatorio;
        return true;
    }

    bool operator()(const step::SetVisible& s) {
        // An object the template lacks is skipped without a message.
        if (report::ReportObject* object = c_.report->findObject(latin1(s.object))) {
            object->setVisible(s.visible);
        }
        return true;
    }

    bool operator()(const step::CloseProgress&) {
        progress().close();
        return true;
    }

    bool operator()(const step::SetRebuildable& s) {
        c_.report->setRebuildable(s.on);
        return true;
    }

    bool operator()(const step::TurnPage& s) {
        p_.passoOrientacao(*c_.report, s.pointAtMeasured, c_.context.options);
        return true;
    }

    bool operator()(const step::ApplyMargins& s) {
        p_.aplicaMargens(*c_.report, c_.context.margins(latin1(s.section)));
        return true;
    }

    bool operator()(const step::PointAtPrinter& s) {
        const PrintOptions& opcoes = c_.context.options;
        const QString& escolha = s.labelPrinter ? opcoes.impressoraZebra : opcoes.impressoraLaser;
        // setPrinterIndex answers false when the printer is not installed.
        if (!c_.report->setPrinterIndex(platform::printerIndex(escolha))) {
            // Not installed: printing fails, and its message names the printer.
            c_.report->setPrinterName(nomeImpressora(opcoes, s.labelPrinter));
        }
        return true;
    }

    bool operator()(const step::LandscapeSheetMargins&) {
        // Also records landscape on the pipeline, where the orientation step keeps its own choice.
        p_.orientacaoImpressora_ = report::Orientation::Landscape;
        c_.report->setCustomPaper(1000, 1500);
        c_.report->setOrientation(report::Orientation::Landscape);
        c_.report->setUseMargins(false);
        defineMargens(*c_.report, c_.context.sheetMargins);
        return true;
    }

    bool operator()(const step::LeftPositionWhenLabelMargins&) {
        if (c_.context.labelMargins.active) {
            c_.report->setUseMargins(true);
            // 50 designer pixels, about 1.3 cm.
            c_.report->setLeftPosition(fill::emUnidades(50));
        }
        return true;
    }

    bool operator()(const step::Print& s) {
        report::Report& relatorio = *c_.report;
        // Batches go to imprimePaginado, which closes the window itself; a single preview closes
        // it first so the modal window is not covered.
        const auto saida = [&] {
            if (s.inBatches) {
                p_.imprimePaginado(relatorio.name(), s.direct, c_.context.options);
                return;
            }
            if (!s.direct) {
                progress().close();
            }
            if (!saidaUnica(relatorio, s.direct)) {
                p_.semSaida_ = true;
            }
        };
        // With failureShown a thrown failure is shown here and the block goes on. Without it the
        // failure leaves carryOut for imprimir's catch, skipping the window close and data set
        // removal of imprimirProtegido.
        if (s.failureShown) {
            try {
                saida();
            } catch (const std::exception& failure) {
                p_.semSaida_ = true;
                progress().close();
                platform::showError(platform::messageOf(failure));
            }
        } else {
            saida();
        }
        return true;
    }

    bool operator()(const step::ExportPdf&) {
        p_.SaidaPDF(c_.kind, *c_.report, c_.encerrar, c_.context.options);
        // Always false: SaidaPDF has done the end handling, so carryOut returns Stop.
        return false;
    }

private:
    // The view need not end in a null, so its length is passed.
    static QLatin1String latin1(std::string_view text) {
        return QLatin1String(text.data(), qsizetype(text.size()));
    }

    PrintPipeline& p_;
    PrintCall& c_;
};

PrintPipeline::BlockEnd PrintPipeline::carryOut(const PrintPlan& plan, PrintCall& chamada) {
    StepRunner run(*this, chamada);
    for (const PrintStep& step : plan) {
        // The first step answering false stops the plan; the steps after it never run.
        if (!std::visit(run, step)) {
            return BlockEnd::Stop;
        }
    }
    return BlockEnd::GoOn;
}

void PrintPipeline::SaidaPDF(const PrintKind& tipo, report::Report& relatorio, bool encerrar,
                             const PrintOptions& opcoes) {
    const bool fechaJanela = (tipo.flags & kPdfClosesProgress) != 0;
    // A page printer that is not installed leaves the report as it was.
    relatorio.setPrinterIndex(platform::printerIndex(QString::fromLatin1(tipo.impressoraPdf)));
    // A kind with a custom PDF page always exports it upright.
    if (tipo.paginaPdfLargura > 0) {
        relatorio.setCustomPaper(tipo.paginaPdfLargura, tipo.paginaPdfAltura);
        relatorio.setOrientation(report::Orientation::Portrait);
    }
    if ((tipo.flags & kNotPreparedAgainBeforePdf) != 0) {
        relatorio.setRebuildable(false);
    }
    // Without pages nothing is exported, semSaida_ is left as it was and no end is asked, even
    // when encerrar is set.
    if (relatorio.pagesToPrepare() == 0) {
        if (fechaJanela) {
            progress().close();
        }
        return;
    }
    // The name of this second. Another export of the same second, from this
    // program or another one printing into the folder, or whatever else holds
    // the name (a link planted in a shared folder), is never replaced: the
    // file takes the first free name with "_2", "_3", ... before ".pdf".
    const QString nome = opcoes.caminhoPdf + QLatin1Char('/') + QLatin1String(tipo.prefixo) +
                         platform::now().toString(QStringLiteral("ddMMyyyy_HHmmss"));
    // With kPdfNamesPerSecond N, the list holds N names: base.pdf, base_2.pdf, up to base_N.pdf.
    QStringList nomes{nome + QStringLiteral(".pdf")};
    for (int numero = 2; numero <= kPdfNamesPerSecond; ++numero) {
        nomes.append(nome + QLatin1Char('_') + QString::number(numero) + QStringLiteral(".pdf"));
    }
    const bool mensagens = (tipo.flags & kPdfMessage) != 0;
    if (mensagens) {
        progress().setMessage(QStringLiteral("Aguarde, Criando Arquivo PDF..."));
        // Lets the window paint the message before the export blocks.
        QCoreApplication::processEvents();
    }
    const auto exporta = [&]() -> platform::Result<QString> {
        // Without kExportFailureShown a thrown failure leaves this call for imprimir's catch.
        if ((tipo.flags & kExportFailureShown) == 0) {
            return relatorio.prepareAndExportPdf(nomes);
        }
        try {
            return relatorio.prepareAndExportPdf(nomes);
        } catch (const std::exception& failure) {
            progress().close();
            platform::showError(platform::messageOf(failure));
            return platform::Result<QString>::failure(platform::messageOf(failure));
        }
    };
    // Only the file the export wrote is opened.
    const platform::Result<QString> arquivo = exporta();
    if (arquivo && opcoes.abrirPdf) {
        platform::openFile(*arquivo);
    }
    // Reflects this export only, overriding any earlier value.
    semSaida_ = arquivo.failed();
    // The end is asked here, since imprimirProtegido returns early on the Stop that follows.
    if (encerrar) {
        removeDataSet();
        if (fechaJanela) {
            progress().close();
        }
        requestProgramEnd(fimDaImpressao(semSaida_));
    } else {
        if (mensagens) {
            progress().setMessage(QStringLiteral("Aguarde..."));
        }
        progress().close();
    }
}

// Prints a report in batches of opcoes.quantidade records, or in one output.
void PrintPipeline::imprimePaginado(const QString& nome, bool direto, const PrintOptions& opcoes) {
    report::Report* relatorio = this->relatorio(nome);
    if (relatorio == nullptr) {
        return;
    }
    const auto umaSaida = [this, relatorio, direto] {
        if (!saidaUnica(*relatorio, direto)) {
            semSaida_ = true;
        }
    };
    try {
        progress().close();
        const int k = opcoes.quantidade;
        const int n = dados_.recordCount();
        // One output when paging is off, the batch size is 0 or less, or all records fit. For
        // example, n = 25 and k = 10 give c = 3 batches of 10, 10 and 5.
        if (!opcoes.paginar || k <= 0 || n <= k) {
            umaSaida();
            return;
        }
        const int c = (n + k - 1) / k;
        // Limits the report to k records from the current row, which LoadTemplate set to the
        // first.
        dados_.setRangeFromCurrent(k);
        for (int i = 1; i <= c; ++i) {
            // Only the preview asks before each batch; Cancelar stops the rest without marking the
            // job as not printed.
            if (!direto) {
                const int answer = platform::dialogs().ask(
                    {QStringLiteral("Confirme:"),
                     QStringLiteral("Impressão %1 de %2 (%3 registros cada). Continuar?")
                         .arg(i)
                         .arg(c)
                         .arg(k),
                     MessageBox::Icon::Question,
                     {kSim, kCancelar},
                     0});
                if (answer == 1) {
                    break;
                }
            }
            umaSaida();
            // Moves the window on by k rows, stopping at the end of the data set.
            for (int moved = 0; moved < k && !dados_.eof(); ++moved) {
                dados_.next();
            }
        }
        // The full range is restored on the normal path and in the catch, so later reads see every
        // row.
        dados_.setRangeAll();
    } catch (const std::exception& failure) {
        // The batches before the failure may have printed; the job has not.
        semSaida_ = true;
        dados_.setRangeAll();
        progress().close();
        platform::dialogs().ask({QStringLiteral("Erro na Impressão:"),
                                 QString::fromUtf8(failure.what()),
                                 MessageBox::Icon::Error,
                                 {QStringLiteral("Entendido")},
                                 0});
    }
}

}  // namespace qlk::engine
