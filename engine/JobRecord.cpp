#include "engine/JobRecord.h"

#include <QHash>

#include "engine/Numbers.h"

namespace qlk::engine {
namespace {

// Every element name the reader asks for.
QHash<QString, int> buildKnownNames() {
    QStringList names = {
        QStringLiteral("tip_rel"),
        QStringLiteral("aut_key"),
        QStringLiteral("exe_ver"),
        QStringLiteral("rem_nom"),
        QStringLiteral("rem_log"),
        QStringLiteral("rem_nro"),
        QStringLiteral("rem_cpl"),
        QStringLiteral("rem_brr"),
        QStringLiteral("rem_cid"),
        QStringLiteral("rem_cep"),
        QStringLiteral("rem_uf"),
        QStringLiteral("rem_pais"),
        QStringLiteral("rem_tel"),
        QStringLiteral("rem_doc"),
        QStringLiteral("rem_ie"),
        QStringLiteral("des_nom"),
        QStringLiteral("des_log"),
        QStringLiteral("des_nro"),
        QStringLiteral("des_cpl"),
        QStringLiteral("des_brr"),
        QStringLiteral("des_cid"),
        QStringLiteral("des_uf"),
        QStringLiteral("des_cep"),
        QStringLiteral("des_pais"),
        QStringLiteral("des_tel"),
        QStringLiteral("des_doc"),
        QStringLiteral("des_acd"),
        QStringLiteral("ect_reg"),
        QStringLiteral("ect_ARD"),
        QStringLiteral("ect_sigep"),
        QStringLiteral("ect_srv"),
        QStringLiteral("ect_adc"),
        QStringLiteral("ect_vdc"),
        QStringLiteral("ect_acb"),
        QStringLiteral("vol_pes"),
        QStringLiteral("vol_obs1"),
        QStringLiteral("vol_obs2"),
        QStringLiteral("vol_obs3"),
        QStringLiteral("vol_pos"),
        QStringLiteral("vol_qtd"),
        QStringLiteral("not_ser"),
        QStringLiteral("not_num"),
        QStringLiteral("not_vlr"),
        QStringLiteral("protocolo_autorizacao"),
        QStringLiteral("data_notafiscal"),
        QStringLiteral("chave_acesso"),
        QStringLiteral("obs_notafiscal"),
        QStringLiteral("ctt_nro"),
        QStringLiteral("ctt_car"),
        QStringLiteral("ctt_adm"),
        QStringLiteral("ctt_der"),
        QStringLiteral("ctt_ano"),
        QStringLiteral("lot_nom"),
        QStringLiteral("sigla_AD"),
        QStringLiteral("nom_acf"),
        QStringLiteral("sto_mcu"),
        QStringLiteral("plp_num"),
        QStringLiteral("vis_NELK"),
        QStringLiteral("nomechancela"),
        QStringLiteral("EtqSigla"),
        QStringLiteral("usr_logo"),
        QStringLiteral("conteudo"),
        QStringLiteral("dta_ar"),
        QStringLiteral("mlivre"),
        QStringLiteral("mlivre_conteudo"),
        QStringLiteral("mlivre_quantidade"),
        QStringLiteral("mlivre_des_nick_email"),
        QStringLiteral("mlivre_sku"),
        QStringLiteral("nro_pedido"),
        QStringLiteral("ent_viz"),
        QStringLiteral("nro_viz"),
        QStringLiteral("cod_rast"),
        QStringLiteral("rfxidx"),
    };
    for (int i = 1; i <= 35; ++i) {
        names.append(QStringLiteral("disc_conteudo_") + QString::number(i));
    }
    QHash<QString, int> index;
    for (const QString& name : names) {
        index.insert(name, int(index.size()));
    }
    Q_ASSERT(index.size() <= 128);
    return index;
}

const QHash<QString, int>& knownNames() {
    static const QHash<QString, int> index = buildKnownNames();
    return index;
}

}  // namespace

void Registro::adiciona(const QString& nome, const QString& texto) {
    const int slot = knownNames().value(nome, -1);
    if (slot >= 0) {
        if (posicao_[slot] == 0) {
            textos_.append(texto);
            posicao_[slot] = quint8(textos_.size());
        }
        return;
    }
    for (const auto& [name, text] : outros_) {
        if (name == nome) {
            return;
        }
    }
    outros_.append({nome, texto});
}

std::optional<QString> Registro::comoEscrito(const QString& nome) const {
    const int slot = knownNames().value(nome, -1);
    if (slot >= 0) {
        if (posicao_[slot] == 0) {
            return std::nullopt;
        }
        return textos_[posicao_[slot] - 1];
    }
    for (const auto& [name, text] : outros_) {
        if (name == nome) {
            return text;
        }
    }
    return std::nullopt;
}

QString LerTag(const Registro* registro, const QString& nome, const QString& padrao) {
    if (registro == nullptr) {
        return padrao;
    }
    const std::optional<QString> text = registro->comoEscrito(nome);
    if (!text) {
        return padrao;
    }
    const QString trimmed = aparaControle(*text);
    return trimmed.isEmpty() ? padrao : trimmed;
}

}  // namespace qlk::engine
