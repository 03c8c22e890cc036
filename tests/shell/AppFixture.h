#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QUrl>

#include <memory>

#include "engine/ProgramEnd.h"
#include "platform/ShellOpen.h"
#include "shell/FrmPrincipal.h"
#include "shell/SettingsPagesPrinting.h"
#include "tests/shell/WidgetInput.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::test {

// The printers the window's tests see, whatever CUPS holds.
inline const QStringList kImpressorasTeste = {QStringLiteral("Laser_A4"),
                                              QStringLiteral("SALVAR EM ARQUIVO PDF"),
                                              QStringLiteral("Zebra_10x15")};

// A main window over a throw-away installation, with every box recorded,
// the program's end and the desktop's open observed instead of done.
class AppTest : public ::testing::Test {
public:  // the load cases of a table reach in too
    void SetUp() override {
        install.fixClock(QDateTime(QDate(2026, 3, 9), QTime(10, 20, 30)));
        engine::setProgramEndHandler([this] { ++fins; });
        platform::setShellOpenHook([this](const QUrl& url) {
            abertos.append(url);
            return true;
        });
    }
    void TearDown() override {
        janela_.reset();
        engine::setProgramEndHandler({});
        platform::setShellOpenHook({});
    }

    // The settings file, written before the window reads it.
    void ini(const QByteArray& conteudo) { install.writeFile("ini/QLK.ini", conteudo); }
    QByteArray ini() const { return install.readFile("ini/QLK.ini"); }

    shell::FrmPrincipal& janela() {
        if (!janela_) {
            janela_ = std::make_unique<shell::FrmPrincipal>();
            janela_->printingPage().preencheImpressoras(kImpressorasTeste);
        }
        return *janela_;
    }
    shell::SettingsPagesPrinting& impressao() { return janela().printingPage(); }

    TempInstall install;
    ScriptedDialogs dialogs;
    int fins = 0;
    QList<QUrl> abertos;

private:
    std::unique_ptr<shell::FrmPrincipal> janela_;
};

}  // namespace qlk::test
