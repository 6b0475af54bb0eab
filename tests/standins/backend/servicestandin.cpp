/*
 * Registers the service-data endpoints and fixed images on a StandinBackend and holds the public
 * values their responders read. The responders capture this, so each request reads config, update,
 * notices, adverts and partners as they stand at that moment, and the object must stay alive while
 * the backend serves them. The static helpers build the JSON pieces and image bytes that tests
 * place in those fields.
 */
#include "servicestandin.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

ServiceStandin::ServiceStandin(StandinBackend *backend) : m_backend(backend)
{
    // Default member initializers have already run, so the responders find config and update
    // filled from the first request.
    install();
}

QString ServiceStandin::url(const char *path) const
{
    // The path is appended to baseUrl as it is, with no separator added.
    return m_backend->baseUrl() + QLatin1String(path);
}

QByteArray ServiceStandin::png(const QColor &colour, int width, int height)
{
    // Fills the image with the colour, then draws one white diagonal from the top-left to the
    // bottom-right corner. The painter is scoped so that it ends before the image is saved.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    {
        QPainter p(&image);
        p.setPen(Qt::white);
        p.drawLine(0, 0, width - 1, height - 1);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG encoding is written into bytes through the buffer.
    image.save(&buffer, "PNG");
    return bytes;
}

QColor ServiceStandin::colourOf(const char *path)
{
    const QByteArray p(path);
    // kSameB gets its own colour so that the two same-name paths serve different images. kSameA
    // falls through to the default blue, as kPng does.
    if (p == kSameB)
        return QColor(0x2e, 0xa0, 0x4f);
    if (p == kFolder)
        return QColor(0xf5, 0xa6, 0x23);
    if (p == kNoSuffix)
        return QColor(0x9b, 0x59, 0xb6);
    return QColor(0x41, 0x64, 0xf6);
}

QByteArray ServiceStandin::updateBytes()
{
    QByteArray bytes;
    // 64 KiB of A to Z repeated: byte i is 'A' + i mod 26, so byte 26 is 'A' again.
    for (int i = 0; i < 64 * 1024; ++i)
        bytes.append(char('A' + i % 26));
    return bytes;
}

QJsonObject ServiceStandin::fullConfig()
{
    return QJsonObject{
        {QStringLiteral("ucenter_url"), QStringLiteral("https://www.kiv.test/register")},
        {QStringLiteral("s5_help_url"), QStringLiteral("https://www.kiv.test/help")},
        {QStringLiteral("country_url"), QStringLiteral("https://www.kiv.test/locations")},
        {QStringLiteral("return_ip_time"), QStringLiteral("45")},
        {QStringLiteral("effective_time"), QStringLiteral("3600")},
        {QStringLiteral("s5_app_url"), QStringLiteral("https://www.kiv.test/app")},
        {QStringLiteral("check_ip_url"), QStringLiteral("https://check.kiv.test/ip")},
        {QStringLiteral("ip_price_image_url"), QStringLiteral("https://www.kiv.test/ip.png")},
        {QStringLiteral("flow_price_image_url"), QStringLiteral("https://www.kiv.test/flow.png")},
    };
}

QJsonObject ServiceStandin::updateOffer(const QJsonValue &forceUpdate)
{
    return QJsonObject{
        {QStringLiteral("force_update"), forceUpdate},
        {QStringLiteral("desc"), QStringLiteral("<p>Faster start</p>")},
        {QStringLiteral("version"), QStringLiteral("211")},
        {QStringLiteral("show_version"), QStringLiteral("2.1.1")},
        {QStringLiteral("download_path"), QStringLiteral("/download")},
        {QStringLiteral("down_url"), QStringLiteral("https://www.kiv.test/setup.exe")},
    };
}

QJsonObject ServiceStandin::notice(int id, int top, const QString &describe)
{
    // A null describe gets a generated HTML body, while an empty but non-null one is kept empty.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("describe"),
         describe.isNull() ? QStringLiteral("<p>Notice %1</p>").arg(id) : describe},
        {QStringLiteral("title"), QStringLiteral("Title %1").arg(id)},
        {QStringLiteral("subtitle"), QStringLiteral("Subtitle %1").arg(id)},
        {QStringLiteral("top"), top},
    };
}

QJsonObject ServiceStandin::advert(const QString &img, const QString &place)
{
    return QJsonObject{
        {QStringLiteral("img"), img},
        {QStringLiteral("jump_url"), QStringLiteral("https://www.kiv.test/offer")},
        {QStringLiteral("jump_type"), QStringLiteral("1")},
        {QStringLiteral("place"), place},
    };
}

QJsonObject ServiceStandin::partner(const QString &img, const QString &jumpUrl)
{
    return QJsonObject{{QStringLiteral("img"), img}, {QStringLiteral("jump_url"), jumpUrl}};
}

QList<RecordedRequest> ServiceStandin::imageRequests() const
{
    QList<RecordedRequest> images;
    // Filters the recorded requests by the "/img/" path prefix and keeps their recorded order, so
    // kBroken is counted too.
    for (const RecordedRequest &r : m_backend->requests()) {
        if (r.path.startsWith(QLatin1String("/img/")))
            images.append(r);
    }
    return images;
}

void ServiceStandin::install()
{
    StandinBackend *b = m_backend;
    const QString payload = QStringLiteral("ret_data");
    // Answers with configCode and config under "ret_data". Changing either field changes the next
    // answer.
    b->setResponder(QStringLiteral("/api/config"), [this, payload](const RecordedRequest &) {
        return StandinAnswer::envelope(configCode, QString(), payload, config);
    });
    b->setResponder(QStringLiteral("/api/check_update"), [this, payload](const RecordedRequest &) {
        return StandinAnswer::envelope(updateCode, QString(), payload, update);
    });
    b->setResponder(QStringLiteral("/api/bulletin"), [this, payload](const RecordedRequest &) {
        return StandinAnswer::envelope(0, QString(), payload, notices);
    });
    b->setResponder(QStringLiteral("/api/advert"), [this, payload](const RecordedRequest &r) {
        // The position comes from the request's "pos" field. An unknown or missing position gets
        // code 1 with no payload.
        const auto found = adverts.constFind(QString::fromUtf8(r.field(QStringLiteral("pos"))));
        if (found == adverts.constEnd())
            return StandinAnswer::envelope(1, QStringLiteral("no advert"));
        return StandinAnswer::envelope(0, QString(), payload, *found);
    });
    b->setResponder(QStringLiteral("/api/get_partner_info"),
                    [this, payload](const RecordedRequest &) {
                        return StandinAnswer::envelope(0, QString(), payload, partners);
                    });
    // Five PNG paths, each coloured by colourOf.
    for (const char *path : {kPng, kFolder, kNoSuffix, kSameA, kSameB})
        b->setAnswer(QLatin1String(path),
                     StandinAnswer::raw(png(colourOf(path)), 200, "image/png"));
    // An HTML body labelled image/png, so a client that trusts the content type gets bytes it
    // cannot decode.
    b->setAnswer(QLatin1String(kBroken),
                 StandinAnswer::raw("<html>not an image</html>", 200, "image/png"));
    b->setAnswer(QLatin1String(kUpdateFile),
                 StandinAnswer::raw(updateBytes(), 200, "application/octet-stream"));
    // Cut at half the length, 32768 of the 65536 bytes.
    b->setAnswer(QLatin1String(kShortUpdateFile),
                 StandinAnswer::cut(updateBytes().size() / 2, updateBytes()));
}
