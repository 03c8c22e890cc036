#include "engine/PrintContext.h"

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/Settings.h"

namespace qlk::engine {

const PageMargins& PrintContext::margins(const QString& secao) const {
    return secao == QLatin1String("MargemLaser") ? sheetMargins : labelMargins;
}

PageMargins storedMargins(const QString& secao) {
    const auto valor = [&secao](const char* chave) {
        return lerInteiro(LeIni(secao, QLatin1String(chave), QStringLiteral("0"))).value_or(0);
    };
    PageMargins margens;
    margens.active =
        LeIni(secao, QStringLiteral("ativo"), QStringLiteral("0")) == QLatin1String("1");
    margens.top = valor("superior");
    margens.bottom = valor("inferior");
    margens.left = valor("esquerda");
    margens.right = valor("direita");
    return margens;
}

PrintContext printContextNow(const PrintSettings& settings, const PrintOptions& options) {
    PrintContext context;
    static_cast<PrintSettings&>(context) = settings;
    context.options = options;
    try {
        context.labelMargins = storedMargins(QStringLiteral("MargemZebra"));
        context.sheetMargins = storedMargins(QStringLiteral("MargemLaser"));
    } catch (const SettingsError&) {
        // A settings folder that cannot be made: the job reader, which reads
        // the settings before anything prints, says so in its own message
        // and the print stops there; no margin is ever applied.
    }
    return context;
}

}  // namespace qlk::engine
