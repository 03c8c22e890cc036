/*
 * Names, locates, writes and reads the label data set. The column table in nomesColunas sets the
 * column order: numeroColuna derives 1-based numbers from it, and nomesColunasLista copies it as
 * text. LabelDataSet creates a platform::NewFile only on the first write() or on finish(), streams
 * finished rows into it and commits it in finish(). It keeps the first failure in gravavel_, so
 * only finish() reports it. Readers go through forEachDataSetRow, which skips blank lines and
 * hands each remaining line to separaValores; lerDataSet gathers those rows.
 * removeDataSetUnlessHeld uses the lock path beside the data set so that a file another print
 * holds is not removed.
 */
#include "engine/LabelDataSet.h"

#include <QFile>
#include <QHash>

#include "platform/FileLock.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::engine {

// The array is a function-local static, built once on the first call, and every call returns a
// reference to that same array. A name's place in it is its column's place in every row, so
// inserting or moving a name shifts the number numeroColuna gives every name after it. The
// initializer holds exactly 232 names, one per column, with "tip_rel" first and "rfxidx" last.
const std::array<const char*, kColunasDataSet>& nomesColunas() {
    static const std::array<const char*, kColunasDataSet> names = {"tip_rel",
                                                                   "rem_nom",
                                                                   "rem_log",
                                                                   "rem_nro",
                                                                   "rem_cpl",
                                                                   "rem_brr",
                                                                   "rem_cid",
                                                                   "rem_cep",
                                                                   "rem_uf",
                                                                   "rem_pais",
                                                                   "des_nom",
                                                                   "des_log",
                                                                   "des_nro",
                                                                   "des_cpl",
                                                                   "des_brr",
                                                                   "des_cid",
                                                                   "des_uf",
                                                                   "des_cep",
                                                                   "des_pais",
                                                                   "ect_reg",
                                                                   "ect_ARD",
                                                                   "ect_sigep",
                                                                   "ect_adc",
                                                                   "ect_vdc",
                                                                   "ect_acb",
                                                                   "vol_pes",
                                                                   "vol_obs1",
                                                                   "vol_obs2",
                                                                   "vol_obs3",
                                                                   "vol_pos",
                                                                   "vol_qtd",
                                                                   "not_ser",
                                                                   "not_num",
                                                                   "not_vlr",
                                                                   "ctt_nro",
                                                                   "ctt_car",
                                                                   "ctt_adm",
                                                                   "ctt_der",
                                                                   "ctt_cbo",
                                                                   "lot_nom",
                                                                   "nom_acf",
                                                                   "ser_dsc",
                                                                   "nelk",
                                                                   "nomechancela",
                                                                   "exe_ver",
                                                                   "vol_dim",
                                                                   "vol_dim2",
                                                                   "vol_dim3",
                                                                   "conteudo",
                                                                   "cto_sms",
                                                                   "des_tel",
                                                                   "des_eml",
                                                                   "urltolm",
                                                                   "EtqSigla",
                                                                   "Italico",
                                                                   "MP",
                                                                   "dta_ar",
                                                                   "ect_srv",
                                                                   "usr_logo",
                                                                   "CepNet",
                                                                   "des_acd",
                                                                   "plp_num",
                                                                   "AnoContrato",
                                                                   "SimboloRemessa",
                                                                   "mlivre",
                                                                   "mlivre_conteudo",
                                                                   "mlivre_quantidade",
                                                                   "mlivre_des_nick_email",
                                                                   "ImpPDF",
                                                                   "mlivre_sku",
                                                                   "sigla_AD",
                                                                   "tipo_oper",
                                                                   "disc_qntd_1",
                                                                   "disc_cont_1",
                                                                   "disc_valor_1",
                                                                   "disc_peso_1",
                                                                   "disc_qntd_2",
                                                                   "disc_cont_2",
                                                                   "disc_valor_2",
                                                                   "disc_peso_2",
                                                                   "disc_qntd_3",
                                                                   "disc_cont_3",
                                                                   "disc_valor_3",
                                                                   "disc_peso_3",
                                                                   "disc_qntd_4",
                                                                   "disc_cont_4",
                                                                   "disc_valor_4",
                                                                   "disc_peso_4",
                                                                   "disc_qntd_5",
                                                                   "disc_cont_5",
                                                                   "disc_valor_5",
                                                                   "disc_peso_5",
                                                                   "disc_qntd_6",
                                                                   "disc_cont_6",
                                                                   "disc_valor_6",
                                                                   "disc_peso_6",
                                                                   "disc_qntd_7",
                                                                   "disc_cont_7",
                                                                   "disc_valor_7",
                                                                   "disc_peso_7",
                                                                   "disc_qntd_8",
                                                                   "disc_cont_8",
                                                                   "disc_valor_8",
                                                                   "disc_peso_8",
                                                                   "disc_qntd_9",
                                                                   "disc_cont_9",
                                                                   "disc_valor_9",
                                                                   "disc_peso_9",
                                                                   "disc_qntd_10",
                                                                   "disc_cont_10",
                                                                   "disc_valor_10",
                                                                   "disc_peso_10",
                                                                   "disc_qntd_11",
                                                                   "disc_cont_11",
                                                                   "disc_valor_11",
                                                                   "disc_peso_11",
                                                                   "disc_qntd_12",
                                                                   "disc_cont_12",
                                                                   "disc_valor_12",
                                                                   "disc_peso_12",
                                                                   "disc_qntd_13",
                                                                   "disc_cont_13",
                                                                   "disc_valor_13",
                                                                   "disc_peso_13",
                                                                   "disc_qntd_14",
                                                                   "disc_cont_14",
                                                                   "disc_valor_14",
                                                                   "disc_peso_14",
                                                                   "disc_qntd_15",
                                                                   "disc_cont_15",
                                                                   "disc_valor_15",
                                                                   "disc_peso_15",
                                                                   "disc_qntd_16",
                                                                   "disc_cont_16",
                                                                   "disc_valor_16",
                                                                   "disc_peso_16",
                                                                   "disc_qntd_17",
                                                                   "disc_cont_17",
                                                                   "disc_valor_17",
                                                                   "disc_peso_17",
                                                                   "disc_qntd_18",
                                                                   "disc_cont_18",
                                                                   "disc_valor_18",
                                                                   "disc_peso_18",
                                                                   "disc_qntd_19",
                                                                   "disc_cont_19",
                                                                   "disc_valor_19",
                                                                   "disc_peso_19",
                                                                   "disc_qntd_20",
                                                                   "disc_cont_20",
                                                                   "disc_valor_20",
                                                                   "disc_peso_20",
                                                                   "disc_qntd_21",
                                                                   "disc_cont_21",
                                                                   "disc_valor_21",
                                                                   "disc_peso_21",
                                                                   "disc_qntd_22",
                                                                   "disc_cont_22",
                                                                   "disc_valor_22",
                                                                   "disc_peso_22",
                                                                   "disc_qntd_23",
                                                                   "disc_cont_23",
                                                                   "disc_valor_23",
                                                                   "disc_peso_23",
                                                                   "disc_qntd_24",
                                                                   "disc_cont_24",
                                                                   "disc_valor_24",
                                                                   "disc_peso_24",
                                                                   "disc_qntd_25",
                                                                   "disc_cont_25",
                                                                   "disc_valor_25",
                                                                   "disc_peso_25",
                                                                   "disc_qntd_26",
                                                                   "disc_cont_26",
                                                                   "disc_valor_26",
                                                                   "disc_peso_26",
                                                                   "disc_qntd_27",
                                                                   "disc_cont_27",
                                                                   "disc_valor_27",
                                                                   "disc_peso_27",
                                                                   "disc_qntd_28",
                                                                   "disc_cont_28",
                                                                   "disc_valor_28",
                                                                   "disc_peso_28",
                                                                   "disc_qntd_29",
                                                                   "disc_cont_29",
                                                                   "disc_valor_29",
                                                                   "disc_peso_29",
                                                                   "disc_qntd_30",
                                                                   "disc_cont_30",
                                                                   "disc_valor_30",
                                                                   "disc_peso_30",
                                                                   "disc_qntd_31",
                                                                   "disc_cont_31",
                                                                   "disc_valor_31",
                                                                   "disc_peso_31",
                                                                   "disc_qntd_32",
                                                                   "disc_cont_32",
                                                                   "disc_valor_32",
                                                                   "disc_peso_32",
                                                                   "disc_qntd_33",
                                                                   "disc_cont_33",
                                                                   "disc_valor_33",
                                                                   "disc_peso_33",
                                                                   "disc_qntd_34",
                                                                   "disc_cont_34",
                                                                   "disc_valor_34",
                                                                   "disc_peso_34",
                                                                   "disc_qntd_35",
                                                                   "disc_cont_35",
                                                                   "disc_valor_35",
                                                                   "disc_peso_35",
                                                                   "disc_total_qntd",
                                                                   "disc_total_valor",
                                                                   "disc_total_peso",
                                                                   "rem_doc",
                                                                   "des_doc",
                                                                   "datamatrix",
                                                                   "rem_tel",
                                                                   "ent_viz",
                                                                   "nro_viz",
                                                                   "nro_pedido",
                                                                   "img_chancela",
                                                                   "protocolo_autorizacao",
                                                                   "data_notafiscal",
                                                                   "chave_acesso",
                                                                   "rem_ie",
                                                                   "obs_notafiscal",
                                                                   "cod_rast",
                                                                   "NroEtq",
                                                                   "sto_mcu",
                                                                   "rfxidx"};
    return names;
}

