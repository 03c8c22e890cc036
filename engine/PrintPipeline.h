#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "engine/PrintContext.h"
#include "engine/PrintKinds.h"
#include "engine/PrintPlan.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "report/DataSource.h"
#include "report/Report.h"

namespace qlk::engine {

class ProgressView;

// The names a PDF of one kind may take within one second: its own, then the
// same with "_2" up to "_100" before ".pdf" for the exports that find it held.
inline constexpr int kPdfNamesPerSecond = 100;

// The print engine of the main window: its report objects, the label data set
// they read, and the one way in, imprimir. Not re-entrant: there is one data
// set file and one set of report objects, so a call made while a print runs
// is refused quietly. Each print takes its context once, when it starts, and
// runs its kind's block as the plan of that kind under that context.
class PrintPipeline {
public:
    // Each print takes its context from `contextSource` when it starts.
    explicit PrintPipeline(PrintContextSource contextSource);
    ~PrintPipeline();
    PrintPipeline(const PrintPipeline&) = delete;
    PrintPipeline& operator=(const PrintPipeline&) = delete;

    // Prints the job file `arquivo` as print kind `tipo` (0 or less: the job's
    // first record decides) and, when `encerrar` is set and the print
    // completes, asks the program to end.
    void imprimir(const QString& arquivo, int tipo, bool encerrar);
    bool imprimindo() const { return imprimindo_; }
    // Whether the last call read its job file but could not delete it (a
    // folder without the right to delete, an immutable file). The print went
    // on all the same; whoever handed the file in decides what that means.
    bool arquivoMantido() const { return arquivoMantido_; }

    // The report object of that name, or nullptr.
    report::Report* relatorio(const QString& nome);
    report::DataSource& SdfDataSet1() { return dados_; }

private:
    struct PrintCall;
    class StepRunner;
    enum class BlockEnd { GoOn, Stop };

    void imprimirProtegido(const QString& arquivo, int tipo, bool encerrar, PrintContext contexto);
    bool guardaDuplicidade(const QString& arquivo, const PrintOptions& opcoes);
    bool confirmPrinters(const PrintOptions& opcoes);
    void aguardaDataSet(platform::FileLock& trava, ProgressView& janela);
    bool readJob(const QString& arquivo, int tipo, PrintContext& contexto);
    void deleteJobFile(const QString& arquivo);
    int openDataSet(int tipo);
    void showProgress(ProgressView& janela, const PrintOptions& opcoes);
    BlockEnd runKind(int kind, bool encerrar, const PrintContext& contexto);
    BlockEnd carryOut(const PrintPlan& plan, PrintCall& chamada);
    bool geraSimbolos(SymbolBuild simbolo, int registros);
    bool garantirModelo(const QString& nome, bool podeBaixar);
    bool aplicaRegraTamanho(SizeRule regra, int largura, int altura);
    std::uint16_t condicoes(bool pequena, const PrintContext& contexto) const;
    // The label printer's label in whole centimetres (10 x 15 for a PDF), or
    // why it could not be measured.
    platform::Result<LabelSize> DetectarPapel(const PrintOptions& opcoes);
    void passoOrientacao(report::Report& relatorio, bool apontaMedida, const PrintOptions& opcoes);
    void aplicaMargens(report::Report& relatorio, const PageMargins& margens);
    void SaidaPDF(const PrintKind& tipo, report::Report& relatorio, bool encerrar,
                  const PrintOptions& opcoes);
    void imprimePaginado(const QString& nome, bool direto, const PrintOptions& opcoes);

    report::DataSource dados_;
    std::map<QString, std::unique_ptr<report::Report>> relatorios_;
    PrintContextSource contextSource_;
    bool imprimindo_ = false;
    bool arquivoMantido_ = false;
    // Whether the print made no output, or not all of it: the end it asks
    // for says so.
    bool semSaida_ = false;
    // The platform's one printer object: measuring leaves the label printer
    // selected on it, and the orientation step acts on whatever it holds.
    QString impressoraSelecionada_;
    report::Orientation orientacaoImpressora_ = report::Orientation::Portrait;
};

}  // namespace qlk::engine
