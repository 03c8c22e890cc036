#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace qlk::shell {

// The update server's answer: the first line of a list page, split at every
// "|". Field 0 is the status ("A" the list follows, "B" an error), field 1
// the archives' base address (with "A") or the error text (with "B"), and
// the later fields name archives, each optionally followed by ";" and data
// the program does not use.
class RespostaAtualizacao {
public:
    explicit RespostaAtualizacao(const QString& linha);

    // A field the answer lacks is empty.
    QString campo(qsizetype indice) const;
    QString status() const { return campo(0); }
    bool listaSegue() const { return status() == QLatin1String("A"); }

    // The first field, from field 0 on, that begins with `prefixo` (case
    // counts) and gives a usable archive address. A field whose address would
    // hold a double quote or a control character is passed over: the address
    // goes to the updater as one argument and must stay one.
    struct Entrada {
        QString nomeArquivo;  // the field's text before the first ";"
        QString endereco;     // field 1, "/" and the archive name
    };
    std::optional<Entrada> primeiraEntrada(const QString& prefixo) const;

private:
    QStringList campos_;
};

// An archive number that does not fit the program's integers.
class InvalidFileNumber : public std::runtime_error {
public:
    explicit InvalidFileNumber(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The number in an archive's name: the first "qlk64_<digits>.zip" anywhere
// in it, read as a decimal number ("qlk64_2659.zip" gives 2659). Nothing when
// the name has no such part. Throws InvalidFileNumber when the digits
// are too many for a number.
std::optional<long long> numeroArquivo(const QString& nomeArquivo);

}  // namespace qlk::shell
