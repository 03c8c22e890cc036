/*
 * Builds and drives the automatic-printing settings page: remote user and password, search
 * interval, print model, sort field, confirmation and activation. load() fills the controls from
 * the ImpressaoAutomatica section. save() writes them back only after the remote login is
 * accepted. automaticRunInput() hands the controls' current values to a run without touching the
 * file. The Save and Cancel buttons only emit signals, so the owner decides when load() and save()
 * run.
 */
#include "shell/SettingsPagesTravik.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/ControlHints.h"
#include "shell/FormBody.h"
#include "shell/ScheduledTask.h"
#include "shell/SettingsPagesStore.h"
#include "shell/StoredPasswords.h"

namespace qlk::shell {
namespace {

// A number of minutes typed outside the allowed range takes the nearest
// allowed value when the typing ends, rather than falling back to the old
// one; a number above the range can be typed whole to get there.
class MinutesBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // The base QSpinBox verdict is kept in all but one case. A text that parses as a number above
    // maximum() is one the base calls Invalid and would refuse, so it is marked Intermediate and
    // stays in the box until fixup runs. With the 10..60 range set below, 75 can be typed and then
    // becomes 60.
    QValidator::State validate(QString& texto, int& posicao) const override {
        const QValidator::State estado = QSpinBox::validate(texto, posicao);
        bool numero = false;
        const int valor = locale().toInt(texto.trimmed(), &numero);
        if (estado == QValidator::Invalid && numero && valor > maximum()) {
            return QValidator::Intermediate;
        }
        return estado;
    }
    // Only a text that parses as a whole number in the box's locale is rewritten, to the clamped
    // value: 75 becomes 60 and 5 becomes 10. Any other text is left for the spin box's own
    // handling.
    void fixup(QString& texto) const override {
        bool numero = false;
        const int valor = locale().toInt(texto.trimmed(), &numero);
        if (numero) {
            texto = textFromValue(std::clamp(valor, minimum(), maximum()));
        }
    }
};

}  // namespace

// Each item's position is its stored code: save writes the index as TipoImpressao and
// automaticRunInput passes it as tipoImpressao. Reordering or inserting items therefore changes
// what stored numbers mean. The 13 items give indices 0 to 12.
const QStringList& tiposImpressaoAutomatica() {
    static const QStringList itens = {
        QStringLiteral("Etiqueta ECT (Zebra)"),
        QStringLiteral("Etiqueta ECT 4 por Folha (PDF)"),
        QStringLiteral("Etiqueta ECT 6 por Folha (PDF)"),
        QStringLiteral("Etiqueta Tolm (Zebra)"),
        QStringLiteral("Etiqueta Tolm 4 por Folha (PDF)"),
        QStringLiteral("Etiqueta Tolm 6 por Folha (PDF)"),
        QStringLiteral("AR Comum"),
        QStringLiteral("AR Comum Compacto"),
        QStringLiteral("AR Comum Integrado"),
        QStringLiteral("AR Digital"),
        QStringLiteral("AR Digital Compacto"),
        QStringLiteral("AR Digital Integrado"),
        QStringLiteral("Etiqueta ECT (Zebra) + AR Comum"),
    };
    return itens;
}

// Same rule as the print models: the index, 0 to 8 over these 9 fields, is stored as
// OrdemImpressao and passed as the search order.
const QStringList& ordensImpressaoAutomatica() {
    static const QStringList itens = {
        QStringLiteral("Observação"),           QStringLiteral("Etiqueta ECT"),
        QStringLiteral("Etiqueta Tolm"),        QStringLiteral("Nota Fiscal"),
        QStringLiteral("Número da PLP"),        QStringLiteral("CEP de Destino"),
        QStringLiteral("Cidade de Destino"),    QStringLiteral("UF de Destino"),
        QStringLiteral("Nome do Destinatário"),
    };
    return itens;
}

