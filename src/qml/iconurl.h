#pragma once

#include <QString>
#include <QUrl>

// The path an icon is loaded from for a URL set by the QML: the local file of a file URL,
// otherwise the URL's text, with a leading "qrc" dropped so that "qrc:/image/x.png"
// becomes the resource path ":/image/x.png".
QString iconPathForUrl(const QUrl &url);
