/*
 * Maps each element name the job reader knows to a fixed slot and keeps one record's field texts
 * by slot. A 512-entry open-addressing table is built once, on first use, from the name list. The
 * reader turns an element name into a slot with posicaoDoCampo and passes that slot to adiciona;
 * comoEscrito looks the name up again to return the stored text. LerTag adds trimming and a
 * default on top of comoEscrito.
 */
#include "engine/JobRecord.h"

#include <QHash>
#include <QStringList>

#include "engine/Numbers.h"
#include "engine/TextHelpers.h"

namespace qlk::engine {
namespace {

// Every element name the reader asks for.
QStringList buildKnownNames() {
    // A name's place in this list is its slot, so reordering the list renumbers every field.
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
    // The 35 item fields disc_conteudo_1 to disc_conteudo_35 take the slots after the fixed names.
    for (int i = 1; i <= 35; ++i) {
        names.append(QStringLiteral("disc_conteudo_") + QString::number(i));
    }
    return names;
}

// An open-addressing table from element name to slot, looked up with a view
// of the name so that parsing allocates no name text.
class KnownNames {
public:
    KnownNames() {
        const QStringList names = buildKnownNames();
        // With at most 128 names in 512 entries, an empty entry always exists, so the probe loops
        // here and in slot() always end.
        Q_ASSERT(names.size() <= 128);
        for (int slot = 0; slot < names.size(); ++slot) {
            // Linear probing: on a collision the name goes to the next entry, wrapping through the
            // mask.
            std::size_t h = qHash(QStringView(names[slot])) & kMask;
            while (!entries_[h].name.isNull()) {
                h = (h + 1) & kMask;
            }
            entries_[h] = {names[slot], slot};
        }
    }
    int slot(QStringView name) const {
        // Entries are never removed, so reaching an empty entry proves the name is absent, and the
        // lookup returns -1.
        for (std::size_t h = qHash(name) & kMask; !entries_[h].name.isNull(); h = (h + 1) & kMask) {
            if (entries_[h].name == name) {
                return entries_[h].slot;
            }
        }
        return -1;
    }

private:
    // 512 entries, a power of two, so "& kMask" works as the modulo.
    static constexpr std::size_t kMask = 511;
    struct Entry {
        QString name;
        int slot = -1;
    };
    std::array<Entry, kMask + 1> entries_;
};

const KnownNames& knownNames() {
    // A function-local static is initialized once, on the first call, and C++ makes that
    // initialization thread-safe.
    static const KnownNames table;
    return table;
}

}  // namespace

int JobRecord::posicaoDoCampo(QStringView nome) {
    return knownNames().slot(nome);
}

void JobRecord::adiciona(int posicao, const QString& texto) {
    // An unknown slot (-1) from posicaoDoCampo lands here and is dropped.
    if (posicao < 0 || posicao >= int(posicao_.size())) {
        return;
    }
    // posicao_ holds a 1-based index into textos_, with 0 meaning not yet written. Only the first
    // occurrence of an element is kept; a repeat is ignored. For example, the first field stored
    // makes textos_ one long and sets its slot to 1.
    if (posicao_[posicao] == 0) {
        textos_.append(texto);
        posicao_[posicao] = quint8(textos_.size());
    }
}

std::optional<QString> JobRecord::comoEscrito(QStringView nome) const {
    const int slot = knownNames().slot(nome);
    // A name that was never written gives nullopt. This differs from an element written with empty
    // text, which gives an empty string.
    if (slot < 0 || posicao_[slot] == 0) {
        return std::nullopt;
    }
    return textos_[posicao_[slot] - 1];
}

// Returns padrao when the record is null, when the field is absent, or when its text is empty
// after trimControls; otherwise returns the trimmed text.
QString LerTag(const JobRecord* registro, QStringView nome, const QString& padrao) {
    if (registro == nullptr) {
        return padrao;
    }
    const std::optional<QString> text = registro->comoEscrito(nome);
    if (!text) {
        return padrao;
    }
    const QString trimmed = trimControls(*text);
    return trimmed.isEmpty() ? padrao : trimmed;
}

}  // namespace qlk::engine