// Builds a fresh list on each call. Reserving kColunasDataSet up front means the 232 appends never
// reallocate.
QStringList nomesColunasLista() {
    QStringList list;
    list.reserve(kColunasDataSet);
    for (const char* name : nomesColunas()) {
        // The names are plain ASCII, so the Latin-1 conversion gives them unchanged.
        list.append(QString::fromLatin1(name));
    }
    return list;
}

// The lambda builds the map only on the first call, as a function-local static, so each later call
// costs one hash lookup.
int numeroColuna(const QString& nome) {
    static const QHash<QString, int> numbers = [] {
        QHash<QString, int> map;
        // Numbering starts at 1 so that 0 stays free to mean "no such column": "tip_rel" maps to
        // 1, "des_nom" to 11 and "rfxidx" to 232.
        int number = 1;
        for (const char* name : nomesColunas()) {
            map.insert(QString::fromLatin1(name), number++);
        }
        return map;
    }();
    // The match is exact and case-sensitive, so "TIP_REL", a name with surrounding blanks, or any
    // name not in the table gives 0.
    return numbers.value(nome, 0);
}

// The file name is joined to the folder text directly; no separator is added here.
QString dataSetPath() {
    return platform::programFolder() + QStringLiteral("ImpQlk.csv");
}

// The lock path is the data set's own path plus ".lock", so it follows dataSetPath. Every program
// using the same folder arrives at the same lock file.
QString caminhoTravaDataSet() {
    return dataSetPath() + QStringLiteral(".lock");
}

