/*
 * splitCommandLine breaks a text into arguments, and readOptions fills Options from "--name=value"
 * arguments through a table that points each name at the string it sets, turning the finaliza text
 * into a bool at the end.
 */
#include "updater/Options.h"

namespace qlk::updater {

QStringList splitCommandLine(const QString& text) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;  // "" is an argument of its own, even if empty
        } else if (!quoted && c.unicode() <= u' ') {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.append(current);
    }
    return arguments;
}

Options readOptions(const QStringList& arguments) {
    Options options;
    QString finaliza;
    const struct {
        QLatin1String name;
        QString* field;
    } fields[] = {
        {QLatin1String("url"), &options.url},
        {QLatin1String("diretorio"), &options.diretorio},
        {QLatin1String("executar"), &options.executar},
        {QLatin1String("finaliza"), &finaliza},
    };
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String("--"))) {
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // For "--url=x", equals is 5, so mid(2, 3) gives "url"; without "=" the whole rest is the
        // name.
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
        for (const auto& field : fields) {
            if (name == field.name) {
                *field.field = value;
            }
        }
    }
    // Any other value, such as "true" or an empty one, leaves finaliza false.
    options.finaliza = finaliza == QLatin1String("1");
    return options;
}

}  // namespace qlk::updater
