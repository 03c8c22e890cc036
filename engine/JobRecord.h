#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace qlk::engine {

// One record of a job file: the text content of its child elements, the
// first element of each name. Names are exact and case-sensitive.
class Registro {
public:
    // Keeps the element's text unless an element of that name came before.
    void adiciona(QStringView nome, const QString& texto);

    // The element's text exactly as the file holds it; empty optional when
    // the record has no element of that name.
    std::optional<QString> comoEscrito(QStringView nome) const;

private:
    // The elements the reader knows have fixed slots: a lookup costs one hash
    // of the name and one comparison. `posicao_` holds, per slot, the
    // place of its text in `textos_` plus one (0: no such element). Any other
    // element goes to `outros_`.
    std::array<quint8, 128> posicao_{};
    QList<QString> textos_;
    QList<QPair<QString, QString>> outros_;
};

// The trimmed value of the named element (characters of code 32 or less cut
// from both ends), or `padrao` when the record is absent, the element is
// missing or its trimmed text is empty. Never fails.
QString LerTag(const Registro* registro, QStringView nome, const QString& padrao);

}  // namespace qlk::engine
