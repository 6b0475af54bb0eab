/*
 * Reads a .ts translation file with a streaming XML reader into flat message records, each tagged
 * with the name of its enclosing context, and finds catalogues under the source tree.
 */
#include "tscatalogue.h"

#include <QFile>
#include <QXmlStreamReader>

#include "testenv.h"

bool TsMessage::isLive() const
{
    return type != QLatin1String("vanished") && type != QLatin1String("obsolete");
}

namespace TsCatalogue {

bool read(const QString &path, QList<TsMessage> &messages, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    // Only start elements matter, and the context and message carry over between them, so each
    // message takes the last context name seen before it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = TsMessage{context, QString(), QString(), QString()};
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // IncludeChildElements joins the text of nested elements, such as plural forms, into
            // one string.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << message;
        }
    }
    // Messages read before a parse error stay in the list even though false is returned.
    if (xml.hasError()) {
        if (error)
            *error = path + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return true;
}

QString sourcePath(const QString &name)
{
    return TestEnv::sourceDir() + QStringLiteral("/resources/internationalization/") + name;
}

} // namespace TsCatalogue
