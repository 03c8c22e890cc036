#include "shell/Language.h"

#include <locale.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace qlk::shell {
namespace {

constexpr const char* kPortuguesDoBrasil = "pt_BR.UTF-8";

// A variable of the session as it was before the program changed it.
struct SavedVariable {
    const char* nome;
    std::optional<std::string> valor;
};

std::vector<SavedVariable>& guardadas() {
    static std::vector<SavedVariable> lista;
    return lista;
}

void troca(const char* nome, const char* valor) {
    const char* antes = std::getenv(nome);
    guardadas().push_back({nome, antes ? std::optional<std::string>(antes) : std::nullopt});
    if (valor) {
        ::setenv(nome, valor, 1);
    } else {
        ::unsetenv(nome);
    }
}

// Texts of Qt's file chooser that its Brazilian catalogue lacks.
class MissingTranslations final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        struct Texto {
            const char* contexto;
            const char* original;
            const char* traducao;
        };
        static constexpr Texto textos[] = {
            {"QAbstractFileIconProvider", "Folder", "Pasta"},
            {"QAbstractFileIconProvider", "Drive", "Unidade"},
        };
        for (const Texto& texto : textos) {
            if (qstrcmp(context, texto.contexto) == 0 && qstrcmp(sourceText, texto.original) == 0) {
                return QString::fromUtf8(texto.traducao);
            }
        }
        return QString();
    }
};

}  // namespace

void preparaPortuguesDoBrasil() {
    if (!guardadas().empty()) {
        return;
    }
    const locale_t existe = ::newlocale(LC_TIME_MASK, kPortuguesDoBrasil, nullptr);
    if (existe == locale_t(0)) {
        return;
    }
    ::freelocale(existe);
    // LC_ALL would win over every category: its value goes to each of the
    // others, so that only the dates change. The system's messages stay the
    // session's: under the C locale they could not show Portuguese accents.
    if (const char* todas = std::getenv("LC_ALL"); todas != nullptr && *todas != '\0') {
        const std::string valor = todas;
        for (const char* categoria :
             {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_PAPER", "LC_NAME",
              "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"}) {
            troca(categoria, valor.c_str());
        }
        troca("LC_ALL", nullptr);
    }
    troca("LC_TIME", kPortuguesDoBrasil);
}

void usaPortuguesDoBrasil(QCoreApplication& app) {
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    auto* traducao = new QTranslator(&app);
    if (traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(traducao);
    } else {
        delete traducao;  // Qt's dialogs stay in English; the program's own texts do not change
    }
    QCoreApplication::installTranslator(new MissingTranslations(&app));

    // Qt has read the session's locale with the process's own dates and
    // messages; the programs started from here get the session's variables.
    (void)QLocale::system().name();
    auto& lista = guardadas();
    for (auto guardada = lista.rbegin(); guardada != lista.rend(); ++guardada) {
        if (guardada->valor) {
            ::setenv(guardada->nome, guardada->valor->c_str(), 1);
        } else {
            ::unsetenv(guardada->nome);
        }
    }
    lista.clear();
}

}  // namespace qlk::shell
