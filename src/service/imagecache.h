#pragma once

#include <QString>

// Names and addresses of the advert and partner images kept in the "adv_image" folder.
// A cached copy is named by the hex SHA-256 of the image's address and the address's own
// suffix, so nothing in a reply chooses a path, two addresses that share a last segment
// never share a file, and an address ending in "/" is no folder name.
namespace ImageCache {

// Only http and https addresses with a host are fetched or shown.
bool isRemoteImage(const QString &url);
// The suffix the address ends in, in lower case, when it is one of png, jpg, jpeg, gif,
// bmp and webp; empty otherwise.
QString allowedSuffix(const QString &url);
// The cache file name of a remote address with an allowed suffix; empty when the address
// is not cached (not remote, or without such a suffix).
QString fileName(const QString &url);
// The file of the address inside `folder`; empty when the address is not cached.
QString filePath(const QString &folder, const QString &url);
// Whether a regular file is there (a folder or a device of that name is no image).
bool isCached(const QString &path);
// The address a view shows a cached file through.
QString localAddress(const QString &path);

} // namespace ImageCache
