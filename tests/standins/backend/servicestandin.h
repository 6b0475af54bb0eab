#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "standinbackend.h"

// The service-data endpoints of the stand-in backend: configuration, update check,
// notices, adverts by position and partner banners, and the images those name. Each
// answers from the public values at the moment the request arrives, so a test changes
// them between two requests; answers queued on the backend still go first.
class ServiceStandin
{
public:
    explicit ServiceStandin(StandinBackend *backend);

    // Image paths served over the backend's own scheme (https with the test CA).
    static constexpr char kPng[] = "/img/banner.png";    // a PNG
    static constexpr char kBroken[] = "/img/broken.png"; // a body that is no image
    static constexpr char kFolder[] = "/img/folder/";    // a PNG under an address ending in "/"
    static constexpr char kNoSuffix[] = "/img/picture";  // a PNG without an image suffix
    static constexpr char kSameA[] = "/img/a/same.png";  // one file name under two paths,
    static constexpr char kSameB[] = "/img/b/same.png";  // two different images
    static constexpr char kUpdateFile[] = "/download/kiv-setup.bin";
    static constexpr char kShortUpdateFile[] = "/download/kiv-short.bin";

    // The full address of a path on the stand-in.
    QString url(const char *path) const;
    // The bytes served at an image path, and the colour its image is filled with.
    static QByteArray png(const QColor &colour, int width = 24, int height = 12);
    static QColor colourOf(const char *path);
    // The bytes of the update file (the short one announces them all and sends half).
    static QByteArray updateBytes();

    // "/api/config": "ret_data" as sent (a test removes or retypes keys).
    QJsonObject config = fullConfig();
    int configCode = 0;
    static QJsonObject fullConfig();

    // "/api/check_update": "code" and "ret_data".
    int updateCode = 1;
    QJsonObject update = updateOffer(QStringLiteral("true"));
    static QJsonObject updateOffer(const QJsonValue &forceUpdate);

    // "/api/bulletin": the notices.
    QJsonArray notices;
    static QJsonObject notice(int id, int top, const QString &describe = QString());

    // "/api/advert": the advert of each position ("pos"); another position gets code 1.
    QHash<QString, QJsonObject> adverts;
    static QJsonObject advert(const QString &img, const QString &place);

    // "/api/get_partner_info": the banners.
    QJsonArray partners;
    static QJsonObject partner(const QString &img, const QString &jumpUrl);

    // The image GETs received so far (every image path above), in order.
    QList<RecordedRequest> imageRequests() const;

private:
    void install();

    StandinBackend *m_backend;
};
