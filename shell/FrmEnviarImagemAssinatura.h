#pragma once

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qlk::shell {

// The signature file: its presence alone makes the content declarations
// print it.
QString caminhoAssinatura();

// Puts a chosen JPEG file in place as the sender's signature ("&Enviar e
// Ativar") or deletes it ("&Limpar e Desativar"), and shows the current one.
class FrmEnviarImagemAssinatura final : public QDialog {
    Q_OBJECT
public:
    explicit FrmEnviarImagemAssinatura(QWidget* parent = nullptr);

    // How "&Enviar e Ativar" asks for the picture (tests answer without a
    // dialog); an empty text means the user cancelled.
    void setEscolhaImagem(std::function<QString()> escolha) { escolhaImagem_ = std::move(escolha); }

    // Makes the folders and shows the installed picture. Throws
    // engine::EngineError when a folder cannot be made.
    void FormShow();
    // Throws engine::EngineError when the chosen file is no picture.
    void BitBtn1Click();
    void BitBtn2Click();
    void cmdSairClick() { close(); }

    // The full path of the signature file, set each time the form is shown.
    QString CaminhoAssinatura;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostraImagem(const QString& arquivo);
    QString escolheImagem();

    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* ImagemAssinatura = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* cmdSair = nullptr;

    std::function<QString()> escolhaImagem_;
};

}  // namespace qlk::shell