void removeDataSetUnlessHeld() {
    // The lock object stays in scope until the function returns, so when tryLock takes the lock,
    // the removal below happens while this process holds it.
    platform::FileLock trava(caminhoTravaDataSet());
    // Without a lock file that serves no print can hold the data set.
    if (const platform::Result<bool> livre = trava.tryLock(); livre && !*livre) {
        // Here tryLock succeeded and answered false, so someone else holds the lock. The file
        // belongs to a running print and is left for that print to remove.
        return;
    }
    // Reached in two cases: this call took the lock (answer true), or tryLock returned an error
    // rather than an answer.
    platform::removeFile(dataSetPath());
}

// Works on a copy because the line end must be cut before the split; the caller's bytes stay as
// they were.
QList<QByteArray> separaValores(const QByteArray& linha) {
    QByteArray line = linha;
    // CR LF is tested first so that both bytes go. Testing a lone "\n" first would leave "\r"
    // behind, and "a;b;\r" would split into a bogus extra final value. A line ending in only "\n"
    // or only "\r" loses that one byte, and a line with no line end is split as it is.
    if (line.endsWith("\r\n")) {
        line.chop(2);
    } else if (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    // The split keeps empty values in place, so blank columns keep their positions: "a;;c;" gives
    // "a", "", "c" once the tail is dropped. Values stay as raw bytes with no decoding.
    QList<QByteArray> values = line.split(';');
    // Every value is followed by ";", so the split leaves one empty tail.
    if (!values.isEmpty() && values.last().isEmpty()) {
        // Only one trailing empty piece is dropped, so a blank last column survives: "x;;" splits
        // into "x", "", "" and becomes "x", "". An empty line gives a single empty piece, which is
        // dropped, leaving no values.
        values.removeLast();
    }
    return values;
}

// The constructor and destructor are defined here rather than in the header because the header
// only forward-declares platform::NewFile. std::unique_ptr needs the complete type where the
// destructor is generated.
LabelDataSet::LabelDataSet() = default;
LabelDataSet::~LabelDataSet() = default;

// Creates the output at most once per object, because only arquivo_ being set stops a second
// creation. After an open failure the NewFile stays in place, and write() and finish() do not
// retry.
void LabelDataSet::open() {
    if (!arquivo_) {
        arquivo_ = std::make_unique<platform::NewFile>(dataSetPath());
        // A failed open is stored as the object's state instead of being returned. Rows still
        // count, and the reason surfaces in finish().
        if (platform::Result<> aberto = arquivo_->open(); !aberto) {
            gravavel_ = std::move(aberto);
        }
    }
}

// The file is opened on the first row, so an object that is neither written to nor finished never
// creates a NewFile.
void LabelDataSet::write(const QByteArray& linha) {
    open();
    if (gravavel_) {
        // A write that fails keeps its reason for finish().
        arquivo_->device().write(linha);
    }
    // The count rises on every call, including rows skipped because the file could not be opened.
    // rows() therefore tells how many rows the job produced, not how many reached the disk.
    ++linhas_;
}

// Calls open() so that a job with no rows still creates and commits a file. An empty data set then
// replaces the earlier ImpQlk.csv instead of leaving it in place.
platform::Result<> LabelDataSet::finish() {
    open();
    if (gravavel_) {
        // The commit result replaces the stored state only when no earlier failure is kept. The
        // first reason, whether from opening or from the commit, is the one reported.
        gravavel_ = arquivo_->commit();
    }
    // The NewFile is released whether the commit succeeded or not. Because open() tests only
    // arquivo_, a later call on this object creates a new NewFile.
    arquivo_.reset();
    // The message carries the data set's full path and the stored reason, as in "Não Foi Possível
    // Gravar O Arquivo <folder>ImpQlk.csv: <reason>".
    if (!gravavel_) {
        return platform::Result<>::failure(
            QStringLiteral("Não Foi Possível Gravar O Arquivo %1: %2")
                .arg(dataSetPath(), gravavel_.error()));
    }
    return platform::Result<>::success();
}

// Returns true once the file opens, even if the callback stops early or no line holds data. Only a
// file that openRegularFile refuses gives false.
bool forEachDataSetRow(const QString& caminho,
                       const std::function<bool(const QList<QByteArray>&)>& linha) {
    QFile file;
    if (!platform::openRegularFile(file, caminho)) {
        return false;
    }
    // Reads line by line with readLine, so at most one line's bytes and its split values are held
    // at a time, whatever the file's size.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Lines holding nothing or only a line end never reach the callback and do not count as
        // rows. A line holding only ";" is not skipped: it arrives as one empty value.
        if (line.isEmpty() || line == "\n" || line == "\r\n" || line == "\r") {
            continue;
        }
        if (!linha(separaValores(line))) {
            // A false answer ends the loop at once, and the remaining lines are not read.
            break;
        }
    }
    return true;
}

// The result of forEachDataSetRow is dropped, so a missing or unreadable file and a file with no
// data lines both give an empty list.
QList<QList<QByteArray>> lerDataSet(const QString& caminho) {
    QList<QList<QByteArray>> rows;
    // The callback answers true every time, so the whole file is read and all its rows are held in
    // memory together.
    forEachDataSetRow(caminho, [&rows](const QList<QByteArray>& row) {
        rows.append(row);
        return true;
    });
    return rows;
}

}  // namespace qlk::engine
