/*
 * Builds the driver tool's arguments in a fixed order, some as cipher tokens, and a quoted form of
 * the list for the log.
 */
#include "runtime/driverarguments.h"

#include "storage/textcipher.h"

namespace DriverArguments {

QStringList build(const Values &values, const TextCipher &cipher)
{
    // A token is the cipher's output over the UTF-8 text, read as Latin-1; an empty text is still
    // encrypted, so it does not stay empty.
    const auto token = [&cipher](const QString &text) {
        return QString::fromLatin1(cipher.encrypt(text.toUtf8()));
    };
    const QString empty;
    return {
        QStringLiteral("SOCK5"),
        empty,
        empty,
        token(QStringLiteral("127.0.0.1:") + QString::number(values.programPort)),
        empty,
        token(empty),
        token(QString::number(values.channelPort)),
        QStringLiteral("10086"),
        QStringLiteral("0"),
        token(values.pidList),
        QStringLiteral("true"),
        token(empty),
        QStringLiteral("true"),
        QStringLiteral("false"),
        token(empty),
        QStringLiteral("true"),
        QStringLiteral("false"),
        token(empty),
    };
}

QString logText(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &a : arguments)
        quoted << QLatin1Char('"') + a + QLatin1Char('"');
    return quoted.join(QLatin1Char(' '));
}

} // namespace DriverArguments
