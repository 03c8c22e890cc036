#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace qlk::engine {

// One record of a job file: the text content of the child elements the
// reader knows, the first element of each name. Names are exact and
// case-sensitive; elements of other names are not kept at all, so a record
// costs the same whatever a producer adds to it.
class JobRecord {
public:
    // The slot of a known element name, or -1 for a name the reader ignores.
    static int posicaoDoCampo(QStringView nome);

    // Keeps the text of the element in `posicao` (a slot from posicaoDoCampo)
    // unless an element of that name came before.
    void adiciona(int posicao, const QString& texto);

    // The element's text exactly as the file holds it; empty optional when
    // the record has no element of that name (always for an unknown name).
    std::optional<QString> comoEscrito(QStringView nome) const;

private:
    // A lookup costs one hash of the name and one comparison. `posicao_`
    // holds, per slot, the place of its text in `textos_` plus one (0: no
    // such element).
    std::array<quint8, 128> posicao_{};
    QList<QString> textos_;
};

// The trimmed value of the named element (characters of code 32 or less cut
// from both ends), or `padrao` when the record is absent, the element is
// missing or its trimmed text is empty. Never fails.
QString LerTag(const JobRecord* registro, QStringView nome, const QString& padrao);

}  // namespace qlk::engine
