#pragma once

#include <QString>

// Per-user files are named by the account's user name, which comes from a server reply:
// such a name must never be able to leave the configuration folder or cut a path short.
namespace UserFileName {

// False for an empty name and for one holding "/", "\" or NUL.
bool isUsable(const QString &userName);

// dir + "/" + userName + suffix, or an empty text when the name is not usable.
QString path(const QString &dir, const QString &userName, const QString &suffix);

// As path, except that an empty name gives dir + "/" + suffix (the files written while
// nobody is signed in). A name holding "/", "\" or NUL still gives an empty text.
QString pathOrSuffix(const QString &dir, const QString &userName, const QString &suffix);

} // namespace UserFileName
