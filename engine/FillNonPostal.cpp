// The maker's own labels (reports Nelk, Nelk4Folha, Nelk6Folha): the customer
// logo and the recipient block; every other object prints its columns.

#include "engine/FillRules.h"

namespace qlk::engine::fill {

void NelkEnterRect(const FillEvent& e, report::ReportObject& View) {
    const CurrentRow& r = e.registro;
    if (View.name() == QLatin1String("UsrLogo")) {
        // Fetched whatever OFFLINE says; an unusable name leaves the picture
        // as it was (the template's, or an earlier record's logo).
        carregaLogoCliente(View, r("usr_logo"), {LogoSource::LogoFolder, false, false},
                           e.contexto.offline);
    } else if (View.name() == QLatin1String("txtDestinatario")) {
        const QString cep = cepDestino(r);
        QStringList linhas = linhasNome(r, {0, false, 0, true});
        linhas << r("des_log") << r("des_cpl") + QStringLiteral(" - ") + r("des_brr")
               << r("des_cid") + QStringLiteral(" - ") + r("des_uf")
               << bytesDe(cep, 1, 5) + QStringLiteral(" - ") + bytesDe(cep, 6, 8);
        View.setText(linhas);
    }
}

}  // namespace qlk::engine::fill
