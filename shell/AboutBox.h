#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QString>

class QLabel;

namespace qlk::shell {

// The maker's contact details shown in the about box.
inline const QString kNomeEmpresa = QStringLiteral("Morvane Informática");
inline const QString kTelefoneEmpresa = QStringLiteral("(11) 4000-0000");

// The about box's description: what the program is for, the month and year
// of the build (`compilacao`, month names of `locale`) and the telephone.
QString textoDescricaoSobre(const QDate& compilacao, const QLocale& locale = QLocale());

// The contact page and the online help the box's links open.
QString enderecoContato();
QString enderecoAjudaSobre();

// The about box "Sobre o QLK:". The main window creates it once and shows it
// modally (exec()) at each use. `arquivoPrograma` is the file whose last
// modification tells the build's month.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr,
                      const QString& arquivoPrograma = QCoreApplication::applicationFilePath());

protected:
    void showEvent(QShowEvent* event) override;

private:
    void verificarAtualizacao();

    QLabel* lblVerificarAtualizacao_ = nullptr;
};

// The main window's command "&Sobre": shows the about box modally, made as a
// child of `janela` at first use and the same box at every later use.
void mostraSobre(QWidget* janela);

}  // namespace qlk::shell