SettingsPagesTravik::SettingsPagesTravik(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabTravik"));
    auto* grupo = new QGroupBox(this);
    auto* campos = new QFormLayout(grupo);

    txtUsrAuto = new QLineEdit(grupo);
    txtUsrAuto->setObjectName(QStringLiteral("txtUsrAuto"));
    defineDica(txtUsrAuto, QStringLiteral("Usuário Do sistema Remoto"));
    txtPwdAuto = new QLineEdit(grupo);
    txtPwdAuto->setObjectName(QStringLiteral("txtPwdAuto"));
    txtPwdAuto->setEchoMode(QLineEdit::Password);
    defineDica(txtPwdAuto, QStringLiteral("Senha Do Sistema Remoto"));

    txtMinutos = new MinutesBox(grupo);
    txtMinutos->setObjectName(QStringLiteral("txtMinutos"));
    // The range and the default of 30 match the load default for TempoBusca. CorrectToNearestValue
    // with MinutesBox makes an out-of-range entry end at the nearest bound instead of reverting.
    txtMinutos->setRange(10, 60);
    txtMinutos->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    txtMinutos->setValue(30);
    defineDica(txtMinutos, QStringLiteral("Intervalo De Tempo A Procurar Dados"));
    auto* intervalo = new QHBoxLayout;
    intervalo->addWidget(txtMinutos);
    intervalo->addWidget(new QLabel(QStringLiteral("Minutos"), grupo));
    intervalo->addStretch();

    cmbTipoImpressaoAutomatica = new QComboBox(grupo);
    cmbTipoImpressaoAutomatica->setObjectName(QStringLiteral("cmbTipoImpressaoAutomatica"));
    cmbTipoImpressaoAutomatica->addItems(tiposImpressaoAutomatica());
    defineDica(cmbTipoImpressaoAutomatica, QStringLiteral("Escolha o modelo da impressão"));
    cmbOrdemImpressaoAutomatica = new QComboBox(grupo);
    cmbOrdemImpressaoAutomatica->setObjectName(QStringLiteral("cmbOrdemImpressaoAutomatica"));
    cmbOrdemImpressaoAutomatica->addItems(ordensImpressaoAutomatica());
    defineDica(cmbOrdemImpressaoAutomatica,
               QStringLiteral("Escolha o campo pelo qual a impressão será ordenada"));

    optConfirmarAntesDeImprimir =
        new QCheckBox(QStringLiteral("Confirmar Antes de Imprimir"), grupo);
    optConfirmarAntesDeImprimir->setObjectName(QStringLiteral("optConfirmarAntesDeImprimir"));
    defineDica(optConfirmarAntesDeImprimir,
               QStringLiteral("Marque se deseja que antes de cada lote de impressões seja lançado "
                              "um diálogo de confirmação"));
    optConfirmarAtivacao = new QCheckBox(QStringLiteral("Ativar A Travik*"), grupo);
    optConfirmarAtivacao->setObjectName(QStringLiteral("optConfirmarAtivacao"));
    lblconfirmacao = new QLabel(
        QStringLiteral(
            "Ao ativar a Travik, eu concordo com os termos de uso do sistema QLK da Morvane, e "
            "estou ciente de que, caso hajam perdas de impressão devido à problemas locais como "
            "impressoras desligadas, sem papel, papel preso (paper jam), sem toner, sem ribbon, "
            "filas de impressão mal configuradas ou não disponíveis, etc. Eu terei de acessar o "
            "sistema TOLM pela web e decidir o que vou imprimir novamente."),
        grupo);
    lblconfirmacao->setObjectName(QStringLiteral("lblconfirmacao"));
    lblconfirmacao->setWordWrap(true);

    campos->addRow(QStringLiteral("Usuario"), txtUsrAuto);
    campos->addRow(QStringLiteral("Senha"), txtPwdAuto);
    campos->addRow(QStringLiteral("Buscar Registros a cada:"), intervalo);
    campos->addRow(QStringLiteral("Tipo de Impressão"), cmbTipoImpressaoAutomatica);
    campos->addRow(QStringLiteral("Ordernar Impressão por:"), cmbOrdemImpressaoAutomatica);
    campos->addRow(QString(), optConfirmarAntesDeImprimir);
    campos->addRow(QString(), optConfirmarAtivacao);
    campos->addRow(lblconfirmacao);

    cmdSalvarTravik = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalvarTravik->setObjectName(QStringLiteral("cmdSalvarTravik"));
    defineDica(cmdSalvarTravik, QStringLiteral("salvar alterações em usuário e senha e opções"));
    cmdCancelarTravik = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelarTravik->setObjectName(QStringLiteral("cmdCancelarTravik"));
    defineDica(cmdCancelarTravik,
               QStringLiteral("Cancelar (Recarregar Dados Gravados Anteriormente)"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdSalvarTravik);
    botoes->addWidget(cmdCancelarTravik);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(grupo);
    coluna->addLayout(botoes);
    coluna->addStretch();

    // toggled fires on a programmatic setChecked as well as on clicks, but only when the state
    // actually changes. The handler's own setChecked(false) fires it again harmlessly, because
    // unticking returns at once.
    connect(optConfirmarAtivacao, &QCheckBox::toggled, this,
            &SettingsPagesTravik::optConfirmarAtivacaoChange);
    connect(cmdSalvarTravik, &QPushButton::clicked, this, &SettingsPagesTravik::saveRequested);
    connect(cmdCancelarTravik, &QPushButton::clicked, this, &SettingsPagesTravik::cancelRequested);
}

// Only ticking is checked. The user is tested before the password, so at most one message appears;
// both are tested after engine::trimControls, so text it strips counts as empty.
void SettingsPagesTravik::optConfirmarAtivacaoChange() {
    if (!optConfirmarAtivacao->isChecked()) {
        return;
    }
    if (engine::trimControls(txtUsrAuto->text()).isEmpty()) {
        platform::showError(QStringLiteral("O Usuário Deve Ser Preenchido."));
        optConfirmarAtivacao->setChecked(false);
    } else if (engine::trimControls(txtPwdAuto->text()).isEmpty()) {
        platform::showError(QStringLiteral("A Senha Deve Ser Preenchida."));
        optConfirmarAtivacao->setChecked(false);
    }
}

void SettingsPagesTravik::load() {
    using store::flag;
    using store::inteiro;
    using store::kAutomatica;
    // User and password are filled before the activation flag, so the flag's handler checks the
    // values just loaded. If the box is already ticked and the file also says 1, no toggle happens
    // and the handler does not run.
    txtUsrAuto->setText(store::le(kAutomatica, "Usuario"));
    txtPwdAuto->setText(store::senhaGuardada(kAutomatica));
    // setValue clamps a stored number outside 10..60, so a stored 90 shows as 60 and the next Save
    // writes 60.
    txtMinutos->setValue(inteiro(kAutomatica, "TempoBusca", "30"));
    cmbTipoImpressaoAutomatica->setCurrentIndex(inteiro(kAutomatica, "TipoImpressao", "0"));
    cmbOrdemImpressaoAutomatica->setCurrentIndex(inteiro(kAutomatica, "OrdemImpressao", "0"));
    optConfirmarAntesDeImprimir->setChecked(flag(kAutomatica, "ConfirmaImp", "1"));
    // Its change handler runs: an activation without user or password is undone.
    optConfirmarAtivacao->setChecked(flag(kAutomatica, "AtivaImpressao", "0"));
}

// Nothing is written unless the remote login is accepted. After that every key is written, changed
// or not. The stored user is the trimmed text and the stored password is Criptografa's output, not
// the typed text.
bool SettingsPagesTravik::save() {
    using store::grava;
    using store::kAutomatica;
    const QString usuario = engine::trimControls(txtUsrAuto->text());
    const QString senha = engine::trimControls(txtPwdAuto->text());
    if (!store::loginAccepted(usuario, senha)) {
        return false;
    }
    const QString guardada = Criptografa(senha);
    // The same string goes to the file and to AgendaTarefa, so the stored interval and the one
    // handed to the task agree.
    const QString minutos = QString::number(txtMinutos->value());
    grava(kAutomatica, "Usuario", usuario);
    grava(kAutomatica, "Senha", guardada);
    grava(kAutomatica, "TempoBusca", minutos);
    grava(kAutomatica, "TipoImpressao",
          QString::number(cmbTipoImpressaoAutomatica->currentIndex()));
    grava(kAutomatica, "OrdemImpressao",
          QString::number(cmbOrdemImpressaoAutomatica->currentIndex()));
    grava(kAutomatica, "ConfirmaImp", optConfirmarAntesDeImprimir->isChecked());
    // AgendaTarefa runs in both branches with the same minutes; only its first argument and the
    // stored AtivaImpressao flag follow the activation box.
    if (optConfirmarAtivacao->isChecked()) {
        AgendaTarefa(false, minutos);
        grava(kAutomatica, "AtivaImpressao", true);
    } else {
        AgendaTarefa(true, minutos);
        grava(kAutomatica, "AtivaImpressao", false);
    }
    // Written on every accepted Save, activated or not, as eight digits with the year first.
    grava(kAutomatica, "DataDaAtivacao", platform::now().toString(QStringLiteral("yyyyMMdd")));
    return true;
}

// Reads the controls as they show now, saved or not. Unlike save, user and password pass
// untrimmed, and the password is the typed text rather than its stored form.
AutomaticRunInput SettingsPagesTravik::automaticRunInput() const {
    AutomaticRunInput entrada;
    entrada.busca.user = txtUsrAuto->text();
    entrada.busca.password = txtPwdAuto->text();
    entrada.busca.order = cmbOrdemImpressaoAutomatica->currentIndex();
    entrada.tipoImpressao = cmbTipoImpressaoAutomatica->currentIndex();
    entrada.confirmar = optConfirmarAntesDeImprimir->isChecked();
    return entrada;
}

}  // namespace qlk::shell
